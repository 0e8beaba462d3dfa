#include "source/source_text.h"

#include "platform/ansi.h"

#include <algorithm>
#include <array>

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

}  // namespace

std::string SourceText(std::string_view bytes) {
  static const ByteTable table;
  std::size_t size = 0;
  for (unsigned char b : bytes) size += table.length[b];
  std::string text(size, '\0');
  char* out = text.data();
  for (unsigned char b : bytes) {
    if (b < 0x80 && b != 0) {
      *out++ = static_cast<char>(b);
    } else {
      const auto& seq = table.utf8[b];
      for (unsigned i = 0; i < table.length[b]; ++i) *out++ = seq[i];
    }
  }
  return text;
}

SourceArea SourceTextArea(float window_width, float window_height) {
  return {std::max(window_width - 150.0f, 0.0f), std::max(window_height - 600.0f, 0.0f)};
}

}  // namespace tarnwick
