// The main window around the real WebKitGTK engine, against a local server.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"

#include <glib.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tarnwick {
namespace {

using test::HomeIni;
using test::LocalServer;
using test::PageAnswer;
using test::PumpUntil;
using test::RunInPage;
using test::TestApp;

std::unique_ptr<WebControl> RealEngine() { return std::make_unique<WebKitControl>(); }

WebKitWebView* ViewOf(frmBrowser& b) { return static_cast<WebKitControl&>(*b.brwWebBrowser).view(); }

// Our page-stopped page for `path` of `server`: its heading says `why`, and
// its link loads the page again (now a quiet page).
void ExpectStoppedPageLoadsAgain(frmBrowser& b, LocalServer& server, const std::string& path, const std::string& why) {
  ASSERT_EQ(b.brwWebBrowser->LocationURL(), server.url(path));
  EXPECT_EQ(PageAnswer(ViewOf(b), "document.querySelector('h1').textContent"), why);
  server.route(path, {200, LocalServer::Page("Loaded Again")});
  RunInPage(ViewOf(b), "document.querySelector('a[href]').click()");
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Loaded Again"; }))
      << b.get_title();
  EXPECT_EQ(b.brwWebBrowser->LocationURL(), server.url(path));
}

struct EngineFixture : ::testing::Test {
  void SetUp() override {
    server.route("/", {200, LocalServer::Page("Home Page", "<h1>Home</h1>")});
    server.route("/a", {200, LocalServer::Page("Page A", "<p>A</p>")});
    server.route("/b", {200, LocalServer::Page("Page B", "<p>B</p>")});
    t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/")));
    b = &t.app.windows.get<frmBrowser>();
    ASSERT_TRUE(WaitForCaption("Home Page"));
  }
  bool WaitForCaption(const std::string& title, unsigned ms = 15000) {
    return PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + title; }, ms);
  }
  void Enter(const std::string& text) {
    b->cboAddress.get_entry()->set_text(text);
    int16_t key = 13;
    b->cboAddress_KeyPress(key);
  }
  std::string Address() const { return b->cboAddress.get_entry()->get_text(); }
  // The engine's own window, where the pointer's events for the page go.
  GdkWindow* PageWindow() const { return gtk_widget_get_window(GTK_WIDGET(View())); }
  WebKitWebView* View() const { return static_cast<WebKitControl&>(*b->brwWebBrowser).view(); }

  LocalServer server;
  TestApp t{RealEngine};
  frmBrowser* b = nullptr;
};

TEST_F(EngineFixture, StartUpOpensTheStoredHomePage) {
  EXPECT_EQ(Address(), server.url("/"));
  EXPECT_FALSE(b->timTimer.Enabled) << "the start-up navigation does not start the busy timer";
  // The title may come before the load has ended, and the engine's progress
  // reports may come in either order around its end: wait for the state
  // the finished load leaves, then check each part of it.
  PumpUntil([&] {
    return !b->brwWebBrowser->Busy() && !b->ProgressBar1.get_visible() && b->ProgressBar1.Value() == 100.0f;
  });
  EXPECT_FALSE(b->brwWebBrowser->Busy());
  EXPECT_FALSE(b->ProgressBar1.get_visible());
  EXPECT_EQ(b->ProgressBar1.Value(), 100.0f);
  EXPECT_EQ(std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/")), 1);
}

TEST_F(EngineFixture, EnterOpensTypedAddressesAndTheCaptionFollows) {
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
  EXPECT_EQ(Address(), server.url("/a"));
  // Typed without a scheme, with spaces around it.
  Enter("  127.0.0.1:" + std::to_string(server.port()) + "/b  ");
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(Address(), server.url("/b"));
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }));
}

TEST_F(EngineFixture, RedirectEndsWithTheFinalAddressInTheBox) {
  LocalServer::Response moved{302, ""};
  moved.location = "/b";
  server.route("/old", moved);
  Enter(server.url("/old"));
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(Address(), server.url("/b"));
}

