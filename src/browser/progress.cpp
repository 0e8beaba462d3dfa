/*
 * Turns a progress report into a percentage, refusing unusable values around one division.
 */
#include "browser/progress.h"

#include <limits>

namespace tarnwick {

std::optional<float> ProgressBarValue(int32_t progress, int32_t progress_max) {
  if (progress == -1) return 100.0f;
  if (progress <= 0 || progress_max <= 0) return std::nullopt;
  // Widened to 64 bits so the limit can be tested: 21474837 gives 2147483700, above 2147483647.
  const int64_t product = int64_t{progress} * 100;
  if (product > std::numeric_limits<int32_t>::max()) return std::nullopt;
  const auto value = static_cast<float>(static_cast<double>(product) / static_cast<double>(progress_max));
  if (value > 100.0f) return std::nullopt;
  return value;
}

}  // namespace tarnwick
