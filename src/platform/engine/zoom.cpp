#include "platform/engine/zoom.h"

#include <cmath>
#include <iterator>

namespace tarnwick {

double ZoomStep(double level, int steps) {
  constexpr double kSame = 0.005;  // levels this close are the same step
  const double* const first = std::begin(kZoomLevels);
  const double* const last = std::end(kZoomLevels) - 1;
  const double* at = first;
  if (steps > 0) {
    while (at < last && *at <= level + kSame) ++at;  // the first step above
    for (int i = 1; i < steps && at < last; ++i) ++at;
  } else if (steps < 0) {
    at = last;
    while (at > first && *at >= level - kSame) --at;  // the first step below
    for (int i = -1; i > steps && at > first; --i) --at;
  } else {
    return level;
  }
  return *at;
}

std::string ZoomText(double level) {
  return "Zoom: " + std::to_string(static_cast<int>(std::lround(level * 100))) + " %";
}

}  // namespace tarnwick