TEST_F(EngineFixture, SlowPageShowsTheBusyCaptionUntilItIsDone) {
  server.route("/slow", {200, LocalServer::Page("Slow Page", "<img src=\"/slow.png\">")});
  LocalServer::Response image{200, "x", "image/png"};
  image.delay_ms = 1500;
  server.route("/slow.png", image);
  Enter(server.url("/slow"));
  ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBusy) + "Slow Page"; }));
  EXPECT_TRUE(b->brwWebBrowser->Busy());
  ASSERT_TRUE(WaitForCaption("Slow Page"));
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }));
  EXPECT_FALSE(b->brwWebBrowser->Busy());
}

TEST_F(EngineFixture, BackAndForwardMoveThroughTwoPages) {
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
  Enter(server.url("/b"));
  ASSERT_TRUE(WaitForCaption("Page B"));
  b->tbToolBar_ButtonClick("Back");
  ASSERT_TRUE(WaitForCaption("Page A"));
  EXPECT_EQ(Address(), server.url("/a"));
  b->tbToolBar_ButtonClick("Forward");
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(Address(), server.url("/b"));
  b->tbToolBar_ButtonClick("Forward");  // nothing later: ignored
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }));
  EXPECT_EQ(Address(), server.url("/b"));
}

TEST_F(EngineFixture, StopDuringASlowLoadLeavesTheTimerOff) {
  LocalServer::Response slow{200, LocalServer::Page("Never Seen")};
  slow.delay_ms = 5000;
  server.route("/stuck", slow);
  Enter(server.url("/stuck"));
  ASSERT_TRUE(PumpUntil([&] { return server.requests.back() == "GET " + server.url("/stuck"); }));
  ASSERT_TRUE(b->brwWebBrowser->Busy());
  b->tbToolBar_ButtonClick("Stop");
  EXPECT_FALSE(b->timTimer.Enabled);
  ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy(); }));
  EXPECT_FALSE(b->timTimer.Enabled);
  EXPECT_EQ(b->brwWebBrowser->LocationURL(), server.url("/")) << "the page shown stays";
  // The program goes on.
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
}

TEST_F(EngineFixture, StopRightAfterEnterStopsTheLoad) {
  LocalServer::Response slow{200, LocalServer::Page("Never Seen")};
  slow.delay_ms = 5000;
  server.route("/stuck", slow);
  Enter(server.url("/stuck"));
  b->tbToolBar_ButtonClick("Stop");  // before the engine even sent the request
  ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy(); }, 3000));
  EXPECT_FALSE(b->timTimer.Enabled);
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Home Page");
}

// A port on 127.0.0.1 that nothing listens on.
unsigned RefusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(EngineFixture, RefusedConnectionShowsAnErrorPageNamingTheAddress) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/gone";
  Enter(refused);
  ASSERT_TRUE(WaitForCaption("Page not available"));
  EXPECT_EQ(Address(), refused);
  EXPECT_TRUE(test::ProgramLogged(G_LOG_LEVEL_MESSAGE, "could not be opened: " + refused));
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }));
  // The next navigation is not lost to a late error page.
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
  ASSERT_TRUE(test::EngineCaughtUp(View()));
  EXPECT_EQ(Address(), server.url("/a"));
}

TEST_F(EngineFixture, AWebProcessThatDiesOffersToLoadThePageAgain) {
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
  webkit_web_view_terminate_web_process(static_cast<WebKitControl&>(*b->brwWebBrowser).view());
  ASSERT_TRUE(WaitForCaption("Page stopped"));
  EXPECT_EQ(Address(), server.url("/a"));
  EXPECT_TRUE(test::ProgramLogged(G_LOG_LEVEL_MESSAGE, "This page stopped working: " + server.url("/a")));
  ExpectStoppedPageLoadsAgain(*b, server, "/a", "This page stopped working");
  Enter(server.url("/b"));
  ASSERT_TRUE(WaitForCaption("Page B"));
}

