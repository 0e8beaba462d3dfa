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
  };
  for (const auto& c : cases) EXPECT_EQ(CentredOrigin(c.screen, c.window), c.origin) << c.screen << " - " << c.window;
}

}  // namespace
}  // namespace tarnwick
