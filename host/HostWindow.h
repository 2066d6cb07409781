#pragma once

class QQuickWindow;

namespace HostWindow {
// Before the application object exists: console and other process-wide platform set-up.
void preparePlatform();
// Title, the outer frame at (10, 10) and 1280 x 720 logical pixels of content, hidden; the
// platform frame theme.
void setUp(QQuickWindow &window);
// Shows the window so that the first thing the agent sees is a drawn frame, never a blank one.
void showAtFirstFrame(QQuickWindow *window);
} // namespace HostWindow