TEST_F(EngineFixture, APageTooBusyToTakeStopIsEndedAndOffersToLoadAgain) {
  // A script that never returns (once it has told the server it runs): the
  // engine cannot take the Stop.
  server.route("/hang", {200, "<html><head><title>Hang</title></head><body><script>"
                              "const x = new XMLHttpRequest(); x.open('GET', '/running', false); x.send();"
                              "while (true) {}</script>"});
  server.route("/running", {200, "", "text/plain"});
  Enter(server.url("/hang"));
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/running")) == 1;
  }));
  ASSERT_TRUE(b->brwWebBrowser->Busy());
  // The grace is three seconds; the deadline leaves room for a loaded
  // machine but not for a second grace.
  EXPECT_EQ(WebKitControl::kStopGraceMs, 3000u);
  b->tbToolBar_ButtonClick("Stop");
  ASSERT_TRUE(WaitForCaption("Page stopped", 3000 + 2500));
  EXPECT_EQ(Address(), server.url("/hang"));
  EXPECT_FALSE(b->brwWebBrowser->Busy());
  ExpectStoppedPageLoadsAgain(*b, server, "/hang", "This page was still busy after Stop");
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
}

// Around the toolkit's start the program holds the toolkit's OpenGL set-up
// off only while the engine's DMA-BUF renderer is off, never against the
// user's own setting, and leaves the environment as it found it for the
// programs it starts later.
TEST(EngineStart, TheToolkitStartsWithoutOpenGLOnlyWhileTheRendererIsOff) {
  struct Case {
    const char* dmabuf;  // the user's WEBKIT_DISABLE_DMABUF_RENDERER, or none
    const char* gl;      // the user's GDK_GL, or none
    const char* gl_while_starting;
    const char* dmabuf_after;
  };
  const Case cases[] = {
      {nullptr, nullptr, "disable", "1"},
      {"1", nullptr, "disable", "1"},
      {"0", nullptr, nullptr, "0"},
      {nullptr, "always", "always", "1"},
  };
  const auto text = [](const char* name) {
    const char* value = g_getenv(name);
    return std::string(value ? value : "(none)");
  };
  const auto set = [](const char* name, const char* value) {
    if (value) g_setenv(name, value, TRUE);
    else g_unsetenv(name);
  };
  const std::string dmabuf_before = text("WEBKIT_DISABLE_DMABUF_RENDERER"), gl_before = text("GDK_GL");
  for (const Case& c : cases) {
    set("WEBKIT_DISABLE_DMABUF_RENDERER", c.dmabuf);
    set("GDK_GL", c.gl);
    WebKitControl::BeforeToolkitStarts();
    EXPECT_EQ(text("GDK_GL"), c.gl_while_starting ? c.gl_while_starting : "(none)")
        << "renderer setting " << (c.dmabuf ? c.dmabuf : "(none)");
    WebKitControl::ToolkitStarted();
    EXPECT_EQ(text("GDK_GL"), c.gl ? c.gl : "(none)");
    EXPECT_EQ(text("WEBKIT_DISABLE_DMABUF_RENDERER"), c.dmabuf_after);
  }
  set("WEBKIT_DISABLE_DMABUF_RENDERER", dmabuf_before == "(none)" ? nullptr : dmabuf_before.c_str());
  set("GDK_GL", gl_before == "(none)" ? nullptr : gl_before.c_str());
}

TEST(EngineMemory, APageThatOutgrowsTheMemoryLimitIsEndedAndOffersToLoadAgain) {
  // Each test has an engine session of its own, so this one's engine has a low limit.
  if (!WebKitControl::SetWebProcessMemoryLimit(400)) GTEST_SKIP() << "the engine was made by an earlier test";
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Home Page")});
  server.route("/grow", {200, LocalServer::Page("Growing",
      "<script>const kept = []; (function grow() {"
      " for (let i = 0; i < 8; ++i) kept.push(new Array(1 << 20).fill(i));"
      " if (kept.length < 200) setTimeout(grow, 50); })();</script>")});  // 8 MiB an array
  TestApp t(RealEngine);
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Home Page"; }));
  b.brwWebBrowser->Navigate(server.url("/grow"));
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Page stopped"; }, 30000));
  ExpectStoppedPageLoadsAgain(b, server, "/grow", "This page used too much memory");
}

