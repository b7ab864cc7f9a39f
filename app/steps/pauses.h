// The designed pauses of the sequences, in milliseconds of the port's clock.
// The sequences take them with CancellablePause (or ReopenPort), so the end
// of the running operation (a tab change, Exit) ends them at once.
#pragma once

#include <cstdint>

// Between closing the library port and opening it again (another line, or
// the other module of a pair), and after closing it on a failed open.
inline constexpr uint32_t kPortSwitchPauseMs = 200;
// Around reopening the port at a line setting the module just acknowledged.
inline constexpr uint32_t kLineFollowPauseMs = 500;
// The module settles after a change of role, auto-connect, discoverability
// or flow control, and restarts after "ATZ0".
inline constexpr uint32_t kSettlePauseMs = 3000;
// The radio restarts after "ATR" changed the role on the settings page.
inline constexpr uint32_t kRadioRestartPauseMs = 4000;
// The guard time of silence on both sides of the escape "+++".
inline constexpr uint32_t kEscapeGuardPauseMs = 2000;
// The connection shows itself before the page reports it.
inline constexpr uint32_t kConnectedPauseMs = 1100;
