// The credits text of a file's bytes: the bytes up to the first NUL, one
// character for each, and they come back from it.
#include "fuzz.h"
#include "info/credits_roll.h"
#include "platform/files/ansi.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::string_view shown = bytes.substr(0, bytes.find('\0'));
  const std::string text = credits::CreditsText(bytes);
  FUZZ_CHECK(fuzz::IsUtf8(text));
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(fuzz::Utf8Length(text) == shown.size());
  const auto back = Utf8ToAnsi(text);
  FUZZ_CHECK(back && *back == shown);
  return 0;
}
