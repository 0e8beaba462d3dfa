#include "platform/toolkit/centring.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(CentredOrigin, RoundsHalvesToEvenThenHalvesTowardZero) {
  struct Case { double screen, window; int origin; };
  const Case cases[] = {
      {15360, 5070, 5145},    // difference 10290
      {15361, 5070, 5145},    // 10291: the remainder is dropped
      {4000, 5071, -535},     // -1071: toward zero
      {100.5, 0, 50},         // 100.5 rounds to 100
      {101.5, 0, 51},         // 101.5 rounds to 102
      {-0.5, 0, 0},
      {101.2, 0, 50},         // to the nearest, not up
      {103.7, 0, 52},         // to the nearest, not down
      {-103.7, 0, -52},       // to the nearest, not toward zero
  };
  for (const auto& c : cases) EXPECT_EQ(CentredOrigin(c.screen, c.window), c.origin) << c.screen << " - " << c.window;
}

// A box stands centred on its owner by the same rule, then moved the least
// to lie on the screen.
TEST(CentredOnOwner, CentresOnTheOwnerByTheScreensRuleAndKeepsTheBoxOnTheScreen) {
  const TwipsRect screen{0, 0, 24000, 18000};
  struct Case { const char* what; TwipsRect owner; Size box; Origin origin; };
  const Case cases[] = {
      {"centred", {3000, 1500, 9000, 6000}, {4500, 2250}, {3000 + 2250, 1500 + 1875}},
      {"an odd difference drops the remainder", {0, 0, 9001, 6001}, {4500, 2250}, {2250, 1875}},
      {"a box larger than its owner", {6000, 6000, 1500, 1500}, {4500, 3000}, {4500, 5250}},
      {"off the right and bottom edges", {21000, 16500, 3000, 1500}, {4500, 2250}, {19500, 15750}},
      {"off the left and top edges", {-3000, -1500, 3000, 1500}, {4500, 2250}, {0, 0}},
      {"larger than the screen", {0, 0, 24000, 18000}, {30000, 20000}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Origin origin = CentredOnOwner(c.owner, c.box, screen);
    EXPECT_EQ(origin.Left, c.origin.Left) << c.what;
    EXPECT_EQ(origin.Top, c.origin.Top) << c.what;
  }
  // On a second monitor to the right of the first.
  const Origin right = CentredOnOwner({30000, 0, 3000, 3000}, {4500, 2250}, {24000, 0, 24000, 18000});
  EXPECT_EQ(right.Left, 30000 - 750);
}

}  // namespace
}  // namespace tarnwick
