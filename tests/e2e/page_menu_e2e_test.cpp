// The Page menu on the real engine: find and zoom.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestApp;

TEST(FindOnEngine, CountsTheMatchesOfAWordStepsRoundAndSaysWhenThereIsNone) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Words", "<p>One word, a Word</p><p>and WORDS.</p><p>swords</p>")});
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Words"; }, 15000));

  const auto result = [&](const std::string& wanted) {
    return PumpUntil([&] { return b.findBar.Result() == wanted; }, 10000);
  };
  b.mnuFind_Click();
  b.findBar.entry().set_text("word");
  EXPECT_TRUE(result("1 of 4")) << b.findBar.Result();
  b.mnuFindNext_Click();
  EXPECT_TRUE(result("2 of 4")) << b.findBar.Result();
  b.mnuFindPrevious_Click();
  b.mnuFindPrevious_Click();
  EXPECT_TRUE(result("4 of 4")) << b.findBar.Result();
  b.findBar.entry().set_text("wordless");
  EXPECT_TRUE(result("Not found")) << b.findBar.Result();
}

TEST(FindOnEngine, TypingFasterThanTheEngineAnswersShowsTheLastTextAndTheMatchTheEngineIsAt) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Words", "<p id=\"a\">wombat word, a Word</p><p id=\"b\">WORDS</p>"
                                                     "<p id=\"c\">swords, wok</p>")});
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Words"; }, 15000));
  WebKitWebView* view = static_cast<WebKitControl&>(*b.brwWebBrowser).view();
  // The paragraph holding the match the engine selected.
  const auto at = [&] {
    return test::PageAnswer(view, "(function(){const s=getSelection();"
                                  "return s.rangeCount?s.anchorNode.parentNode.id:''})()");
  };

  // Each letter is typed and Enter pressed before the engine answers any.
  b.mnuFind_Click();
  for (const char* text : {"w", "wo", "wor", "word"}) b.findBar.entry().set_text(text);
  b.mnuFindNext_Click();
  b.mnuFindNext_Click();
  ASSERT_TRUE(PumpUntil([&] { return b.findBar.Result() == "3 of 4"; }, 10000)) << b.findBar.Result();
  EXPECT_EQ(at(), "b");
  // Back past the first goes round to the last; no late answer changes it.
  for (int i = 0; i < 3; ++i) b.mnuFindPrevious_Click();
  ASSERT_TRUE(PumpUntil([&] { return at() == "c"; }, 10000)) << at();
  EXPECT_EQ(b.findBar.Result(), "4 of 4");

  for (const char* text : {"wo", "wok", "woke"}) b.findBar.entry().set_text(text);
  ASSERT_TRUE(PumpUntil([&] { return b.findBar.Result() == "Not found"; }, 10000)) << b.findBar.Result();
  EXPECT_EQ(at(), "");
}

TEST(ZoomOnEngine, StepsTheEnginesLevelHoldsItAcrossNavigationsAndCtrl0ResetsIt) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("First", "<p>first</p>")});
  server.route("/next", {200, LocalServer::Page("Next", "<p>next</p>")});
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=" + server.url("/") + "\r\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "First"; }, 15000));
  WebKitWebView* view = static_cast<WebKitControl&>(*b.brwWebBrowser).view();

  b.mnuZoomIn_Click();
  b.mnuZoomIn_Click();
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view), 1.2);
  b.mnuZoomOut_Click();
  b.mnuZoomOut_Click();
  b.mnuZoomOut_Click();
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view), 0.9);
  b.brwWebBrowser->Navigate(server.url("/next"));
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Next"; }, 15000));
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view), 0.9) << "the level holds on the next page";
  b.mnuNormalSize_Click();
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view), 1.0);
}

}  // namespace
}  // namespace tarnwick
