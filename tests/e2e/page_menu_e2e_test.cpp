// The Page menu on the real engine: find and zoom.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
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
  // Paragraphs a screen apart: the engine scrolls the match it is at into
  // view, and the paragraph in view tells which one that is.
  const std::string gap = "<div style=\"height:3000px\"></div>";
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Words", "<p id=\"a\">wombat word, a Word</p>" + gap +
                                                     "<p id=\"b\">WORDS</p>" + gap + "<p id=\"c\">swords, wok</p>")});
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Words"; }, 15000));
  WebKitWebView* view = static_cast<WebKitControl&>(*b.brwWebBrowser).view();
  const auto at = [&] {
    return test::PageAnswer(view, "['a','b','c'].find(id => { const r = document.getElementById(id)"
                                  ".getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; }) || ''");
  };
  const auto shows = [&](const std::string& paragraph, const std::string& result) {
    return PumpUntil([&] { return at() == paragraph && b.findBar.Result() == result; }, 10000);
  };

  // The caret was left in the last paragraph (as a click leaves it); the
  // find starts from the top all the same. Each letter is typed and Enter
  // pressed before the engine answers any.
  test::PageAnswer(view, "getSelection().collapse(document.getElementById('c').firstChild, 0); 0");
  b.mnuFind_Click();
  for (const char* text : {"w", "wo", "wor", "word"}) b.findBar.entry().set_text(text);
  b.mnuFindNext_Click();
  b.mnuFindNext_Click();
  EXPECT_TRUE(shows("b", "3 of 4")) << at() << " " << b.findBar.Result();

  // Closed and opened again, the find starts over from the first match.
  b.findBar.Close();
  b.mnuFind_Click();
  EXPECT_TRUE(shows("a", "1 of 4")) << at() << " " << b.findBar.Result();

  for (const char* text : {"wo", "wok", "woke"}) b.findBar.entry().set_text(text);
  EXPECT_TRUE(PumpUntil([&] { return b.findBar.Result() == "Not found"; }, 10000)) << b.findBar.Result();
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
