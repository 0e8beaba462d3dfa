#include "favorites/address_shortening.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarnwick {
namespace {

// One pixel for each character.
int Characters(const std::string& text) { return static_cast<int>(g_utf8_strlen(text.c_str(), -1)); }

TEST(ShortenAddress, DropsTheSchemeThenKeepsTheHostAndTheEndOfThePathOrElseBothEnds) {
  const std::string address = "http://host.test/aaaa/bbbb/page.html";  // 36 characters
  struct Case { std::string address; int available; std::string shown; };
  const Case cases[] = {
      {address, 36, address},
      {address, 100, address},
      {address, 30, "host.test/aaaa/bbbb/page.html"},  // fits without its scheme
      {address, 25, "host.test/…bbbb/page.html"},
      {address, 20, "host.test/…page.html"},
      {address, 18, "host.te…/page.html"},  // the last part stays, the host gives way
      {address, 14, "host.te…e.html"},      // too little host left: half from each end
      {address, 1, "…"},
      {address, 0, "…"},
      {"https://www.example.com/a", 13, "example.com/a"},
      {"https://www.example.com/a", 12, "example.co…a"},
      {"http://only-a-host.test", 12, "only-a….test"},
      {"www.not-after-a-scheme.test/x", 12, "www.no…est/x"},
      {"no address at all, just a long text", 11, "no ad… text"},
      {"http://café.test/ü/ü/ü/ü.html", 22, "café.test/ü/ü/ü/ü.html"},
      {"http://café.test/ü/ü/ü/ü.html", 20, "café.test/…/ü/ü.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " in " + std::to_string(c.available));
    EXPECT_EQ(ShortenAddress(c.address, c.available, Characters), c.shown);
  }
}

// Favorites that differ only near their end, or only in the scheme's
// shadow, still look different in a narrow list: neither a long host nor the
// scheme takes the room the differing part needs.
TEST(ShortenAddress, FavoritesThatDifferStillLookDifferent) {
  struct Case { std::string address; std::string shown; };
  const Case cases[] = {
      {"https://github.com/a/b/issues/12", "github.com/…ssues/12"},
      {"https://github.com/a/b/issues/13", "github.com/…ssues/13"},
      {"https://docs.python.org/3/library/os.html", "docs.python…/os.html"},
      {"https://docs.python.org/3/library/sys.html", "docs.pytho…/sys.html"},
      {"https://docs.python.org/3/tutorial/index.html", "docs.pyt…/index.html"},
      {"https://example.com/a", "example.com/a"},
      {"https://www.example.com/a", "example.com/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenAddress(c.address, 20, Characters), c.shown) << c.address;
}

// Whatever the room, the result fits it (or is the bare ellipsis) and is
// whole characters of the address, shortened only once the address without
// its scheme no longer fits.
TEST(ShortenAddress, AlwaysFitsAndNeverSplitsACharacter) {
  const std::string address = "https://bücher.example/straße/ünd/€/seite.html?q=ä";
  const int length = Characters(address);
  for (int available = 0; available <= length + 1; ++available) {
    const std::string shown = ShortenAddress(address, available, Characters);
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), static_cast<gssize>(shown.size()), nullptr)) << available;
    EXPECT_LE(Characters(shown), std::max(available, 1)) << shown;
    if (available >= length) EXPECT_EQ(shown, address);
    else if (available >= length - 8) EXPECT_EQ(shown, address.substr(8));  // without "https://"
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
      {"http://host.test/" + tail, "host.test/…" + std::string(19, 'x')},
      {"http://" + tail, std::string(15, 'x') + "…" + std::string(14, 'x')},  // no slash after the host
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
