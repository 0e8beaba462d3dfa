#include "favorites/address_shortening.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarnwick {
namespace {

// One pixel for each character.
int Characters(const std::string& text) { return static_cast<int>(g_utf8_strlen(text.c_str(), -1)); }

TEST(ShortenAddress, KeepsTheHostAndTheEndOfThePathOrElseBothEnds) {
  const std::string address = "http://host.test/aaaa/bbbb/page.html";  // 36 characters
  struct Case { std::string address; int available; std::string shown; };
  const Case cases[] = {
      {address, 36, address},
      {address, 100, address},
      {address, 30, "http://host.test/…bb/page.html"},
      {address, 18, "http://host.test/…"},
      {address, 17, "host.test/…e.html"},  // the host without its scheme
      {address, 11, "host.test/…"},
      {address, 10, "http:…html"},  // not even the host fits: half from each end
      {address, 1, "…"},
      {address, 0, "…"},
      {"http://only-a-host.test", 12, "http:/….test"},
      {"no address at all, just a long text", 11, "no ad… text"},
      {"http://café.test/ü/ü/ü/ü.html", 24, "http://café.test/…ü.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " in " + std::to_string(c.available));
    EXPECT_EQ(ShortenAddress(c.address, c.available, Characters), c.shown);
  }
}

// Whatever the room, the result fits it (or is the bare ellipsis) and is
// whole characters of the address.
TEST(ShortenAddress, AlwaysFitsAndNeverSplitsACharacter) {
  const std::string address = "https://bücher.example/straße/ünd/€/seite.html?q=ä";
  const int length = Characters(address);
  for (int available = 0; available <= length + 1; ++available) {
    const std::string shown = ShortenAddress(address, available, Characters);
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), static_cast<gssize>(shown.size()), nullptr)) << available;
    EXPECT_LE(Characters(shown), std::max(available, 1)) << shown;
    if (available >= length) EXPECT_EQ(shown, address);
    else EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  }
}

// A favorite may be megabytes long; laying such a text out takes seconds, so
// only texts near the size of the room are measured, and the result is the
// same as for a short address.
TEST(ShortenAddress, MeasuresOnlyTextsNearTheRoomForAHugeAddress) {
  struct Case { std::string address; std::string shown; };
  const std::string tail(2'000'000, 'x');
  const Case cases[] = {
      {"http://host.test/" + tail, "http://host.test/…" + std::string(12, 'x')},
      {"http://" + tail, "http://xxxxxxxx…" + std::string(14, 'x')},  // no slash after the host
      {tail + "/end", std::string(15, 'x') + "…" + std::string(10, 'x') + "/end"},
  };
  for (const Case& c : cases) {
    std::size_t longest = 0;
    const auto width = [&](const std::string& text) {
      longest = std::max(longest, text.size());
      return Characters(text);
    };
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShortenAddress(c.address, 30, width), c.shown);
    EXPECT_LT(longest, 1000u);
  }
}

}  // namespace
}  // namespace tarnwick
