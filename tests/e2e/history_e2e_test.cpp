// The history, the crash note and the private run through the real engine
// and the real program: visits reach the file and the History window, a
// killed program's page is offered at the next start, a private run keeps
// nothing.
#include "browser/frm_browser.h"
#include "history/crash_note.h"
#include "history/frm_clear_private_data.h"
#include "history/frm_history.h"
#include "history/history_database.h"
#include "history/history_keeping.h"
#include "platform/engine/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// With no `body` the title doubles as the page's text, so a page is not blank. Status and headers
// keep the defaults of `Response`; tests that need a cookie or a cut reply change the returned
// value before routing it.
LocalServer::Response PageResponse(const std::string& title, const std::string& body = "") {
  LocalServer::Response r;
  r.body = LocalServer::Page(title, body.empty() ? title : body);
  return r;
}

// A start of the program in the test's process: the history and the note
// as the program makes them, then the main window. Ends without a clean
// exit unless told to (the note stays, as after a crash).
struct Start {
  // `keeping` owns the store and the note, and the application only borrows raw pointers to them.
  // They are set here because the main window is made later, in `Window()`, and finds them in
  // place. Warnings go to `t.boxes`, where tests read them.
  explicit Start(TestApp& test_app) : t(test_app) {
    keeping = StartHistory(t.boxes);
    t.app.history = keeping.store.get();
    t.app.crash_note = keeping.note.get();
  }
  // The order matters: the windows go first, while the history and note they use still exist, and
  // pending events run before the borrowed pointers are cleared. Only then is `keeping` released,
  // so no pointer in the application outlives its target.
  ~Start() {
    t.app.windows.clear();
    PumpPending();
    t.app.history = nullptr;
    t.app.crash_note = nullptr;
    // `EndHistory` is what takes the note away. Skipping it leaves the note in the folder, so the
    // next `Start` in the same test sees what a killed program would have left.
    if (clean) EndHistory(keeping);
    keeping = {};
  }
  frmBrowser& Window() { return t.app.windows.get<frmBrowser>(); }
  TestApp& t;
  HistoryKeeping keeping;
  bool clean = false;
};

// Keeps the order of the visits, so a comparison with a written list checks newest first as well
// as which addresses are there.
std::vector<std::string> Urls(const std::vector<Visit>& visits) {
  std::vector<std::string> urls;
  for (const Visit& v : visits) urls.push_back(v.url);
  return urls;
}

// The visits the file holds, read through a connection of its own.
std::vector<Visit> VisitsInFile(const std::string& path) {
  // This connection sees only what has been written to the file, so callers call `Flush()` on the
  // running store before they read.
  HistoryDatabase db;
  db.Open(path, g_get_real_time());
  return db.Search("", 1000);
}

// The addresses the History window lists under its day headings.
std::vector<std::string> Listed(const frmHistory& h) {
  std::vector<std::string> urls;
  for (const frmHistory::Row& row : h.Rows())
    urls.push_back(row.heading.empty() ? row.visit.url : "[" + row.heading + "]");
  return urls;
}

// Takes the user's path, text in the address box and then Enter (key 13), instead of calling the
// engine. It returns before the page has loaded, so the caller has to wait for the result.
void Go(frmBrowser& w, const std::string& url) {
  w.cboAddress.get_entry()->set_text(url);
  int16_t enter = 13;
  w.cboAddress_KeyPress(enter);
}

