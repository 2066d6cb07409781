#pragma once

#define IDI_APP_ICON 101
// IDI_ICON1 stays undefined: Qt looks the window icon up by that name, not by a number.
