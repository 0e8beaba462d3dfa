#pragma once
#include <string>
#include <string_view>

namespace tarnwick {

// The source viewer's window-free rules.

// The outer size of the viewer when it is loaded, in twips.
inline constexpr int kSourceWindowWidth = 5070;
inline constexpr int kSourceWindowHeight = 3870;

// A NUL byte is shown as this visible symbol (U+2400 SYMBOL FOR NULL): the
// text area cannot hold a NUL character, and the text keeps one character for
// each byte.
inline constexpr char32_t kNulSymbol = 0x2400;

// The text of a downloaded document, in UTF-8: one character for each byte,
// taken one byte at a time as Windows-1252 (so UTF-8 text shows as several
// characters per letter). The five bytes Windows-1252 leaves undefined are
// the control characters of the same value; control bytes such as CR, LF and
// tab pass through; NUL becomes kNulSymbol. Linear in the number of bytes.
std::string SourceText(std::string_view bytes);
// The same into `text`, replacing what it held and reusing its storage (for
// a document taken piece by piece).
void SourceTextInto(std::string_view bytes, std::string& text);

// The text area's size for an outer window size, in twips: 150 narrower and
// 600 lower than the window, worked out in single precision, and never below
// zero (a minimised or tiny window).
struct SourceArea {
  float Width, Height;
};
SourceArea SourceTextArea(float window_width, float window_height);

}  // namespace tarnwick