TEST_F(EngineFixture, ScriptAddressesNeverRunAndNeverLeaveTheControlBusy) {
  Enter("javascript:document.title='ran'");
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }, 3000)) << "the busy timer stops by itself";
  EXPECT_FALSE(b->brwWebBrowser->Busy());
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Home Page");
  ASSERT_TRUE(test::EngineCaughtUp(View()));
  EXPECT_EQ(b->brwWebBrowser->LocationName(), "Home Page") << "the script did not run";
}

TEST_F(EngineFixture, AFrameOfAnotherSiteCannotOpenAScriptAsTheTopPage) {
  // The top page on 127.0.0.1 holds a frame from "localhost" (another site)
  // whose new-window link is a script that would rename the top page.
  LocalServer other;
  other.route("/frame", {200, "<a id=l target=_blank href=\"javascript:top.document.title='taken'\">x</a>"
                              "<script>document.getElementById('l').click()</script>"});
  server.route("/top", {200, LocalServer::Page("Top Page", "<iframe src=\"http://localhost:" +
                                                                   std::to_string(other.port()) + "/frame\"></iframe>")});
  LocalServer::Response web_link{200, "<a id=l target=_blank href=\"" + server.url("/b") +
                                          "\">x</a><script>document.getElementById('l').click()</script>"};
  // Let the pages' own script clicks open windows, as a user's click would.
  WebKitWebView* view = static_cast<WebKitControl&>(*b->brwWebBrowser).view();
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);
  Enter(server.url("/top"));
  ASSERT_TRUE(WaitForCaption("Top Page"));
  ASSERT_TRUE(PumpUntil([&] { return !other.requests.empty(); }));
  ASSERT_TRUE(test::EngineCaughtUp(view));
  EXPECT_EQ(b->brwWebBrowser->LocationName(), "Top Page");
  EXPECT_FALSE(b->brwWebBrowser->Busy());

  // A web address meant for a new window opens in this one.
  server.route("/opener", {200, LocalServer::Page("Opener", web_link.body)});
  Enter(server.url("/opener"));
  ASSERT_TRUE(WaitForCaption("Page B"));
}

TEST_F(EngineFixture, WindowOpenAfterAClickOpensHereAndOtherPopUpsStayBlocked) {
  // The page tries a pop-up as it loads, then opens another page when the
  // button that covers it is clicked.
  server.route("/popup", {200, LocalServer::Page("Pop-up")});
  server.route("/opener", {200, LocalServer::Page("Opener",
      "<button style=\"position:fixed;left:0;top:0;width:100%;height:100%\" onclick=\"window.open('" +
      server.url("/b") + "')\">open</button><script>window.open('" + server.url("/popup") + "')</script>")});
  Enter(server.url("/opener"));
  ASSERT_TRUE(WaitForCaption("Opener"));
  ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy(); }));

  // A click of the user's, as the toolkit delivers it to the page.
  ASSERT_TRUE(PumpUntil([&] { return gdk_window_is_viewable(PageWindow()); }));
  test::ClickAt(PageWindow(), 40, 40);
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(Address(), server.url("/b"));
  EXPECT_EQ(std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/popup")), 0)
      << "the pop-up without a click was blocked";
}

// Every NavigateComplete2 with the address and title the control reported then.
struct Completions {
  explicit Completions(WebControl& web) {
    connection = web.NavigateComplete2.connect([this, &web](const std::string&) {
      seen.push_back({web.LocationURL(), web.LocationName()});
    });
  }
  ~Completions() { connection.disconnect(); }
  std::vector<std::pair<std::string, std::string>> seen;
  sigc::connection connection;
};