TEST(HistoryThroughEngine, VisitsReachTheFileAndTheWindowWhichSearchesOpensDeletesAndClears) {
  LocalServer server;
  server.route("/home", PageResponse("Home page"));
  server.route("/alpha", PageResponse("Alpha news"));
  server.route("/beta", PageResponse("Beta weather", "<a id=in href='#part'>in the page</a>"));
  std::string refused;
  {
    // The server lives only for this block. Its address outlives it, and with nothing listening on
    // the port any more the connection is refused.
    LocalServer gone;
    refused = gone.url("/nobody-here");
  }
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  // The home page has to be on disk before `start.Window()`, because opening the window loads it.
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/home")));
  Start start(t);
  frmBrowser& w = start.Window();
  WebControl& web = *w.brwWebBrowser;
  // The address alone is not enough: it can change before the load is over and before the title is
  // known, and the stored titles are checked below.
  const auto shown = [&](const std::string& url) {
    return PumpUntil([&] { return web.LocationURL() == url && !web.Busy() && !web.LocationName().empty(); });
  };
  ASSERT_TRUE(shown(server.url("/home")));
  Go(w, server.url("/alpha"));
  ASSERT_TRUE(shown(server.url("/alpha")));
  Go(w, server.url("/beta"));
  ASSERT_TRUE(shown(server.url("/beta")));
  // Within the page: the visit takes the new address, no visit is added.
  Go(w, server.url("/beta#part"));
  // A move within the page brings no new document, so only the address is waited for.
  ASSERT_TRUE(PumpUntil([&] { return web.LocationURL() == server.url("/beta#part"); }));
  // A failed load shows our own page, which is not a visit.
  Go(w, refused);
  ASSERT_TRUE(PumpUntil([&] { return web.LocationName() == "Page not available" && !web.Busy(); }));
  // `about:blank` is opened as well to show that it leaves no visit: the list expected below does
  // not have it.
  Go(w, "about:blank");
  ASSERT_TRUE(PumpUntil([&] { return web.LocationURL() == "about:blank" && !web.Busy(); }));

  start.keeping.store->Flush();
  const std::string file = t.dir.file("History/history.sqlite");
  const std::vector<Visit> stored = VisitsInFile(file);
  // Six addresses were opened and three visits remain: `/beta#part` took the place of `/beta`, and
  // neither the refused address nor `about:blank` was stored.
  EXPECT_EQ(Urls(stored), (std::vector<std::string>{server.url("/beta#part"), server.url("/alpha"),
                                                    server.url("/home")}));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].title, "Beta weather");
  EXPECT_EQ(stored[2].title, "Home page");

  // File > History (Ctrl+H): newest first under today's heading.
  SendKey(GTK_WIDGET(w.gobj()), GDK_KEY_h, GDK_CONTROL_MASK);
  // `existing` only looks for a window that is already there, so a null here means that the
  // shortcut did not open one.
  frmHistory* found = t.app.windows.existing<frmHistory>();
  ASSERT_TRUE(found);
  frmHistory& h = *found;
  EXPECT_TRUE(h.get_visible());
  // The list is filled some time after the text or the file changes. Matching rows count only once
  // `Current()` holds as well, so rows left from an earlier search are not taken for the answer.
  const auto listed = [&](const std::vector<std::string>& expected) {
    return PumpUntil([&] { return h.Current() && Listed(h) == expected; }, 5000);
  };
  EXPECT_TRUE(listed({"[Today]", server.url("/beta#part"), server.url("/alpha"), server.url("/home")}))
      << ::testing::PrintToString(Listed(h));

  // Search as the user types: every word, in the title or the address.
  h.txtSearch.set_text("alp");
  EXPECT_TRUE(listed({"[Today]", server.url("/alpha")})) << ::testing::PrintToString(Listed(h));
  // The words stand in the other order than in the title "Beta weather", so this also shows that
  // their order does not matter.
  h.txtSearch.set_text("weather beta");
  EXPECT_TRUE(listed({"[Today]", server.url("/beta#part")})) << ::testing::PrintToString(Listed(h));
  h.txtSearch.set_text("alpha news");
  ASSERT_TRUE(listed({"[Today]", server.url("/alpha")}));

  // A double click (or Enter) opens the visit in the main window.
  h.SelectAddress(server.url("/alpha"));
  h.lstHistory_DblClick();
  EXPECT_TRUE(shown(server.url("/alpha")));
  // The first request came from typing the address and the second from the double click. The count
  // shows that the visit was really loaded again.
  EXPECT_EQ(std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/alpha")), 2);
  h.txtSearch.set_text("");
  // Opening `/alpha` again added a visit of its own at the top, and the earlier one kept its
  // place. The same address may therefore be listed more than once.
  ASSERT_TRUE(listed({"[Today]", server.url("/alpha"), server.url("/beta#part"), server.url("/alpha"),
                      server.url("/home")}))
      << ::testing::PrintToString(Listed(h));

  // Delete removes the selected visits, a day's heading all of its own.
  h.SelectAddress(server.url("/alpha"));
  SendKeyTo(GTK_WIDGET(h.lstHistory.gobj()), GDK_KEY_Delete);
  EXPECT_TRUE(listed({"[Today]", server.url("/beta#part"), server.url("/home")})) << ::testing::PrintToString(Listed(h));
  start.keeping.store->Flush();
  EXPECT_EQ(Urls(VisitsInFile(file)), (std::vector<std::string>{server.url("/beta#part"), server.url("/home")}));

  // Clear History…: the span chosen, today's visits, leaves older ones.
  {
    // The old visit is written through a second connection, behind the window's back, which is why
    // `Refresh()` has to follow. Two days are 172,800 seconds or 172,800,000,000 microseconds, too
    // much for 32 bits, hence the `int64_t`.
    HistoryDatabase other;
    ASSERT_TRUE(other.Open(file, g_get_real_time()).ok);
    ASSERT_GT(other.Add("https://older.test/", "Two days ago", g_get_real_time() - int64_t{2 * 86400} * G_USEC_PER_SEC), 0);
  }
  h.Refresh();
  // Five rows: the heading of today with its two visits, and the heading of the older day with its
  // one.
  ASSERT_TRUE(PumpUntil([&] { return h.Current() && h.Rows().size() == 5; }));  // two days
  // `cmdClear_Click()` does not return until the chooser is answered, so a timer set beforehand
  // has to answer it. Every 20 ms it looks for the visible chooser, returning true to go on; once
  // it has picked the option and pressed OK it returns false and ends. The result tells whether
  // the chooser came up at all.
  const auto clear = [&](Gtk::RadioButton SpanChooser::*option) {
    bool answered = false;
    auto answer = Glib::signal_timeout().connect([&] {
      if (!h.spanChooser || !h.spanChooser->get_visible()) return true;
      (h.spanChooser.get()->*option).set_active(true);
      h.spanChooser->response(Gtk::RESPONSE_OK);
      answered = true;
      return false;
    }, 20);
    h.cmdClear_Click();
    // If no chooser appeared the timer is still running, and it refers to `answered`, which ends
    // with this call.
    answer.disconnect();
    return answered;
  };
  ASSERT_TRUE(clear(&SpanChooser::optToday));
  // The heading depends on the day the test runs, so it is worked out with `DayHeading` instead of
  // being written out.
  EXPECT_TRUE(listed({"[" + DayHeading(g_get_real_time() - int64_t{2 * 86400} * G_USEC_PER_SEC, g_get_real_time()) + "]",
                      "https://older.test/"}))
      << ::testing::PrintToString(Listed(h));
  ASSERT_TRUE(clear(&SpanChooser::optEverything));
  EXPECT_TRUE(listed({}));
  start.keeping.store->Flush();
  EXPECT_TRUE(VisitsInFile(file).empty());
  EXPECT_TRUE(t.boxes.asked.empty());
}

