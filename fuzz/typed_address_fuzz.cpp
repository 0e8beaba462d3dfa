// Typed text to an address: either no address (the empty string, which the
// browser shows as an address that is not valid) or one never with spaces
// around it, UTF-8 when the text was, that stays as it is when it is typed
// again (a favorite or a home page opens what the box showed).
#include "fuzz.h"
#include "platform/engine/address.h"

#include <glib.h>

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const std::string address = AddressFromText(text);
  if (address.empty()) return 0;
  FUZZ_CHECK(!g_ascii_isspace(address.front()) && !g_ascii_isspace(address.back()));
  if (fuzz::IsUtf8(text)) FUZZ_CHECK(fuzz::IsUtf8(address));
  FUZZ_CHECK(AddressFromText(address) == address);
  // The kinds of address agree with the address itself, not with the text.
  FUZZ_CHECK(!(IsWebAddress(address) && IsMailAddress(address)));
  FUZZ_CHECK(!(IsWebAddress(address) && IsScriptAddress(address)));
  return 0;
}
