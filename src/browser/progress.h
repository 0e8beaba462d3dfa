#pragma once
#include <cstdint>
#include <optional>

namespace tarnwick {

// The progress bar's new value for a progress report, or nothing when the
// bar keeps its value: -1 means done (100); otherwise Progress * 100 in 32-bit
// arithmetic (an overflow stops), divided by ProgressMax in double precision
// and rounded to single precision; a quotient outside the bar's range of 0 to
// 100 is refused. Progress 0, below -1, or a ProgressMax of 0 or less change
// nothing.
std::optional<float> ProgressBarValue(int32_t progress, int32_t progress_max);

}  // namespace tarnwick
