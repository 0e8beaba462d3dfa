// UTF-8 text to Windows-1252 bytes: text that converts comes back whole;
// text that does not is invalid or holds a character without a byte. The
// percent-encoding of what Windows-1252 cannot hold always converts and
// decodes back to the text.
#include "fuzz.h"
#include "platform/files/ansi.h"

#include <glib.h>

using namespace tarnwick;

namespace {

// True when some character of the valid UTF-8 text has no Windows-1252 byte.
bool HasCharacterWithoutByte(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const gunichar cp = *p ? g_utf8_get_char(p) : 0;
    if (!CodePointToAnsi(cp)) return true;
    p = *p ? g_utf8_next_char(p) : p + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const bool utf8 = fuzz::IsUtf8(text);
  const auto bytes = Utf8ToAnsi(text);
  if (bytes) {
    FUZZ_CHECK(utf8);
    FUZZ_CHECK(bytes->size() == fuzz::Utf8Length(text));
    FUZZ_CHECK(AnsiToUtf8(*bytes) == text);
  } else {
    FUZZ_CHECK(!utf8 || HasCharacterWithoutByte(text));
  }

  const std::string encoded = PercentEncodeNonAnsi(text);
  const auto encoded_bytes = Utf8ToAnsi(encoded);
  FUZZ_CHECK(encoded_bytes.has_value());
  FUZZ_CHECK(fuzz::PercentDecode(encoded) == fuzz::PercentDecode(text));
  if (bytes && text.find('\0') == std::string_view::npos) FUZZ_CHECK(encoded == text);
  return 0;
}