TEST(HistoryThroughEngine, ACorruptFileIsSetAsideWithAWarningNamingBothAndANewOneKeepsTheVisits) {
  LocalServer server;
  server.route("/home", PageResponse("Home page"));
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/home")));
  fs::create_directories(t.dir.file("History"));
  // An SQLite file starts with a fixed header, which 4096 times the letter x is not. It has to lie
  // there before `Start`, whose constructor opens the history.
  const std::string junk(4096, 'x');
  t.dir.write("History/history.sqlite", junk);
  Start start(t);
  frmBrowser& w = start.Window();
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }));
  const AskedBox& box = t.boxes.asked.front();
  EXPECT_EQ(box.icon, MsgIcon::Warning);
  const std::string file = t.dir.file("History/history.sqlite");
  EXPECT_NE(box.text.find(file), std::string::npos) << box.text;
  std::string aside;
  // The full name is not known beforehand, so the file is found by its prefix and extension.
  for (const auto& entry : fs::directory_iterator(t.dir.file("History")))
    if (entry.path().filename().string().rfind("history-corrupt-", 0) == 0 && entry.path().extension() == ".sqlite")
      aside = entry.path().string();
  ASSERT_FALSE(aside.empty());
  EXPECT_NE(box.text.find(aside), std::string::npos) << box.text;
  // `read` takes a path relative to the test's folder, so the folder and the slash after it are
  // cut off. The junk must have been moved unchanged, not emptied or rewritten.
  EXPECT_EQ(t.dir.read(aside.substr(t.dir.path().size() + 1)), junk);

  ASSERT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/home") && !w.brwWebBrowser->Busy(); }));
  // The visit may be recorded a little after the page stops being busy, so each try flushes and
  // reads the file afresh.
  ASSERT_TRUE(PumpUntil([&] {
    start.keeping.store->Flush();
    return Urls(VisitsInFile(file)) == std::vector<std::string>{server.url("/home")};
  }));
  EXPECT_EQ(t.boxes.asked.size(), 1u);
}

