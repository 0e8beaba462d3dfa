#pragma once
#include <string_view>

namespace tarnwick {

// The program logs through GLib's structured logging under one log domain,
// so a maintainer can find why something failed: the desktop's journal or
// the terminal shows the failures the user was told of, and
// G_MESSAGES_DEBUG=Tarnwick adds the debug lines (what was skipped without
// a word).
inline constexpr const char* kLogDomain = "Tarnwick";

// A failure the user was told of (in a box, a page of ours or the status
// line), in the words the user saw or with the reason behind them.
void LogFailure(std::string_view text) noexcept;
// What a maintainer may want when looking for a cause: shown only when
// G_MESSAGES_DEBUG names the domain (or is "all").
void LogDebug(std::string_view text) noexcept;
// A debug line for a step of a handler skipped because it threw `what`.
void LogSkippedStep(std::string_view what) noexcept;

}  // namespace tarnwick
