/*
 * Converts text between Windows-1252 bytes, code points and UTF-8. One table of 32 entries serves
 * both directions, indexed by the byte one way and searched by value the other; the rest of the
 * range below 0x100 maps to itself. The string functions pass their characters through these two
 * lookups and differ over a character that has no byte: Utf8ToAnsi gives up the whole text,
 * PercentEncodeNonAnsi escapes that character and goes on.
 */
#include "platform/files/ansi.h"

#include <glib.h>

#include <array>

namespace tarnwick {
namespace {

// 0x80..0x9F of Windows-1252; the undefined five map to themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t AnsiToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

std::optional<unsigned char> CodePointToAnsi(char32_t cp) {
  // 0x80 to 0x9F must go to the table instead: U+0081 is found at index 1 and gives 0x81, but
  // U+0080 is not there and gives nothing, as byte 0x80 is U+20AC.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // GLib writes up to six bytes and no closing NUL, so the length must come from its result.
  char buf[6];
  const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), buf);
  out.append(buf, static_cast<std::size_t>(n));
}

std::string AnsiToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char b : bytes) {
    if (b < 0x80) out.push_back(static_cast<char>(b));
    else AppendUtf8(out, AnsiToCodePoint(b));
  }
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    if (*p == '\0') {  // GLib's decoder stops at NUL; it is a byte like any other
      out.push_back('\0');
      ++p;
      continue;
    }
    const gunichar cp = g_utf8_get_char_validated(p, end - p);
    // -1 marks an invalid sequence, -2 one cut short by the end of the text.
    if (cp == static_cast<gunichar>(-1) || cp == static_cast<gunichar>(-2)) return std::nullopt;
    const auto byte = CodePointToAnsi(cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
    p = g_utf8_next_char(p);
  }
  return out;
}

}  // namespace tarnwick

namespace tarnwick {

std::string PercentEncodeNonAnsi(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    const gunichar cp = g_utf8_get_char_validated(p, end - p);
    if (cp == static_cast<gunichar>(-1) || cp == static_cast<gunichar>(-2)) {
      // Not UTF-8: keep the byte's value visible rather than dropping it.
      const auto b = static_cast<unsigned char>(*p++);
      out += '%'; out += kHex[b >> 4]; out += kHex[b & 15];
      continue;
    }
    const char* next = g_utf8_next_char(p);
    // The character stays in UTF-8 here; the lookup only tests that a byte exists. U+00E9 is
    // copied as it is, while U+0142 (C5 82) becomes %C5%82.
    if (CodePointToAnsi(cp)) {
      out.append(p, next);
    } else {
      for (const char* q = p; q < next; ++q) {
        const auto b = static_cast<unsigned char>(*q);
        out += '%'; out += kHex[b >> 4]; out += kHex[b & 15];
      }
    }
    p = next;
  }
  return out;
}

}  // namespace tarnwick