TEST(ClearPrivateDataThroughEngine, RemovesTheHistoryAndTheCookiesChosenThroughTheEngine) {
  LocalServer server;
  LocalServer::Response signed_in = PageResponse("Signed in");
  signed_in.headers["Set-Cookie"] = "session=k3y; Max-Age=3600; Path=/";
  server.route("/sign-in", signed_in);
  server.route("/before", PageResponse("Before"));
  server.route("/after", PageResponse("After"));
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/sign-in")));
  Start start(t);
  frmBrowser& w = start.Window();
  WebControl& web = *w.brwWebBrowser;
  const auto shown = [&](const std::string& url) {
    return PumpUntil([&] { return web.LocationURL() == url && !web.Busy() && !web.LocationName().empty(); });
  };
  // `requests` and `cookies` run in parallel, one entry for each request. The first match is
  // returned, so a test should open each address once. "(no request)" keeps a page that was never
  // fetched apart from one fetched without a cookie.
  const auto cookie_sent = [&](const std::string& url) {
    for (size_t i = 0; i < server.requests.size(); ++i)
      if (server.requests[i] == "GET " + url) return server.cookies[i];
    return std::string("(no request)");
  };
  ASSERT_TRUE(shown(server.url("/sign-in")));
  Go(w, server.url("/before"));
  ASSERT_TRUE(shown(server.url("/before")));
  // The cookie must be seen going out before the clearing; otherwise its absence afterwards would
  // prove nothing.
  EXPECT_EQ(cookie_sent(server.url("/before")), "session=k3y");

  ASSERT_TRUE(w.commands.Run("clear-private-data"));
  frmClearPrivateData* dialog = t.app.windows.existing<frmClearPrivateData>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->get_visible());
  dialog->chkHistory.set_active(true);
  dialog->chkCookies.set_active(true);
  dialog->chkCache.set_active(false);
  dialog->cmdClear_Click();
  // The engine clears in its own time and the dialog closes when that is done. Opening `/after`
  // earlier could still send the old cookie.
  ASSERT_TRUE(PumpUntil([&] { return !dialog->Clearing() && !dialog->get_visible(); }));

  Go(w, server.url("/after"));
  ASSERT_TRUE(shown(server.url("/after")));
  EXPECT_EQ(cookie_sent(server.url("/after")), "") << "the cookie is gone";
  start.keeping.store->Flush();
  // The two visits from before the clearing are gone, and the history goes on recording new ones.
  EXPECT_EQ(Urls(VisitsInFile(t.dir.file("History/history.sqlite"))), std::vector<std::string>{server.url("/after")});
  EXPECT_TRUE(t.boxes.asked.empty());
}

