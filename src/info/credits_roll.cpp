/*
 * Holds the arithmetic and text conversion of the rolling credits, without touching a widget.
 */
#include "info/credits_roll.h"

#include "platform/toolkit/twips.h"

#include <cmath>

namespace tarnwick::credits {

float NextScrollTop(float top, float height) {
  const float bottom = top + height;
  // With height 1000, top -1360 gives bottom -360 and still moves to -1385; the next tick sees
  // -385 and returns 3855.
  if (bottom < kPicScrollTop) return kPicScrollHeight;
  return top - kScrollStep;
}

std::optional<int32_t> TextBoxHeight(int32_t line_height, int32_t line_count) {
  int32_t height = 0;
  if (__builtin_mul_overflow(line_height, line_count, &height)) return std::nullopt;
  return height;
}

int32_t LineHeightTwips(double pixels) {
  return static_cast<int32_t>(std::nearbyint(PixelsToTwips(pixels)));  // round-half-even mode
}

}  // namespace tarnwick::credits

#include "platform/files/ansi.h"

namespace tarnwick::credits {

std::string CreditsText(std::string_view bytes) {
  // Without a NUL, find gives npos and substr keeps everything.
  return AnsiToUtf8(bytes.substr(0, bytes.find('\0')));
}

}  // namespace tarnwick::credits