TEST_F(EngineFixture, NavigationsWithinThePageMoveTheAddressBoxHistoryAndCaption) {
  server.route("/doc", {200, LocalServer::Page("The Document", "<p id=sec style=\"margin-top:3000px\">s</p>")});
  Enter(server.url("/doc"));
  ASSERT_TRUE(WaitForCaption("The Document"));
  const auto run = [&](const std::string& script) { RunInPage(ViewOf(*b), script); };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::string address;
  };
  const Step steps[] = {
      {"an in-page link", [&] { run("location.hash = 'sec'"); }, server.url("/doc#sec")},
      {"pushState", [&] { run("history.pushState({}, '', '/pushed')"); }, server.url("/pushed")},
      {"replaceState", [&] { run("history.replaceState({}, '', '/replaced')"); }, server.url("/replaced")},
      {"Back within the page", [&] { b->tbToolBar_ButtonClick("Back"); }, server.url("/doc#sec")},
      {"Forward within the page", [&] { b->tbToolBar_ButtonClick("Forward"); }, server.url("/replaced")},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Completions done(*b->brwWebBrowser);
    step.act();
    ASSERT_TRUE(PumpUntil([&] { return Address() == step.address; }, 5000)) << Address();
    ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy() && !b->timTimer.Enabled; }));
    EXPECT_EQ(done.seen, (std::vector<std::pair<std::string, std::string>>{{step.address, "The Document"}}));
    EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "The Document");
    Glib::ustring newest;
    b->cboAddress.get_model()->children().begin()->get_value(0, newest);
    EXPECT_EQ(newest.raw(), step.address);
  }
  // A page of its own afterwards completes once, as before.
  Completions done(*b->brwWebBrowser);
  Enter(server.url("/a"));
  ASSERT_TRUE(WaitForCaption("Page A"));
  ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy(); }));
  EXPECT_EQ(done.seen, (std::vector<std::pair<std::string, std::string>>{{server.url("/a"), "Page A"}}));
}

TEST_F(EngineFixture, EveryCompletedNavigationCarriesItsTitle) {
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    LocalServer::Response moved{302, ""};
    moved.location = "/late" + n;
    server.route("/go" + n, moved);
    server.route("/late" + n, {200, LocalServer::Page("Late Title " + n)});
  }
  // The window's thread is held up right after each load ends, as on a busy
  // machine, so the title waits in line behind any timer of the control.
  WebKitWebView* view = static_cast<WebKitControl&>(*b->brwWebBrowser).view();
  const gulong hold = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) g_usleep(150 * 1000);
  }), nullptr);
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE("page " + n);
    Completions done(*b->brwWebBrowser);
    Enter(server.url("/go" + n));
    ASSERT_TRUE(PumpUntil([&] { return !done.seen.empty() && !b->brwWebBrowser->Busy(); }));
    ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }));
    EXPECT_EQ(done.seen, (std::vector<std::pair<std::string, std::string>>{{server.url("/late" + n), "Late Title " + n}}));
    EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Late Title " + n);
  }
  g_signal_handler_disconnect(view, hold);
}

// Holds back the engine's answers to what the window's thread asks while
// Hold() is on: their callbacks wait in a main context of their own until
// Deliver(). A web process answers in the order it was asked, so an old
// page's answer comes before the next page of that process commits; it can
// come after it once the next page has a process of its own (a process swap
// between sites). Holding the answer stands for that; the answer itself is
// the engine's.
struct HeldAnswers {
  HeldAnswers() : context(g_main_context_new()) {}
  ~HeldAnswers() {
    Deliver();
    g_main_context_unref(context);
  }
  void Hold() { g_main_context_push_thread_default(context); }
  void Stop() { g_main_context_pop_thread_default(context); }
  bool Arrived() { return g_main_context_pending(context); }
  void Deliver() {
    while (g_main_context_iteration(context, FALSE)) {
    }
  }
  GMainContext* context;
};

