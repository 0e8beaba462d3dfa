#pragma once
#include <string>

namespace tarnwick::test {

// A Firefox profile's places.sqlite at `path`, with the tables and columns
// bookmarks are read from, in write-ahead-log mode as Firefox keeps it. It
// holds, in order, "https://www.mozilla.org/" ("Own title"),
// "http://127.0.0.1/page" ("Page title"), and two that are skipped (place:
// and javascript:). With `leave_log`, a copy at `path` + ".open" is made
// while the database is open, as Firefox holds it, and a third bookmark,
// "https://late.example/" ("Late"), is only in that copy's log.
// Fails the test (ASSERT) when the database cannot be made.
void MakePlaces(const std::string& path, bool leave_log);

}  // namespace tarnwick::test
