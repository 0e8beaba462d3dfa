#include "favorites/address_shortening.h"

#include <glib.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick
