// Options > Block Ads and Trackers and Options > Allow Ads on This Site, on a
// fake web control: what each item stores, hands the control and shows.
#include "browser/frm_browser.h"
#include "support/gui.h"

#include <glib.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::TestApp;

struct BlockingMenu : ::testing::Test {
  frmBrowser& Open() {
    b = &t.app.windows.get<frmBrowser>();
    b->show();
    t.web->calls.clear();
    return *b;
  }
  int Reloads() const { return static_cast<int>(std::count(t.web->calls.begin(), t.web->calls.end(), "Refresh")); }

  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(BlockingMenu, EachSwitchIsStoredHandedToTheControlAndReloadsThePage) {
  frmBrowser& w = Open();
  EXPECT_TRUE(t.web->blocking);  // on by default
  t.web->url = "http://News.Example/story";

  w.mnuAllowAds.activate();
  EXPECT_EQ(t.web->allowed, (std::set<std::string>{"news.example"}));
  EXPECT_EQ(t.dir.read("Blocking/AllowedSites.txt"), "news.example\n");
  EXPECT_EQ(Reloads(), 1);
  EXPECT_TRUE(w.mnuAllowAds.get_active());

  w.mnuBlockAds.activate();
  EXPECT_FALSE(t.web->blocking);
  EXPECT_FALSE(w.mnuBlockAds.get_active());
  EXPECT_NE(t.dir.read("Blocking/Blocking.ini").find("Enabled=0"), std::string::npos);
  EXPECT_EQ(Reloads(), 2);

  w.mnuAllowAds.activate();  // allowed no longer
  EXPECT_TRUE(t.web->allowed.empty());
  EXPECT_EQ(t.dir.read("Blocking/AllowedSites.txt"), "");
  EXPECT_EQ(Reloads(), 3);
}

TEST_F(BlockingMenu, AStartReadsTheStoredChoicesAndAPageWithoutASiteAllowsNothing) {
  g_mkdir_with_parents(t.dir.file("Blocking").c_str(), 0700);
  t.dir.write("Blocking/Blocking.ini", "[Blocking]\r\nEnabled=0\r\n");
  t.dir.write("Blocking/AllowedSites.txt", "shop.example\n");
  frmBrowser& w = Open();
  EXPECT_FALSE(t.web->blocking);
  EXPECT_EQ(t.web->allowed, (std::set<std::string>{"shop.example"}));

  t.web->url = "about:blank";
  w.mnuAllowAds.activate();
  EXPECT_EQ(Reloads(), 0);
  EXPECT_FALSE(w.mnuAllowAds.get_sensitive());
  EXPECT_EQ(t.dir.read("Blocking/AllowedSites.txt"), "shop.example\n");
  t.web->url = "https://shop.example/cart";
  // The menu opens as a click opens it: its items show the page's site.
  w.menuBar.select_item(w.mnuOptions);
  w.mnuOptions.activate();
  ASSERT_TRUE(test::PumpUntil([&] { return w.mnuOptions.get_submenu()->get_mapped(); }));
  EXPECT_TRUE(w.mnuAllowAds.get_sensitive());
  EXPECT_TRUE(w.mnuAllowAds.get_active());
  EXPECT_FALSE(w.mnuBlockAds.get_active());
  w.menuBar.deactivate();
}

}  // namespace
}  // namespace tarnwick
