#include "source/source_text.h"

#include "platform/files/ansi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tarnwick {
namespace {

// The UTF-8 form of every byte's character, worked out once.
struct ByteTable {
  std::array<std::array<char, 4>, 256> utf8{};
  std::array<unsigned char, 256> length{};

  ByteTable() {
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = b == 0 ? kNulSymbol : AnsiToCodePoint(static_cast<unsigned char>(b));
      std::string s;
      AppendUtf8(s, cp);
      std::copy(s.begin(), s.end(), utf8[b].begin());
      length[b] = static_cast<unsigned char>(s.size());
    }
  }
};

// Whether eight bytes are all ASCII and none of them NUL: such bytes stand
// for themselves, and most of a page is made of them.
bool PlainAscii(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  return ((v | ((v - kOnes) & ~v)) & kHigh) == 0;
}

}  // namespace

std::string SourceText(std::string_view bytes) {
  std::string text;
  SourceTextInto(bytes, text);
  return text;
}

void SourceTextInto(std::string_view bytes, std::string& text) {
  static const ByteTable table;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t size = 0, i = 0;
  while (i < n) {
    if (i + 8 <= n && PlainAscii(in + i)) {
      size += 8;
      i += 8;
    } else {
      size += table.length[in[i++]];
    }
  }
  text.resize(size);
  char* out = text.data();
  i = 0;
  while (i < n) {
    if (i + 8 <= n && PlainAscii(in + i)) {
      std::memcpy(out, in + i, 8);
      out += 8;
      i += 8;
    } else {
      const unsigned char b = in[i++];
      const auto& seq = table.utf8[b];
      for (unsigned k = 0; k < table.length[b]; ++k) *out++ = seq[k];
    }
  }
}

SourceArea SourceTextArea(float window_width, float window_height) {
  return {std::max(window_width - 150.0f, 0.0f), std::max(window_height - 600.0f, 0.0f)};
}

}  // namespace tarnwick