TEST_F(EngineFixture, ATitleAnswerThatArrivesAfterTheNextPageCommittedIsNotTakenForIt) {
  // A page without a title: when it ends, the control asks the engine for
  // its title.
  server.route("/untitled", {200, "<!DOCTYPE html><p>no title</p>"});
  // The next page commits, but its title waits behind a script that never
  // comes until the server lets it fail.
  server.route("/titled", {200, "<!DOCTYPE html><html><head><script src=\"/slow.js\"></script>"
                                "<title>Page B</title></head><body>B</body></html>"});
  LocalServer::Response slow{200, "// the rest never comes", "text/javascript"};
  slow.send_only = 1;
  server.route("/slow.js", slow);

  // The question asked at the end of the untitled page is answered late:
  // answers are held from an emission hook, which runs before every handler
  // of the signal, to a handler connected after the control's.
  HeldAnswers held;
  struct Hook {
    WebKitWebView* view;
    HeldAnswers* held;
    std::string uri;
    bool holding = false;
    bool done = false;
  } hook{View(), &held, server.url("/untitled")};
  const guint load_changed = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  const gulong before = g_signal_add_emission_hook(
      load_changed, 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* h = static_cast<Hook*>(data);
        if (!h->done && g_value_get_object(&values[0]) == h->view &&
            g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED && h->uri == webkit_web_view_get_uri(h->view)) {
          h->held->Hold();
          h->holding = true;
        }
        return TRUE;
      },
      &hook, nullptr);
  const gulong after = g_signal_connect(View(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gpointer data) {
    auto* h = static_cast<Hook*>(data);
    if (!h->holding) return;
    h->held->Stop();
    h->holding = false;
    h->done = true;
  }), &hook);
  Enter(server.url("/untitled"));
  const bool asked = PumpUntil([&] { return hook.done; });
  g_signal_remove_emission_hook(load_changed, before);
  g_signal_handler_disconnect(View(), after);
  ASSERT_TRUE(asked);
  // The engine has answered; the control has not heard it yet.
  ASSERT_TRUE(PumpUntil([&] { return held.Arrived(); }));

  Enter(server.url("/titled"));
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/slow.js")) == 1;
  }));
  // Answered after the engine's news of the commit, which the control has
  // then had: the new page is committed and still being read.
  ASSERT_EQ(PageAnswer(View(), "location.pathname + ' ' + document.readyState"), "/titled loading");
  Completions done(*b->brwWebBrowser);
  held.Deliver();
  EXPECT_TRUE(done.seen.empty()) << "the untitled page's answer completed the next page";

  server.CutOff();  // the script fails and the parser reaches the title
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(done.seen, (std::vector<std::pair<std::string, std::string>>{{server.url("/titled"), "Page B"}}));
}

// A link that covers the whole page, so that any point of the view is on it.
std::string WholePageLink(const std::string& address) {
  return "<a href=\"" + address + "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\">link</a>";
}

TEST_F(EngineFixture, TheStatusLineNamesTheLinkUnderThePointerAndEmptiesWhenTheNextPageCommits) {
  server.route("/link", {200, LocalServer::Page("Link", WholePageLink(server.url("/b")))});
  Enter(server.url("/link"));
  ASSERT_TRUE(WaitForCaption("Link"));
  ASSERT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy() && gdk_window_is_viewable(PageWindow()); }));

  // The engine names the link once it has laid the page out under the pointer.
  ASSERT_TRUE(PumpUntil([&] {
    test::SendPointer(PageWindow(), GDK_MOTION_NOTIFY, 40, 40);
    return b->lbBrowserCaption.get_text() == server.url("/b");
  }));
  test::ClickAt(PageWindow(), 40, 40);
  ASSERT_TRUE(WaitForCaption("Page B"));
  EXPECT_EQ(b->lbBrowserCaption.get_text(), "") << "the link was on the page that went";
}

