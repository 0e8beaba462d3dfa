#pragma once
#include <string>

namespace tarnwick {

// The page's zoom levels, as factors of its own size: the steps desktop
// browsers use, from 30 % to 300 %.
inline constexpr double kZoomLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};

// The next level above (`steps` > 0) or below (`steps` < 0) `level`, which
// need not be one of the steps; the first and last step are as far as it goes.
double ZoomStep(double level, int steps);

// "Zoom: 120 %".
std::string ZoomText(double level);

}  // namespace tarnwick