// The real program in the test's application folder, its arguments after
// the program's name.
struct Program {
  // The pointers in `argv` borrow from `arguments`, which lives until the constructor ends, after
  // the spawn. The flag that leaves the child unreaped is needed for the child watch, which
  // collects the exit itself.
  explicit Program(std::vector<std::string> arguments = {}) {
    std::vector<const char*> argv{TARNWICK_EXE};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    spawned = g_spawn_async(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                            nullptr, &pid, &error);
    if (error) g_error_free(error);
    // The watch keeps the address of `exited`, so a `Program` must not be copied or moved while
    // its child runs. The flag changes only while the main loop is running, which is why tests
    // wait for it with `PumpUntil`.
    if (spawned) g_child_watch_add(pid, [](GPid, gint, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
  }
  ~Program() {
    // Waits for the watch to fire as well, since it would otherwise write to `exited` after the
    // object is gone.
    if (spawned && !exited) {
      kill(pid, SIGKILL);
      PumpUntil([&] { return exited; }, 5000);
    }
    if (spawned) g_spawn_close_pid(pid);
  }
  void Kill() {
    // SIGKILL cannot be caught, so the program gets no chance to tidy up and its note stays, as in
    // a crash.
    kill(pid, SIGKILL);
    PumpUntil([&] { return exited; }, 5000);
  }
  GPid pid = 0;
  bool spawned = false;
  bool exited = false;
};

std::optional<PageNote> NoteIn(const TempAppDir& dir) { return ReadNote(dir.read(kPageNoteFile)); }

TEST(CrashRecovery, AfterAKillTheNextStartOffersThePageBeingReadAndOpensItOnYes) {
  LocalServer server;
  server.route("/home", PageResponse("Home page"));
  server.route("/reading", PageResponse("Being read"));
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/reading")));
  {
    Program killed;
    ASSERT_TRUE(killed.spawned);
    // The note names the page, loaded, while the program runs.
    ASSERT_TRUE(PumpUntil([&] {
      const auto note = NoteIn(t.dir);
      return note && note->address == server.url("/reading") && note->loaded;
    }, 20000)) << t.dir.read(kPageNoteFile);
    killed.Kill();
  }
  // With another home page set, `/reading` can only be reached through the note.
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/home")));
  {
    Start start(t);
    // The answer has to be ready before `Window()`, because the question is asked while the window
    // is being made: it is counted right after, with no waiting.
    t.boxes.Answer(MsgAnswer::Yes);
    frmBrowser& w = start.Window();
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    EXPECT_EQ(t.boxes.asked[0].text,
              "Tarnwick was not closed properly. Open the page you were reading? " + server.url("/reading"));
    EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::YesNo);  // Yes is the default
    EXPECT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/reading") && !w.brwWebBrowser->Busy(); }));
    start.clean = true;
  }
  EXPECT_FALSE(t.dir.exists(kPageNoteFile)) << "a clean exit leaves no note";
  // No note, no question; No opens the home page.
  {
    // The last start ended cleanly, so the count of boxes stays at one. This one does not, and so
    // leaves the note that the next block is asked about.
    Start start(t);
    frmBrowser& w = start.Window();
    EXPECT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/home") && !w.brwWebBrowser->Busy(); }));
    EXPECT_EQ(t.boxes.asked.size(), 1u);
  }
  {
    Start start(t);
    t.boxes.Answer(MsgAnswer::No);
    frmBrowser& w = start.Window();
    EXPECT_EQ(t.boxes.asked.size(), 2u);
    EXPECT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/home") && !w.brwWebBrowser->Busy(); }));
  }
}

TEST(CrashRecovery, AProgramStartedWhileAnotherRunsAsksNothingAndLeavesItsNoteAlone) {
  LocalServer server;
  server.route("/running", PageResponse("Running"));
  server.route("/second", PageResponse("Second"));
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/running")));
  Program running;
  ASSERT_TRUE(running.spawned);
  ASSERT_TRUE(PumpUntil([&] {
    const auto note = NoteIn(t.dir);
    return note && note->address == server.url("/running") && note->loaded;
  }, 20000));
  // A different home page for the second start makes it plain whose address the note holds
  // afterwards.
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/second")));
  {
    Start start(t);
    frmBrowser& w = start.Window();
    EXPECT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/second") && !w.brwWebBrowser->Busy(); }));
    EXPECT_TRUE(t.boxes.asked.empty());
    // Even a clean end, which removes a program's own note, must not touch the one of the program
    // still running.
    start.clean = true;
  }
  EXPECT_EQ(NoteIn(t.dir)->address, server.url("/running")) << "the running program's note stays";
  EXPECT_FALSE(running.exited);
}

TEST(CrashRecovery, APageThatEndedTwoStartsInARowBeforeItLoadedIsNotOfferedAgain) {
  LocalServer server;
  server.route("/home", PageResponse("Home page"));
  // Its title and a part of its body come, the rest never does.
  LocalServer::Response hanging = PageResponse("Never done", std::string(100000, 'z'));
  // Only 4000 bytes of a body of more than 100,000 are sent, so the load can never end.
  hanging.send_only = 4000;
  server.route("/hanging", hanging);
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/hanging")));
  {  // the first start is killed while the page loads
    Program killed;
    ASSERT_TRUE(killed.spawned);
    ASSERT_TRUE(PumpUntil([&] {
      const auto note = NoteIn(t.dir);
      return note && note->address == server.url("/hanging");
    }, 20000)) << t.dir.read(kPageNoteFile);
    // The note names the page as soon as it is being opened, with `loaded` still false. That is
    // how a later start can tell a page that never finished.
    EXPECT_FALSE(NoteIn(t.dir)->loaded);
    killed.Kill();
    server.CutOff();
  }
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/home")));
  {  // the second offers it, opens it on Yes, and ends before it loaded
    Start start(t);
    t.boxes.Answer(MsgAnswer::Yes);
    frmBrowser& w = start.Window();
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    EXPECT_NE(t.boxes.asked[0].text.find("Open the page you were reading?"), std::string::npos);
    // One request came from the killed program; the second shows that Yes really opened the page
    // again.
    ASSERT_TRUE(PumpUntil([&] {
      return std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/hanging")) == 2;
    }));
    EXPECT_TRUE(w.brwWebBrowser->Busy());
    start.keeping.store->Flush();
    const auto note = NoteIn(t.dir);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->address, server.url("/hanging"));
    // Opening the offered page counted one strike, which stands until the page has loaded. As
    // `clean` is not set, the note stays with that strike, and the next start refuses the page
    // because of it.
    EXPECT_EQ(note->strikes, 1);
  }
  server.CutOff();
  {  // the third says so, asks nothing and opens the home page
    Start start(t);
    frmBrowser& w = start.Window();
    ASSERT_EQ(t.boxes.asked.size(), 2u);
    EXPECT_EQ(t.boxes.asked[1].buttons, MsgButtons::OK);
    EXPECT_EQ(t.boxes.asked[1].text, RecoveryRefused(server.url("/hanging")));
    EXPECT_TRUE(PumpUntil([&] { return w.brwWebBrowser->LocationURL() == server.url("/home") && !w.brwWebBrowser->Busy(); }));
    start.clean = true;
  }
  EXPECT_FALSE(t.dir.exists(kPageNoteFile));
}