// The desktop's default program for mailto: addresses as GIO finds it now;
// "" for none. GIO reads the desktop's folders once and follows their
// changes from the main loop.
std::string MailProgram() {
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("mailto");
  const char* id = handler ? g_app_info_get_id(handler) : nullptr;
  std::string name = id ? id : "";
  if (handler) g_object_unref(handler);
  return name;
}

// A stand-in mail program that writes down the address it is given, made
// the default for mailto: addresses in the tests' own desktop folders (the
// test programs' data and configuration folders) while it lives.
class StandInMailProgram {
 public:
  static constexpr const char* kId = "tarnwick-test-mail.desktop";

  StandInMailProgram()
      : entry_(std::string(g_get_user_data_dir()) + "/applications/" + kId),
        defaults_(std::string(g_get_user_config_dir()) + "/mimeapps.list") {
    const std::string got = dir_.file(kGiven);
    dir_.write("mail", "#!/bin/sh\nprintf '%s' \"$1\" > '" + got + ".part' && mv '" + got + ".part' '" + got + "'\n");
    std::filesystem::permissions(dir_.file("mail"), std::filesystem::perms::owner_all);
    std::filesystem::create_directories(std::filesystem::path(entry_).parent_path());
    g_file_set_contents(entry_.c_str(),
                        ("[Desktop Entry]\nType=Application\nName=Stand-in mail\nExec=" + dir_.file("mail") +
                         " %u\nMimeType=x-scheme-handler/mailto;\n").c_str(), -1, nullptr);
    g_file_set_contents(defaults_.c_str(),
                        (std::string("[Default Applications]\nx-scheme-handler/mailto=") + kId + "\n").c_str(), -1,
                        nullptr);
  }
  ~StandInMailProgram() {
    std::filesystem::remove(entry_);
    std::filesystem::remove(defaults_);
    PumpUntil([] { return MailProgram() != kId; });
  }
  StandInMailProgram(const StandInMailProgram&) = delete;
  StandInMailProgram& operator=(const StandInMailProgram&) = delete;

  bool started() const { return dir_.exists(kGiven); }
  // The address it was given.
  std::string given() const { return dir_.read(kGiven); }

 private:
  static constexpr const char* kGiven = "address-given";
  test::TempAppDir dir_{false, "tarnwick-mail-"};
  std::string entry_, defaults_;
};

TEST(MailE2E, AClickedMailLinkGoesToTheMailProgramAndThePageStays) {
  StandInMailProgram mailer;
  ASSERT_TRUE(PumpUntil([] { return MailProgram() == StandInMailProgram::kId; })) << MailProgram();

  const std::string mail = "mailto:someone@example.com?subject=Tarnwick";
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Mail Link", WholePageLink(mail))});
  TestApp t([&t] { return std::make_unique<WebKitControl>(&t.boxes); });
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  GdkWindow* page = gtk_widget_get_window(GTK_WIDGET(static_cast<WebKitControl&>(*b.brwWebBrowser).view()));
  ASSERT_TRUE(PumpUntil([&] {
    return b.get_title() == std::string(CaptionBanner) + "Mail Link" && !b.brwWebBrowser->Busy() &&
           gdk_window_is_viewable(page);
  }));

  test::ClickAt(page, 40, 40);
  ASSERT_TRUE(PumpUntil([&] { return mailer.started(); }, 10000)) << "the mail program was started";
  EXPECT_EQ(mailer.given(), mail);
  EXPECT_TRUE(t.boxes.asked.empty());
  EXPECT_EQ(b.brwWebBrowser->LocationURL(), server.url("/")) << "the page stays";
  EXPECT_EQ(b.get_title(), std::string(CaptionBanner) + "Mail Link");
  EXPECT_FALSE(b.brwWebBrowser->Busy());
}

