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

  // The page loaded again holds no search: the next step starts over from
  // the top and counts anew.
  b.findBar.entry().set_text("word");
  EXPECT_TRUE(result("1 of 4")) << b.findBar.Result();
  b.brwWebBrowser->Refresh();
  WebKitWebView* view = static_cast<WebKitControl&>(*b.brwWebBrowser).view();
  ASSERT_TRUE(test::EngineCaughtUp(view));
  b.mnuFindNext_Click();
  b.mnuFindNext_Click();
  EXPECT_TRUE(result("2 of 4")) << b.findBar.Result();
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

  // F3 and Shift+F3 pressed faster than the engine answers: the engine
  // steps as many times as the keys were pressed, each way.
  for (int i = 0; i < 3; ++i) b.mnuFindNext_Click();
  EXPECT_TRUE(shows("c", "4 of 4")) << at() << " " << b.findBar.Result();
  for (int i = 0; i < 2; ++i) b.mnuFindPrevious_Click();
  EXPECT_TRUE(shows("a", "2 of 4")) << at() << " " << b.findBar.Result();

  for (const char* text : {"wo", "wok", "woke"}) b.findBar.entry().set_text(text);
  EXPECT_TRUE(PumpUntil([&] { return b.findBar.Result() == "Not found"; }, 10000)) << b.findBar.Result();
}

// Opens a page of the local server in a main window on the real engine and
// waits for it; the window, ready for a find.
struct FindPage {
  explicit FindPage(const std::string& body) {
    server.route("/", {200, LocalServer::Page("Words", body)});
    t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
    b = &t.app.windows.get<frmBrowser>();
    loaded = PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + "Words"; }, 15000);
    view = static_cast<WebKitControl&>(*b->brwWebBrowser).view();
    b->mnuFind_Click();
  }
  bool Shows(const std::string& wanted) {
    return PumpUntil([&] { return b->findBar.Result() == wanted; }, 10000);
  }
  LocalServer server;
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  frmBrowser* b = nullptr;
  WebKitWebView* view = nullptr;
  bool loaded = false;
};

TEST(FindOnEngine, FindsTheTextThePageShows) {
  FindPage p("<p>An \u00e9cole, the \u00c9COLE and a school.</p>"
             "<p>two\n   words across a line break, two words</p>"
             "<p style=\"display:none\">hidden ecole hidden</p><p style=\"visibility:hidden\">veiled</p>"
             "<script>var inScript = 'school';</script><style>/* school */</style>"
             "<p>brackets [a+b] (c*d) $1.50 a\\b</p><p>wom<b>bat</b> and a wombat</p>"
             "<iframe srcdoc=\"<p>framed school</p>\"></iframe>");
  ASSERT_TRUE(p.loaded);
  ASSERT_TRUE(PumpUntil([&] { return test::PageAnswer(p.view, "frames.length && frames[0].document.body ? "
                                                              "frames[0].document.body.textContent : ''") != ""; },
                        10000));
  struct Case { const char* text; const char* result; };
  const Case cases[] = {
      {"\u00c9cole", "1 of 2"},   // case folded beyond ASCII; the hidden one not counted
      {"two words", "1 of 2"},    // a space matches the line break and spaces of the source
      {"school", "1 of 2"},       // not in the script or the style; in the frame
      {"veiled", "Not found"},
      {"[a+b] (c*d) $1.50 a\\b", "1 of 1"},  // the signs of patterns are plain text
      {"ecole hidden", "Not found"},
      {"wombat", "1 of 1"},  // the one split across two texts is passed, the next one found
  };
  for (const Case& c : cases) {
    p.b->findBar.entry().set_text(c.text);
    EXPECT_TRUE(p.Shows(c.result)) << c.text << ": " << p.b->findBar.Result();
  }
}

