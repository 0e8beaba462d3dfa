// Windows-1252 bytes to UTF-8: one character for each byte, and back to the
// same bytes.
#include "fuzz.h"
#include "platform/files/ansi.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::string text = AnsiToUtf8(bytes);
  FUZZ_CHECK(fuzz::IsUtf8(text));
  FUZZ_CHECK(fuzz::Utf8Length(text) == bytes.size());
  const auto back = Utf8ToAnsi(text);
  FUZZ_CHECK(back && *back == bytes);
  // Every character a byte stands for is one Windows-1252 holds, so there is
  // nothing to percent-encode.
  FUZZ_CHECK(PercentEncodeNonAnsi(text) == text || bytes.find('\0') != std::string_view::npos);
  return 0;
}
