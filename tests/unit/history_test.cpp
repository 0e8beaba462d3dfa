/*
 * Tests the browsing history from its SQLite file up to the store that works on another thread,
 * along with local day headings and the note that lets a page be offered again after an unclean
 * exit. HistoryDatabase is called directly on a prepared file. HistoryStore takes visits and
 * searches and delivers its answers through the GLib main loop, so its test has to run that loop
 * with Pump. Visit times are microseconds since 1970, counted from kDec24Noon. In the last
 * CrashNote test each block stands for one run of the program, and the runs share one note file.
 */
#include "history/crash_note.h"
#include "history/history_database.h"
#include "history/history_days.h"
#include "history/history_store.h"
#include "support/temp_app_dir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::TempAppDir;

constexpr int64_t kSecond = G_USEC_PER_SEC;
constexpr int64_t kDec24Noon = 1798113600LL * kSecond;  // 2026-12-24 12:00 UTC

std::vector<std::string> Urls(const std::vector<Visit>& visits) {
  std::vector<std::string> urls;
  for (const Visit& v : visits) urls.push_back(v.url);
  return urls;
}

// Runs the default main loop until done() holds, and returns false after ten seconds so that a
// lost answer fails the test instead of hanging it. The iteration does not block, hence the short
// sleep when nothing was ready.
bool Pump(const std::function<bool()>& done) {
  const int64_t deadline = g_get_monotonic_time() + 10 * kSecond;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

struct HistoryFile : ::testing::Test {
  void SetUp() override {
    path = dir.file("History/history.sqlite");
    // The temporary folder starts without a History folder, so Open has to create it.
    ASSERT_TRUE(db.Open(path, kDec24Noon).ok);
    // The ids of 0 are only placeholders; tests that need real ones read them back through Search.
    // The times are one second apart, which gives newest-first results a definite order.
    ASSERT_TRUE(db.AddMany({
        {0, "https://www.example.org/news/today", "Morning News", kDec24Noon - 3 * kSecond},
        {0, "https://recipes.test/bread", "Sourdough Bread 100% rye", kDec24Noon - 2 * kSecond},
        {0, "http://127.0.0.1:8080/under_score", "Local page", kDec24Noon - 1 * kSecond},
        {0, "https://www.example.org/weather", "weather report", kDec24Noon},
    }));
  }
  // Declared before db, so the database is destroyed, and its file closed, before the folder
  // object goes.
  TempAppDir dir{false};
  std::string path;
  HistoryDatabase db;
};

TEST_F(HistoryFile, SearchFindsEveryWordInTitleOrAddressNewestFirst) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  // Words may match in different places: "example" is found in the address and "morning" in the
  // title. Taken as an SQL wildcard, "r_" would also match the "re" of "recipes.test", so the
  // single result shows that it is searched for literally.
  const Case cases[] = {
      {"", {"https://www.example.org/weather", "http://127.0.0.1:8080/under_score", "https://recipes.test/bread",
            "https://www.example.org/news/today"}},
      {"example", {"https://www.example.org/weather", "https://www.example.org/news/today"}},
      {"NEWS", {"https://www.example.org/news/today"}},                  // case ignored
      {"example  morning", {"https://www.example.org/news/today"}},      // every word, title or address
      {"bread rye", {"https://recipes.test/bread"}},
      {"100%", {"https://recipes.test/bread"}},                          // % is itself
      {"r_", {"http://127.0.0.1:8080/under_score"}},                     // _ is itself
      {"example bread", {}},
      {"nothing-like-it", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Urls(db.Search(c.text, 100)), c.found) << c.text;
  EXPECT_EQ(db.Search("", 2).size(), 2u);
}

TEST_F(HistoryFile, RemovingByIdAndBySpanAndUpdatingWithinThePage) {
  const std::vector<Visit> all = db.Search("", 100);
  ASSERT_EQ(all.size(), 4u);
  // The list is newest first, so indexes 1 and 2 are the local page and the bread recipe. The
  // weather and news visits remain.
  ASSERT_TRUE(db.Remove({all[1].id, all[2].id}));
  EXPECT_EQ(Urls(db.Search("", 100)),
            (std::vector<std::string>{"https://www.example.org/weather", "https://www.example.org/news/today"}));

  ASSERT_TRUE(db.Update(all[0].id, "https://www.example.org/weather#sunday", "Sunday weather"));
  EXPECT_EQ(Urls(db.Search("sunday", 100)), std::vector<std::string>{"https://www.example.org/weather#sunday"});
  // This id was removed above. Updating it has to report failure and must not bring the visit
  // back.
  EXPECT_FALSE(db.Update(all[1].id, "https://gone.test/", "removed before"));

  // The weather visit at noon falls within the span and goes; the news visit, three seconds before
  // noon, stays.
  ASSERT_TRUE(db.RemoveSince(kDec24Noon - 1 * kSecond));
  EXPECT_EQ(Urls(db.Search("", 100)), std::vector<std::string>{"https://www.example.org/news/today"});
  ASSERT_TRUE(db.RemoveSince(SpanStart(HistorySpan::Everything, kDec24Noon)));
  EXPECT_EQ(db.Count(), 0);
}

TEST_F(HistoryFile, SuggestionsAreDistinctAddressesMostVisitedFirst) {
  // This second visit puts the recipe ahead of the others. They have one visit each, and the
  // newest of them, the weather page, comes next.
  db.Add("https://recipes.test/bread", "Sourdough Bread 100% rye", kDec24Noon + kSecond);
  EXPECT_EQ(db.SuggestAddresses("e", 2),
            (std::vector<std::string>{"https://recipes.test/bread", "https://www.example.org/weather"}));
  // Empty text suggests nothing, whereas an empty search lists the visits.
  EXPECT_TRUE(db.SuggestAddresses("", 10).empty());
}

TEST_F(HistoryFile, TheFileIsWrittenAheadAndKeptAcrossOpenings) {
  // Opened while the fixture's connection is still open. SQLite normally deletes the -wal file
  // when the last connection closes, so the check for it below belongs here.
  HistoryDatabase again;
  ASSERT_TRUE(again.Open(path, kDec24Noon).ok);
  EXPECT_EQ(again.Count(), 4);
  EXPECT_TRUE(fs::exists(path + "-wal"));
}

TEST(HistoryFileSetAside, ACorruptOrForeignFileIsSetAsideUnderADatedNameAndANewOneStarted) {
  TempAppDir dir{false};
  fs::create_directories(dir.file("History"));
  const std::string path = dir.file("History/history.sqlite");
  const std::string junk = "this is no database, and it is long enough to have a header of sorts.";
  // Both rounds pass the same time to Open, so the dated name of the second round would collide
  // with the first and another has to be found.
  for (int round = 0; round < 2; ++round) {
    { std::ofstream(path, std::ios::binary) << junk; }
    HistoryDatabase db;
    const HistoryDatabase::Opened opened = db.Open(path, kDec24Noon);
    ASSERT_TRUE(opened.ok);
    ASSERT_TRUE(opened.set_aside);
    EXPECT_FALSE(opened.reason.empty());
    // Two in the same second keep both files.
    const std::string expected = dir.file("History/history-corrupt-");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(opened.set_aside_as.rfind(expected, 0), 0u) << opened.set_aside_as;
    EXPECT_EQ(opened.set_aside_as.substr(opened.set_aside_as.size() - 7), ".sqlite");
    std::ifstream aside(opened.set_aside_as, std::ios::binary);
    // The file set aside has to hold the original bytes unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), junk);
    EXPECT_GT(db.Add("https://after.test/", "After", kDec24Noon), 0);
    EXPECT_EQ(db.Count(), 1);
  }
  int aside = 0;
  // The extension of a name ending in ".sqlite-wal" is ".sqlite-wal", so such companion files are
  // not counted.
  for (const auto& entry : fs::directory_iterator(dir.file("History")))
    if (entry.path().filename().string().rfind("history-corrupt-", 0) == 0 &&
        entry.path().extension() == ".sqlite")
      ++aside;
  EXPECT_EQ(aside, 2);
}

TEST(HistoryRecording, OnlyPagesOfTheirOwnAddressAreKept) {
  struct Case {
    const char* url;
    bool kept;
  };
  // The scheme is compared without regard to case, and view-source: is refused even though an
  // ordinary web address follows it.
  const Case cases[] = {
      {"https://example.org/", true}, {"http://127.0.0.1:9/a", true}, {"file:///tmp/page.html", true},
      {"about:blank", false},          {"ABOUT:blank", false},         {"data:text/html,hi", false},
      {"blob:https://x.test/1", false}, {"javascript:alert(1)", false}, {"view-source:https://x.test/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRecordable(c.url), c.kept) << c.url;
}

TEST(HistoryStoreThread, VisitsAreWrittenOffTheCallersThreadAndAnsweredOnItsLoop) {
  TempAppDir dir{false};
  // The callbacks write to these three by reference, so they are declared outside the block and
  // outlive the store.
  std::optional<HistoryDatabase::Opened> opened;
  std::vector<Visit> found;
  bool answered = false;
  {
    HistoryStore store;
    store.Open(dir.file("History/history.sqlite"), [&](const HistoryDatabase::Opened& o) { opened = o; });
    store.Record("https://one.test/", "One", false, kDec24Noon);
    store.Record("https://one.test/#part", "One, part two", true, kDec24Noon + kSecond);  // same visit
    store.Record("about:blank", "", false, kDec24Noon + 2 * kSecond);                      // not kept
    store.Record("https://two.test/", "Two", false, kDec24Noon + 3 * kSecond);
    store.Search("", 10, [&](std::vector<Visit> v) { found = std::move(v); answered = true; });
    // Waits for the queued work, but runs no callback: answered must still be false until Pump
    // turns the main loop.
    store.Flush();
    EXPECT_FALSE(answered) << "answers come on the caller's main loop";
    ASSERT_TRUE(Pump([&] { return answered && opened; }));
    EXPECT_TRUE(opened->ok);
    EXPECT_FALSE(opened->set_aside);
  }
  EXPECT_EQ(Urls(found), (std::vector<std::string>{"https://two.test/", "https://one.test/#part"}));
  EXPECT_EQ(found[1].title, "One, part two");
  // The second record replaced the address and title of the visit but not its time, which would
  // otherwise be one second later.
  EXPECT_EQ(found[1].time, kDec24Noon);
}

struct LocalTime : ::testing::Test {
  // A zone three hours east of UTC, without summer time.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old = tz, had = true;
    // In a POSIX TZ value the sign counts westwards, so -3 means three hours east of UTC.
    setenv("TZ", "XST-3", 1);
  }
  void TearDown() override {
    if (had) setenv("TZ", old.c_str(), 1);
    else unsetenv("TZ");
  }
  std::string old;
  // Tells a TZ that was not set from one set to empty text, since TearDown has to unset the first
  // and restore the second.
  bool had = false;
};

TEST_F(LocalTime, SpansStartAnHourAgoAtLocalMidnightOrAtTheBeginning) {
  const int64_t now = kDec24Noon;  // 15:00 local
  EXPECT_EQ(SpanStart(HistorySpan::LastHour, now), now - 3600 * kSecond);
  // At 15:00 local time, midnight lies 15 hours back, which is 21:00 UTC on the day before.
  EXPECT_EQ(SpanStart(HistorySpan::Today, now), now - 15 * 3600 * kSecond);
  EXPECT_EQ(SpanStart(HistorySpan::Everything, now), 0);
  // 23:30 local is 20:30 UTC: still the same local day.
  EXPECT_EQ(SpanStart(HistorySpan::Today, now + 8 * 3600 * kSecond + 1800 * kSecond), now - 15 * 3600 * kSecond);
}

TEST_F(LocalTime, DaysAreHeadedTodayYesterdayOrByTheirDate) {
  const int64_t now = kDec24Noon;
  struct Case {
    int64_t time;
    const char* heading;
  };
  // Headings go by local calendar days, not by spans of 24 hours: 15 hours and one second before
  // now is already yesterday.
  const Case cases[] = {
      {now, "Today"},
      {now - 15 * 3600 * kSecond, "Today"},             // local midnight
      {now - 15 * 3600 * kSecond - kSecond, "Yesterday"},
      {now - 2 * 86400 * kSecond, "Tuesday 22 December 2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(DayHeading(c.time, now), c.heading) << c.time;
  EXPECT_EQ(TimeOfDay(now), "15:00");
  EXPECT_EQ(LocalDay(now) - LocalDay(now - 86400 * kSecond), 1);
}

TEST(CrashNoteText, ReadsBackWhatItWroteAndNothingWithoutAnAddress) {
  // The address contains a "=" itself, so the reader must not cut the value there.
  const PageNote note{"https://x.test/a=b", false, 1};
  const auto read = ReadNote(NoteText(note));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->address, note.address);
  EXPECT_EQ(read->loaded, false);
  EXPECT_EQ(read->strikes, 1);
  EXPECT_FALSE(ReadNote(""));
  EXPECT_FALSE(ReadNote("loaded=1\nstrikes=0\n"));
  // CR LF line ends are accepted, the loaded line may be absent, and a negative number of strikes
  // is raised to 0.
  EXPECT_EQ(ReadNote("address=https://y.test/\r\nstrikes=-4\r\n")->strikes, 0);
}

TEST(CrashNoteChoice, OffersThePageUnlessItEndedTwoStartsBeforeItLoaded) {
  struct Case {
    std::optional<PageNote> found;
    Recovery what;
    int strikes;
  };
  // Strikes count the starts that found the page not loaded. The first such start makes it 1 and
  // still asks; the next makes it 2 and only tells. A page that did load goes back to 0.
  const Case cases[] = {
      {std::nullopt, Recovery::None, 0},
      {PageNote{"https://p.test/", true, 0}, Recovery::Ask, 0},
      {PageNote{"https://p.test/", true, 1}, Recovery::Ask, 0},   // it loaded in the end
      {PageNote{"https://p.test/", false, 0}, Recovery::Ask, 1},
      {PageNote{"https://p.test/", false, 1}, Recovery::TellOnly, 2},
  };
  for (const Case& c : cases) {
    const RecoveryChoice choice = ChooseRecovery(c.found);
    EXPECT_EQ(choice.what, c.what);
    EXPECT_EQ(choice.strikes, c.strikes);
    if (c.found) {
      EXPECT_EQ(choice.address, c.found->address);
    }
  }
  EXPECT_EQ(RecoveryQuestion("https://p.test/"),
            "Tarnwick was not closed properly. Open the page you were reading? https://p.test/");
}

// Runs that end without a clean exit, one after the other, on one note file.
TEST(CrashNoteRuns, APageThatEndsTheProgramBeforeItLoadsIsOfferedOnceOnly) {
  TempAppDir dir{false};
  fs::create_directories(dir.file("History"));
  const std::string path = dir.file("History/last-page.txt");
  // Runs each job at once on the calling thread, so the note is already on disk when the next run
  // reads it.
  const auto now = [](std::function<void()> job) { job(); };

  {  // the first run shows a page that never finishes loading
    // Leaving the block without calling Remove() is what stands for an unclean exit: the note
    // stays behind for the next run.
    CrashNote run(path, now);
    EXPECT_EQ(run.AtStart().what, Recovery::None);
    run.PageLoaded("https://home.test/");
    run.PageShown("https://crash.test/");
  }
  RecoveryChoice second_start;
  {  // the second start offers it; the user says Yes; it ends again
    CrashNote run(path, now);
    second_start = run.AtStart();
    EXPECT_EQ(second_start.what, Recovery::Ask);
    EXPECT_EQ(second_start.address, "https://crash.test/");
    // Carries the strike over into the note for the reopened page. Without it the count would
    // start again at 0, and the third run would ask once more.
    run.Reopening(second_start);
    run.PageShown("https://crash.test/");  // shown, still not loaded
  }
  {  // the third says so and offers nothing; a clean exit removes the note
    CrashNote run(path, now);
    EXPECT_EQ(run.AtStart().what, Recovery::TellOnly);
    EXPECT_EQ(run.AtStart().address, "https://crash.test/");
    run.PageLoaded("https://home.test/");
    run.Remove();
  }
  EXPECT_FALSE(fs::exists(path));
  {
    CrashNote run(path, now);
    EXPECT_EQ(run.AtStart().what, Recovery::None);
    // The choice is made by hand with one strike. Since the page then loads, the next start finds
    // 0 strikes and asks again.
    run.Reopening({Recovery::Ask, "https://slow.test/", 1});
    run.PageLoaded("https://slow.test/");  // it loaded this time
  }
  // Stays alive to the end of the test, because it is this object's hold on the note that keeps
  // the second one away from it.
  CrashNote last(path, now);
  EXPECT_EQ(last.AtStart().what, Recovery::Ask);
  EXPECT_EQ(last.AtStart().strikes, 0);
  EXPECT_TRUE(last.keeps_note());
  // A program started while this one runs: the note is not its to offer or keep.
  CrashNote second(path, now);
  EXPECT_FALSE(second.keeps_note());
  EXPECT_EQ(second.AtStart().what, Recovery::None);
  second.PageShown("https://second.test/");
  second.Remove();
  // Neither the page shown by the second program nor its Remove() has touched the file.
  EXPECT_EQ(ReadNote(dir.read("History/last-page.txt"))->address, "https://slow.test/");
}

}  // namespace
}  // namespace tarnwick
