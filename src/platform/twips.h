#pragma once
#include <cmath>

namespace tarnwick {

// Window and control geometry is kept in twips: 1440 to the inch, 15 to the
// pixel at 96 dpi. GTK applies the screen's scale factor on top of pixels.
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

}  // namespace tarnwick
