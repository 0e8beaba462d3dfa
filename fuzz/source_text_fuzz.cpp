// The source viewer's text of a download: valid UTF-8 without NUL, one
// character for each byte, and the bytes come back from it.
#include "fuzz.h"
#include "platform/files/ansi.h"
#include "source/source_text.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::string text = SourceText(bytes);
  FUZZ_CHECK(fuzz::IsUtf8(text));
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(fuzz::Utf8Length(text) == bytes.size());
  // The NUL symbol has no Windows-1252 byte, so it can stand only for NUL.
  std::string nul_symbol;
  AppendUtf8(nul_symbol, kNulSymbol);
  std::string restored;
  restored.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, nul_symbol.size(), nul_symbol) == 0) {
      restored += '\0';
      i += nul_symbol.size();
    } else {
      restored += text[i++];
    }
  }
  const auto back = Utf8ToAnsi(restored);
  FUZZ_CHECK(back && *back == bytes);
  return 0;
}
