#include "platform/engine/zoom.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Zoom, StepsThroughTheLevelsAndStopsAtTheEnds) {
  struct Case { double level; int steps; double expected; };
  const Case cases[] = {
      {1.0, 1, 1.1},   {1.0, -1, 0.9},  {1.1, 1, 1.2},  {1.0, 3, 1.33},
      {3.0, 1, 3.0},   {0.3, -1, 0.3},  {2.4, 5, 3.0},  {0.5, -4, 0.3},
      {1.15, 1, 1.2},  {1.15, -1, 1.1},  // between two steps: the neighbours
      {1.104, 1, 1.2}, {1.096, -1, 1.0},  // a level just off a step counts as that step
      {5.0, -1, 3.0},  {0.1, 1, 0.3},    // outside the range: back into it
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ZoomStep(c.level, c.steps), c.expected) << c.level << " " << c.steps;
}

TEST(Zoom, TextGivesThePercentage) {
  EXPECT_EQ(ZoomText(1.0), "Zoom: 100 %");
  EXPECT_EQ(ZoomText(1.33), "Zoom: 133 %");
  EXPECT_EQ(ZoomText(0.3), "Zoom: 30 %");
}

}  // namespace
}  // namespace tarnwick
