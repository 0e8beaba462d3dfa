#pragma once
#include <cstdint>
#include <string>

namespace tarnwick {

// What "Clear History…" removes: the visits of the last hour, of today
// (since local midnight), or all of them.
enum class HistorySpan { LastHour, Today, Everything };

// The first moment of `span` seen at `now` (microseconds since the epoch,
// local time for days); 0 for Everything.
int64_t SpanStart(HistorySpan span, int64_t now);

// The local day of `time`, as a number that grows by one a day (for
// grouping visits by day).
int64_t LocalDay(int64_t time);

// The heading of a day's visits seen at `now`: "Today", "Yesterday", or the
// date, "Wednesday 23 December 2026".
std::string DayHeading(int64_t time, int64_t now);

// The time of day of a visit, "14:05".
std::string TimeOfDay(int64_t time);

}  // namespace tarnwick