TEST(AddressBoxE2E, TextTypedWhileAPageLoadsIsNeitherReplacedNorMixedWithItsAddress) {
  LocalServer server;
  LocalServer::Response home{200, LocalServer::Page("Home Page")};
  home.delay_ms = 700;
  server.route("/home", home);
  server.route("/dl", {200, LocalServer::Page("Downloads")});
  TestApp t(RealEngine);
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/home")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  Gtk::Entry& box = *b.cboAddress.get_entry();

  // The user types while the home page is on its way.
  ASSERT_TRUE(PumpUntil([&] { return !server.requests.empty(); }));
  box.grab_focus();
  const std::string typed = "127.0.0.1:" + std::to_string(server.port()) + "/dl";
  for (char c : typed) test::SendKey(GTK_WIDGET(b.gobj()), gdk_unicode_to_keyval(c));
  ASSERT_EQ(box.get_text(), typed);
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Home Page"; }));
  EXPECT_EQ(box.get_text(), typed);

  test::SendKey(GTK_WIDGET(b.gobj()), GDK_KEY_Return);
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Downloads"; }));
  EXPECT_EQ(box.get_text(), server.url("/dl"));
  EXPECT_EQ(server.requests.back(), "GET " + server.url("/dl"));
}

TEST(MailE2E, AMailAddressOpensNoPageAndAMissingMailProgramIsReported) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Home Page")});
  // The tests' own desktop folders name no mail program; the machine's may.
  if (!MailProgram().empty()) GTEST_SKIP() << "this machine has a mail program: " << MailProgram();
  TestApp t([&t] { return std::make_unique<WebKitControl>(&t.boxes); });
  t.dir.write("HomePage/HomePage.ini", HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  // The caption follows the title, which may come before the load has ended.
  ASSERT_TRUE(PumpUntil([&] {
    return b.get_title() == std::string(CaptionBanner) + "Home Page" && !b.brwWebBrowser->Busy();
  }));

  b.brwWebBrowser->Navigate("mailto:someone@example.com?subject=Tarnwick");
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 5000));
  EXPECT_NE(t.boxes.asked[0].text.find("mailto:someone@example.com?subject=Tarnwick"), std::string::npos);
  EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
  EXPECT_EQ(b.brwWebBrowser->LocationURL(), server.url("/")) << "the page stays";
  EXPECT_FALSE(b.brwWebBrowser->Busy());
}

TEST(ProgramE2E, TheRealProgramOpensTheHomePageAtStartUp) {
  LocalServer server;
  server.route("/start", {200, LocalServer::Page("Start Here", "<h1>Start</h1>")});
  test::TempAppDir dir;
  dir.write("HomePage/HomePage.ini", HomeIni(server.url("/start")));

  // The program says on its standard error when its first page has loaded.
  const char* argv[] = {TARNWICK_EXE, nullptr};
  char** env = g_environ_setenv(g_get_environ(), "TARNWICK_STARTUP_TRACE", "1", TRUE);
  GPid pid = 0;
  int stages = -1;
  GError* error = nullptr;
  const bool spawned = g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD,
                                                nullptr, nullptr, &pid, nullptr, nullptr, &stages, &error);
  g_strfreev(env);
  ASSERT_TRUE(spawned) << (error ? error->message : "");
  g_unix_set_fd_nonblocking(stages, TRUE, nullptr);
  bool exited = false;
  g_child_watch_add(pid, [](GPid, gint, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
  std::string said;
  const auto loaded = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(stages, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    return said.find("tarnwick-stage finished") != std::string::npos;
  };

  EXPECT_TRUE(PumpUntil([&] {
    return std::find(server.requests.begin(), server.requests.end(), "GET " + server.url("/start")) !=
           server.requests.end();
  }, 20000));
  EXPECT_TRUE(PumpUntil([&] { return loaded() || exited; }, 20000)) << said;
  EXPECT_FALSE(exited) << "the program keeps running";
  // Asked for before the window was built, the page is not asked for again
  // when the window opens its first page.
  EXPECT_EQ(std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/start")), 1);
  kill(pid, SIGTERM);
  PumpUntil([&] { return exited; }, 5000);
  close(stages);
  g_spawn_close_pid(pid);
}

}  // namespace
}  // namespace tarnwick
