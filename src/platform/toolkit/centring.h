#pragma once
#include "platform/toolkit/twips.h"

#include <algorithm>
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

// Where a box goes to stand centred on the window it belongs to, in twips
// on the screen: along each axis the owner's corner plus CentredOrigin of
// the owner's and the box's whole sizes (frames included), as a window is
// centred on the screen. A box that would then stand partly off the screen
// is moved the least to lie on it; one larger than the screen keeps its top
// left corner on it.
inline Origin CentredOnOwner(const TwipsRect& owner, const Size& box, const TwipsRect& screen) {
  const auto along = [](int start, int length, int size, int screen_start, int screen_length) {
    const int centred = start + CentredOrigin(length, size);
    return std::max(std::min(centred, screen_start + screen_length - size), screen_start);
  };
  return {along(owner.Left, owner.Width, box.Width, screen.Left, screen.Width),
          along(owner.Top, owner.Height, box.Height, screen.Top, screen.Height)};
}

}  // namespace tarnwick
