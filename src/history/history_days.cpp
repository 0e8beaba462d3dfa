/*
 * Turns times in microseconds since the epoch into the local calendar: where a span to clear
 * begins, which day a visit belongs to, and the texts shown for both day and time. They share
 * Local(), which returns a new GDateTime that its caller must release.
 */
#include "history/history_days.h"

#include <glib.h>

namespace tarnwick {
namespace {

GDateTime* Local(int64_t time) {
  // Whole seconds, rounded down also before 1970.
  int64_t seconds = time / G_USEC_PER_SEC;
  // Division rounds towards zero: -1 microsecond gives 0 with remainder -1, and the step down
  // makes it second -1, the last one of the day before in UTC.
  if (time % G_USEC_PER_SEC < 0) --seconds;
  return g_date_time_new_from_unix_local(seconds);
}

std::string Format(int64_t time, const char* format) {
  GDateTime* at = Local(time);
  if (!at) return {};
  char* text = g_date_time_format(at, format);
  g_date_time_unref(at);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

}  // namespace

int64_t SpanStart(HistorySpan span, int64_t now) {
  switch (span) {
    case HistorySpan::LastHour:
      return now - int64_t{3600} * G_USEC_PER_SEC;
    case HistorySpan::Today: {
      GDateTime* at = Local(now);
      // Midnight by the calendar, so a day with a clock change is still one day.
      GDateTime* midnight = g_date_time_new_local(g_date_time_get_year(at), g_date_time_get_month(at),
                                                  g_date_time_get_day_of_month(at), 0, 0, 0);
      const int64_t start = g_date_time_to_unix(midnight) * G_USEC_PER_SEC;
      g_date_time_unref(midnight);
      g_date_time_unref(at);
      return start;
    }
    case HistorySpan::Everything:
      break;
  }
  return 0;
}

// Numbers the calendar date instead of dividing the time, so 23:59 and 00:01 fall on different
// days by local time, and days of 23 or 25 hours still count as one.
int64_t LocalDay(int64_t time) {
  GDateTime* at = Local(time);
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, static_cast<GDateDay>(g_date_time_get_day_of_month(at)),
                 static_cast<GDateMonth>(g_date_time_get_month(at)), static_cast<GDateYear>(g_date_time_get_year(at)));
  g_date_time_unref(at);
  return g_date_get_julian(&date);
}

std::string DayHeading(int64_t time, int64_t now) {
  const int64_t day = LocalDay(time), today = LocalDay(now);
  if (day == today) return "Today";
  if (day == today - 1) return "Yesterday";
  return Format(time, "%A %-d %B %Y");
}

std::string TimeOfDay(int64_t time) { return Format(time, "%H:%M"); }

}  // namespace tarnwick
