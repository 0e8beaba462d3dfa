// Favorites through the real engine: add the page shown, go elsewhere, open
// the favorite again from the panel.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarnwick::test {
namespace {

// The window is driven through its own handlers while a local server records each request, so the
// test can tell a page that was really loaded from one that merely appears in the address box. It
// visits a page, adds it, leaves it and opens it again from the list. Every step waits for the
// load before it, because adding takes the page currently shown.
TEST(FavoritesThroughEngine, AnAddedPageOpensAgainFromThePanel) {
  LocalServer server;
  const auto page = [](const std::string& title) {
    LocalServer::Response r;
    r.body = LocalServer::Page(title, title);
    return r;
  };
  server.route("/home", page("Home"));
  server.route("/kept,page", page("Kept page"));
  server.route("/elsewhere", page("Elsewhere"));
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/home")));
  frmBrowser& w = t.app.windows.get<frmBrowser>();
  WebControl& web = *w.brwWebBrowser;
  const auto shown = [&](const std::string& url) {
    return PumpUntil([&] {
      // The caption names the page once the title, which often comes last, is in.
      return web.LocationURL() == url && !web.Busy() && w.cboAddress.get_entry()->get_text() == url &&
             w.get_title() == CaptionBanner + web.LocationName() && !web.LocationName().empty();
    });
  };
  // Typing an address and pressing Enter, key code 13, is imitated by filling the box and calling
  // its key handler.
  const auto go = [&](const std::string& url) {
    w.cboAddress.get_entry()->set_text(url);
    int16_t enter = 13;
    w.cboAddress_KeyPress(enter);
  };
  const auto requests_for = [&](const std::string& url) {
    return std::count(server.requests.begin(), server.requests.end(), "GET " + url);
  };
  // The comma in the path checks that an address holding one is stored whole, inside quotes, and
  // read back as a single entry.
  const std::string kept = server.url("/kept,page");
  ASSERT_TRUE(shown(server.url("/home"))) << web.LocationURL();

  go(kept);
  ASSERT_TRUE(shown(kept)) << web.LocationURL();
  // The answer is queued before the click because adding asks a question.
  t.boxes.Answer(MsgAnswer::Yes);
  w.mnuAddToFavorites_Click();
  EXPECT_EQ(t.dir.read("Favorites/Favorites.ini"), "\"" + kept + "\"\r\n");

  // Without leaving the page first, the later check that it is shown would pass even if the
  // favorite opened nothing.
  go(server.url("/elsewhere"));
  ASSERT_TRUE(shown(server.url("/elsewhere"))) << web.LocationURL();

  w.mnuViewFavorites_Click();
  ASSERT_TRUE(w.FrameFavorites.get_visible());
  ASSERT_EQ(w.FrameFavorites.List1.ListCount(), 1);
  // The row is selected first, as a real double click would do; the handler is called without a
  // row.
  w.FrameFavorites.List1.SetListIndex(0);
  w.List1_DblClick();
  EXPECT_FALSE(w.FrameFavorites.get_visible());
  EXPECT_TRUE(shown(kept)) << web.LocationURL();
  // One request comes from typing the address and one from the favorite, so the count is 2 only if
  // the second opening reached the server.
  EXPECT_EQ(requests_for(kept), 2) << ::testing::PrintToString(server.requests);
  EXPECT_EQ(web.LocationName(), "Kept page");
  EXPECT_EQ(t.boxes.asked.size(), 1u) << "only the question of the add";
}

}  // namespace
}  // namespace tarnwick::test
