/*
 * Checks that the blocking switch and the list of allowed sites persist in one folder, so that a
 * settings object built later on that folder reads back what an earlier one stored. Also checks
 * how an address is reduced to the lowercase host name that the list is keyed by.
 */
#include "blocking/blocking_settings.h"
#include "platform/engine/address.h"

#include "support/temp_app_dir.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(BlockingSettings, KeepsBothSwitchesInTheApplicationFolder) {
  test::TempAppDir dir;
  const std::string folder = dir.file("Blocking");
  {
    BlockingSettings fresh(folder);
    EXPECT_TRUE(fresh.Enabled());  // on until the user says otherwise
    EXPECT_TRUE(fresh.AllowedSites().empty());
    EXPECT_TRUE(fresh.SetEnabled(false));
    EXPECT_TRUE(fresh.SetAllowed("news.example", true));
    EXPECT_TRUE(fresh.SetAllowed("shop.example", true));
    EXPECT_TRUE(fresh.SetAllowed("news.example", false));
    EXPECT_TRUE(fresh.SetAllowed("blog.example", true));
  }
  // news.example was added and taken out again, so it is gone; the other two stand in sorted
  // order, not in the order they were added.
  EXPECT_EQ(dir.read("Blocking/AllowedSites.txt"), "blog.example\nshop.example\n");
  BlockingSettings again(folder);
  EXPECT_FALSE(again.Enabled());
  EXPECT_TRUE(again.Allowed("shop.example"));
  EXPECT_FALSE(again.Allowed("news.example"));
  EXPECT_FALSE(again.Allowed(""));
  // The file holds one site per line, so a name with a line feed would read back as two sites.
  EXPECT_FALSE(again.SetAllowed("a\nb.example", true));
}

TEST(BlockingSettings, ReadsAFileWrittenByHand) {
  test::TempAppDir dir;
  g_mkdir_with_parents(dir.file("Blocking").c_str(), 0700);
  // Covers capitals, CRLF endings, an empty line and a last line without an ending.
  dir.write("Blocking/AllowedSites.txt", "Mixed.Example\r\n\r\nplain.example");
  dir.write("Blocking/Blocking.ini", "[Blocking]\r\nEnabled=1\r\n");
  BlockingSettings settings(dir.file("Blocking"));
  EXPECT_TRUE(settings.Enabled());
  EXPECT_EQ(settings.AllowedSites(), (std::set<std::string>{"mixed.example", "plain.example"}));
}

TEST(SiteOfAddress, IsTheHostOfAWebAddressOnly) {
  struct Case { const char* address; const char* site; };
  const Case cases[] = {
      {"http://News.Example:8080/a?b#c", "news.example"}, {"https://user@shop.example/", "shop.example"},
      {"file:///tmp/a.html", ""}, {"about:blank", ""}, {"", ""}, {"not an address", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteOfAddress(c.address), c.site) << c.address;
}

}  // namespace
}  // namespace tarnwick