TEST(FindOnEngine, APageThatChangesWhileALongSearchWalksIsSearchedAsItIsNow) {
  // A long page, the word once at its end, and a paragraph near the end
  // that the page's own timer shortens each time it gets a turn: the walk
  // pauses every few milliseconds, and the text ahead of it is then shorter
  // than it was when the search began.
  std::string body = "<p id=\"shrinking\" style=\"display:none\">" + std::string(200000, 'x') + "</p>";
  std::string rows;
  for (int i = 0; i < 100000; ++i) rows += "<p>Row " + std::to_string(i) + " of a long page of plain words.</p>";
  const size_t cut = rows.find("<p>Row 90000 ");
  body = rows.substr(0, cut) + body + rows.substr(cut) + "<p>The last word: aardvark.</p>";
  body += "<script>const t = document.getElementById('shrinking').firstChild;"
          "setInterval(() => { t.data = t.data.slice(0, Math.max(0, t.data.length - 5000)); }, 0);</script>";
  FindPage p(body);
  ASSERT_TRUE(p.loaded);
  p.b->findBar.entry().set_text("aardvark");
  EXPECT_TRUE(p.Shows("1 of 1")) << p.b->findBar.Result();
  EXPECT_EQ(test::PageAnswer(p.view, "getSelection().toString()"), "aardvark");
}

TEST(FindOnEngine, CountsUpToTheCapHighlightsWhatItCountedAndStepsBeyond) {
  const unsigned matches = kPageFindCountCap + 150;
  std::string body;
  for (unsigned i = 0; i < matches; ++i) body += "<p>row " + std::to_string(i) + "</p>";
  FindPage p(body);
  ASSERT_TRUE(p.loaded);
  const auto highlighted = [&] {
    return test::PageAnswer(p.view, "String(CSS.highlights.has('tarnwick-find') ? "
                                    "CSS.highlights.get('tarnwick-find').size : -1)");
  };
  const std::string cap = std::to_string(kPageFindCountCap);
  p.b->findBar.entry().set_text("row");
  EXPECT_TRUE(p.Shows("1 of " + cap + "+")) << p.b->findBar.Result();
  EXPECT_EQ(highlighted(), cap);
  EXPECT_EQ(test::PageAnswer(p.view, "getSelection().toString()"), "row");
  p.b->mnuFindNext_Click();
  EXPECT_TRUE(p.Shows("2 of " + cap + "+")) << p.b->findBar.Result();
  // Back from the first goes round to the last: the whole page is counted.
  p.b->mnuFindPrevious_Click();
  p.b->mnuFindPrevious_Click();
  const std::string all = std::to_string(matches);
  EXPECT_TRUE(p.Shows(all + " of " + all)) << p.b->findBar.Result();
  EXPECT_EQ(test::PageAnswer(p.view, "getSelection().anchorNode.parentNode.textContent"),
            "row " + std::to_string(matches - 1));
  p.b->mnuFindNext_Click();
  EXPECT_TRUE(p.Shows("1 of " + all)) << p.b->findBar.Result();

  p.b->findBar.Close();
  EXPECT_TRUE(PumpUntil([&] { return highlighted() == "0"; }, 10000)) << "closing takes the highlights away";
}

TEST(FindOnEngine, TypingAPhraseOnALongPageShowsOnlyTheAnswersForTheWholePhrase) {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "<p>Paragraph " + std::to_string(i) + " of a long page of plain words.</p>";
  body += "<p>The end holds one rare phrase.</p>";
  FindPage p(body);
  ASSERT_TRUE(p.loaded);
  // Every text typed on the way is on the page, so no answer may say
  // "Not found". Some keys come before the engine answered the one before,
  // some after: answers for shorter texts arrive while the phrase is typed.
  std::vector<std::string> shown;
  const sigc::connection watch = p.b->brwWebBrowser->FindResult.connect(
      [&](const PageFindResult&) { shown.push_back(p.b->findBar.Result()); });
  const std::string phrase = "one rare phrase";
  for (size_t n = 1; n <= phrase.size(); ++n) {
    p.b->findBar.entry().set_text(phrase.substr(0, n));
    if (n % 3 == 0) {
      ASSERT_TRUE(test::EngineCaughtUp(p.view));
    }
  }
  EXPECT_TRUE(p.Shows("1 of 1")) << p.b->findBar.Result();
  ASSERT_TRUE(test::EngineCaughtUp(p.view));
  EXPECT_EQ(p.b->findBar.Result(), "1 of 1");
  EXPECT_EQ(test::PageAnswer(p.view, "getSelection().toString()"), phrase);
  for (const std::string& s : shown) EXPECT_NE(s, "Not found") << "an answer for another text was shown";
  EXPECT_FALSE(shown.empty());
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
