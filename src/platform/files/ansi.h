#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The program's 8-bit text is Windows-1252. The five bytes that Windows-1252
// leaves undefined (81, 8D, 8F, 90, 9D) stand for the control characters of
// the same value, as the Windows conversion functions map them, so every byte
// has exactly one character and every such character one byte.

// The Unicode code point that one byte stands for.
char32_t AnsiToCodePoint(unsigned char byte);

// The byte for a code point, or nothing when Windows-1252 cannot hold it.
std::optional<unsigned char> CodePointToAnsi(char32_t cp);

// Bytes to UTF-8 text, one character for each byte.
std::string AnsiToUtf8(std::string_view bytes);

// UTF-8 text to bytes; nothing when a character has no byte (or the text is
// not valid UTF-8).
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// The text with every character that Windows-1252 cannot hold replaced by the
// percent-encoded UTF-8 of that character, so that an address stored in an
// 8-bit file still opens the same page.
std::string PercentEncodeNonAnsi(std::string_view utf8);

}  // namespace tarnwick
