#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::credits {

// The credits roll, in twips. The text box falls by kScrollStep every tick;
// once its bottom is strictly above the picture box's top (kPicScrollTop) the
// whole text has left the window, and it starts again at the picture box's
// height (kPicScrollHeight), below the client area.
inline constexpr float kScrollStep = 25.0f;
inline constexpr float kPicScrollTop = -360.0f;
inline constexpr float kPicScrollHeight = 3855.0f;

// The text box's top after one tick, from its top and height. Single
// precision, as the box keeps its position.
float NextScrollTop(float top, float height);

// The text box's height: line height times line count as a 32-bit product;
// nothing when it overflows.
std::optional<int32_t> TextBoxHeight(int32_t line_height, int32_t line_count);

// The line height in twips from the height of a text in pixels: rounded to
// a whole number of twips, halves to even.
int32_t LineHeightTwips(double pixels);

// The credits file under the application folder, and the text that rolls in
// its place when it cannot be read.
inline constexpr const char* kCreditsFile = "Credits/credits.ini";
inline constexpr const char* kFileMissingText = "File Not Found !!!\r\nThe Credits.txt file is missing";

// The text box's text for the file's bytes (Windows-1252): one character per
// byte, up to the first NUL byte, where a text box's text ends.
std::string CreditsText(std::string_view bytes);

}  // namespace tarnwick::credits