// `xdotool` takes the name as a regular expression and exits with 0 when it finds a window.
// `status` starts at 1, so the answer is also false when the tool cannot be started. A `pid` of 0
// leaves the process out of the search.
bool WindowNamed(const std::string& name, GPid pid = 0) {
  const std::string pid_text = std::to_string(pid);
  std::vector<const char*> argv{"xdotool", "search", "--onlyvisible"};
  if (pid) argv.insert(argv.end(), {"--pid", pid_text.c_str()});
  argv.insert(argv.end(), {"--name", name.c_str(), nullptr});
  gint status = 1;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &status,
               nullptr);
  return g_spawn_check_wait_status(status, nullptr);
}

// Everything under `folder`, relative to it.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception. Directory order is not defined, so the result is sorted to let two lists be
  // compared directly.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PrivateRun, KeepsNoHistoryCookiesCacheOrNoteInTheApplicationFolder) {
  LocalServer server;
  LocalServer::Response page = PageResponse(
      "Kept page", "<script>localStorage.setItem('k','v');"
                   "fetch('/after').then(function(){document.title='Kept page done';});</script>");
  page.headers["Set-Cookie"] = "session=1; Max-Age=86400; Path=/";
  page.headers["Cache-Control"] = "max-age=86400";
  server.route("/kept", page);
  LocalServer::Response after = PageResponse("After");
  after.headers["Cache-Control"] = "max-age=86400";
  server.route("/after", after);
  const auto run = [&](bool private_run, TempAppDir& dir) {
    dir.write("HomePage/HomePage.ini", HomeIni(server.url("/kept")));
    Program program(private_run ? std::vector<std::string>{"--private"} : std::vector<std::string>{});
    EXPECT_TRUE(program.spawned);
    const auto fetched = [&] {
      return std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/after")) >= 1;
    };
    EXPECT_TRUE(PumpUntil([&] { return (fetched() && WindowNamed("Kept page \\(Private\\)$")) || program.exited; },
                          20000));
    EXPECT_FALSE(program.exited);
    // The page has set its cookie and storage and loaded what it caches.
    const std::vector<std::string> files = FilesUnder(dir.path());
    program.Kill();
    return files;
  };
  // Matches by prefix, so "Engine/" stands for the whole folder, and a database name also covers
  // files beside it that begin with the same name.
  const auto holds = [](const std::vector<std::string>& files, const std::string& prefix) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
  };
  {  // an ordinary run, by the time the page is done, has written all of these
    // This run is the yardstick: it shows that the same page does leave these files, so their
    // absence in the private run means something.
    TempAppDir dir;
    std::vector<std::string> files;
    dir.write("HomePage/HomePage.ini", HomeIni(server.url("/kept")));
    {  // (the engine's own files appear as it starts; these come from the page)
      Program program;
      ASSERT_TRUE(PumpUntil([&] {
        files = FilesUnder(dir.path());
        return (holds(files, "Engine/Data/cookies.sqlite") && holds(files, "History/history.sqlite") &&
                holds(files, "History/last-page.txt")) || program.exited;
      }, 20000)) << ::testing::PrintToString(files);
      program.Kill();
    }
  }
  TempAppDir dir;
  dir.write("HomePage/HomePage.ini", HomeIni(server.url("/kept")));
  // Comparing the whole list with the one from before the start catches any new file, not just the
  // names known here. `run` writes the same home page file again, which adds no entry.
  const std::vector<std::string> before = FilesUnder(dir.path());
  const std::vector<std::string> during = run(true, dir);
  EXPECT_EQ(during, before) << ::testing::PrintToString(during);
  EXPECT_FALSE(dir.exists("History")) << "no history and no note";
  EXPECT_FALSE(dir.exists("Engine/Data/cookies.sqlite"));
  EXPECT_FALSE(holds(FilesUnder(dir.path()), "Engine/"));
}

TEST(CrashRecovery, ARequestToEndWhileTheQuestionIsUpEndsTheProgramCleanly) {
  TempAppDir dir;
  fs::create_directories(dir.file("History"));
  // A note made by hand, loaded and without strikes, is enough to bring up the question, so no
  // program has to be killed first.
  dir.write(kPageNoteFile, NoteText({"http://127.0.0.1:9/read", true, 0}));
  dir.write("HomePage/HomePage.ini", HomeIni("about:blank"));
  Program program;
  ASSERT_TRUE(program.spawned);
  // The question's box, titled with the program's name, waits for an answer.
  ASSERT_TRUE(PumpUntil([&] { return WindowNamed("^Tarnwick$", program.pid) || program.exited; }, 20000));
  ASSERT_FALSE(program.exited);
  // Unlike SIGKILL, SIGTERM can be handled. The program has to act on it while the box is still
  // waiting, and take the note away before it ends.
  kill(program.pid, SIGTERM);
  EXPECT_TRUE(PumpUntil([&] { return program.exited; }, 10000));
  EXPECT_FALSE(dir.exists(kPageNoteFile)) << "a clean end: the next start asks nothing";
}

}  // namespace
}  // namespace tarnwick::test
