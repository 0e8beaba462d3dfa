/*
 * Checks ProgressBarValue against a table of progress and maximum pairs, first whether there is a
 * value and then its exact bits.
 */
#include "browser/progress.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick {
namespace {

struct ProgressCase {
  int32_t progress, progress_max;
  std::optional<float> value;  // nothing: the bar keeps its value
};

// 21474836 times 100 is 2147483600 and fits in int32_t; one more gives 2147483700, which does not,
// and no value is expected. Progress of -1 gives 100 whatever the maximum.
TEST(ProgressBarValue, FollowsTheRuleToTheLastBit) {
  const ProgressCase cases[] = {
      {-1, 100, 100.0f},
      {-1, 0, 100.0f},
      {-1, -5, 100.0f},
      {50, 200, 25.0f},
      {1, 3, 33.333332f},
      {21474836, 30000000, 71.58279f},
      {21474837, 30000000, std::nullopt},
      {21474837, 1, std::nullopt},
      {300, 200, std::nullopt},
      {200, 200, 100.0f},
      {0, 100, std::nullopt},
      {5, 0, std::nullopt},
      {5, -100, std::nullopt},
      {-2, 100, std::nullopt},
      {INT32_MIN, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progress << " of " << c.progress_max);
    const auto value = ProgressBarValue(c.progress, c.progress_max);
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      EXPECT_EQ(*value, *c.value);  // exact single-precision value
    }
  }
}

}  // namespace
}  // namespace tarnwick
