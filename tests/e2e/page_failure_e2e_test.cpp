// Pages that fail on the way: a proxy that refuses the tunnel, and a busy
// page left for another.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"
#include "support/raw_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::RawServer;
using test::TestApp;

// The context is shared by the controls, so a proxy set through this manager outlasts the test
// that set it. That is why the test puts the default mode back at its end.
WebKitWebsiteDataManager* Manager() { return webkit_web_context_get_website_data_manager(WebKitControl::Context()); }

// The parameter is the rest of the proxy's status line, code and reason together, such as "403
// Forbidden".
struct ProxyRefusal : ::testing::TestWithParam<const char*> {};

TEST_P(ProxyRefusal, IsAPageThatCouldNotBeOpenedNotAFailedDownload) {
  LocalServer home;
  home.route("/", {200, LocalServer::Page("Home")});
  RawServer proxy;
  proxy.reply.bytes = std::string("HTTP/1.1 ") + GetParam() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(home.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Home"; }, 15000));
  // The proxy is set only after the home page has come straight from its server, so the refusal
  // meets just the next load.
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.url("").c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(Manager(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);

  // The address must be `https`: for that the engine first asks the proxy for a tunnel, and it is
  // this request that is refused. The proxy gets the host by name, so the name need not resolve.
  b.brwWebBrowser->Navigate("https://refused.example/page");
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Page not available"; }, 15000))
      << b.get_title() << " / " << b.lbBrowserCaption.get_text();
  const std::string text = test::PageAnswer(static_cast<WebKitControl&>(*b.brwWebBrowser).view(), "document.body.innerText");
  EXPECT_NE(text.find("https://refused.example/page"), std::string::npos) << text;
  EXPECT_NE(text.find(GetParam()), std::string::npos) << text;
  // The condition is never true, so this just runs the main loop for 300 ms and gives a late
  // message box time to show up.
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(t.boxes.asked.empty()) << t.boxes.asked.front().text;
  EXPECT_EQ(b.lbBrowserCaption.get_text().find("Could not save"), std::string::npos);
  webkit_website_data_manager_set_network_proxy_settings(Manager(), WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
}

// GoogleTest allows no spaces in test names, so only the code is used: "403 Forbidden" becomes
// "403".
INSTANTIATE_TEST_SUITE_P(Answers, ProxyRefusal, ::testing::Values("403 Forbidden", "501 Not Implemented"),
                         [](const auto& answer) { return std::string(answer.param).substr(0, 3); });

// A page whose script never returns: its process takes nothing more.
struct BusyPage : ::testing::Test {
  // The script asks for `/running` synchronously right before its endless loop. Once the server
  // has seen that request, the script is known to be running and the load can no longer end.
  void SetUp() override {
    server.route("/hang", {200, "<html><head><title>Hang</title></head><body><script>"
                                "const x = new XMLHttpRequest(); x.open('GET', '/running', false); x.send();"
                                "while (true) {}</script>"});
    server.route("/running", {200, "", "text/plain"});
    server.route("/next", {200, LocalServer::Page("Next Page")});
    t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/hang")));
    b = &t.app.windows.get<frmBrowser>();
    ASSERT_TRUE(PumpUntil([&] {
      return std::count(server.requests.begin(), server.requests.end(), "GET " + server.url("/running")) == 1;
    }, 15000));
  }
  bool Shows(const std::string& title) { return b->get_title() == std::string(CaptionBanner) + title; }
  LocalServer server;
  // Declared after `server`, so it is destroyed first and the windows close while the server still
  // stands.
  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
  frmBrowser* b = nullptr;
};

TEST_F(BusyPage, AnotherAddressEndsItsProcessAndOpensAsSoonAsTheGraceIsOver) {
  ASSERT_TRUE(b->brwWebBrowser->Busy());
  b->brwWebBrowser->Navigate(server.url("/next"));
  // The busy process is given `kStopGraceMs` to yield before it is ended, so the wait allows for
  // that and ten seconds more for the new page.
  ASSERT_TRUE(PumpUntil([&] { return Shows("Next Page"); }, WebKitControl::kStopGraceMs + 10000)) << b->get_title();
  EXPECT_EQ(b->brwWebBrowser->LocationURL(), server.url("/next"));
  EXPECT_TRUE(PumpUntil([&] { return !b->brwWebBrowser->Busy(); }, 10000)) << "the new page loads to its end";
}

TEST_F(BusyPage, AnAddressSoonAfterStopIsNotHeldEither) {
  // Stop comes first here, so the new address arrives while the stopped page is still within its
  // grace.
  b->tbToolBar_ButtonClick("Stop");
  b->brwWebBrowser->Navigate(server.url("/next"));
  ASSERT_TRUE(PumpUntil([&] { return Shows("Next Page"); }, WebKitControl::kStopGraceMs + 10000)) << b->get_title();
  // The new page stays: no "Page stopped" comes after it.
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(Shows("Next Page")) << b->get_title();
}

TEST(IdlePage, ALoadWithinThePageEndsNothing) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Long", "<p id=\"end\">end</p>")});
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Long"; }, 15000));
  bool ended = false;
  // The unary plus turns the lambda into a plain function pointer, which `G_CALLBACK` needs.
  g_signal_connect(static_cast<WebKitControl&>(*b.brwWebBrowser).view(), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer flag) {
                     *static_cast<bool*>(flag) = true;
                   }), &ended);
  b.brwWebBrowser->Navigate(server.url("/#end"));
  // Waits one second beyond the grace, the time by which a page wrongly taken for busy would have
  // lost its process. A termination ends the wait early.
  PumpUntil([&] { return ended; }, WebKitControl::kStopGraceMs + 1000);
  EXPECT_FALSE(ended);
  EXPECT_EQ(b.get_title(), std::string(CaptionBanner) + "Long");
  // `ended` is declared after `t` and so goes first; a signal sent while the window closes would
  // otherwise write to it.
  g_signal_handlers_disconnect_by_data(static_cast<WebKitControl&>(*b.brwWebBrowser).view(), &ended);
}

}  // namespace
}  // namespace tarnwick
