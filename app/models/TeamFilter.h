#pragma once
#include <QtGlobal>

// Values of the team filter besides a team id.
namespace TeamFilter {
inline constexpr qint64 kAllTeams = 0;     // every team
inline constexpr qint64 kWithoutTeam = -1; // conversations without one
} // namespace TeamFilter
