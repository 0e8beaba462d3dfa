// Find in page on the real engine.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestApp;

// A search is typed into the find bar, and the menu handlers then step through its matches. The
// page holds "word" four times, in "word", "Word", "WORDS" and "swords", so 4 is reached only if
// case is ignored and parts of words count.
TEST(FindOnEngine, CountsTheMatchesOfAWordStepsRoundAndSaysWhenThereIsNone) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Words", "<p>One word, a Word</p><p>and WORDS.</p><p>swords</p>")});
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Words"; }, 15000));

  // Results arrive from the engine later, so each expected text is waited for instead of read at
  // once.
  const auto result = [&](const std::string& wanted) {
    return PumpUntil([&] { return b.findBar.Result() == wanted; }, 10000);
  };
  b.mnuFind_Click();
  b.findBar.entry().set_text("word");
  EXPECT_TRUE(result("1 of 4")) << b.findBar.Result();
  b.mnuFindNext_Click();
  EXPECT_TRUE(result("2 of 4")) << b.findBar.Result();
  // Two steps back from match 2 go to 1 and then round to 4.
  b.mnuFindPrevious_Click();
  b.mnuFindPrevious_Click();
  EXPECT_TRUE(result("4 of 4")) << b.findBar.Result();
  b.findBar.entry().set_text("wordless");
  EXPECT_TRUE(result("Not found")) << b.findBar.Result();
}

}  // namespace
}  // namespace tarnwick
