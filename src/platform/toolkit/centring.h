#pragma once
#include <cmath>

namespace tarnwick {

// Where a window goes to be centred on the screen, along one axis, in twips:
// the difference between screen and window size rounded to a whole number
// (halves to the even neighbour), then halved with the remainder dropped
// (toward zero). 10290 -> 5145, 10291 -> 5145, -1071 -> -535.
inline int CentredOrigin(double screen_twips, double window_twips) {
  const double difference = std::nearbyint(screen_twips - window_twips);  // round-half-even mode
  return static_cast<int>(difference) / 2;
}

}  // namespace tarnwick
