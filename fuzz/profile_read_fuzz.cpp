// Reading a profile string from any file: a value found is UTF-8 and its
// length is its number of characters; a failed read leaves the value as it
// was; the fallback is the value exactly when the key is missing; section
// and key match without regard to case.
#include "fuzz.h"
#include "platform/files/profile.h"
#include "profile_keys.h"

#include <optional>

using namespace tarnwick;

namespace {

std::string path;

// The value read with `fallback`, or nothing when the read fails.
std::optional<std::string> Read(const fuzz::ProfileKey& k, const std::string& fallback) {
  const std::string untouched = "\x01untouched";
  std::string value = untouched;
  const std::size_t n = GetPrivateProfileString(k.section, k.key, fallback, value, path);
  if (n == 0) {
    FUZZ_CHECK(value == untouched);
    return std::nullopt;
  }
  FUZZ_CHECK(!value.empty());
  FUZZ_CHECK(fuzz::IsUtf8(value));
  FUZZ_CHECK(n == fuzz::Utf8Length(value));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  path = fuzz::ScratchFolder() + "/profile.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteAll(path, fuzz::Bytes(data, size));
  std::optional<std::string> first_of_entry[fuzz::kProfileKeys.size()];
  for (std::size_t i = 0; i < fuzz::kProfileKeys.size(); ++i) {
    const auto& k = fuzz::kProfileKeys[i];
    const auto with_a = Read(k, "fallback a");
    const auto with_b = Read(k, "fallback b");
    const auto without = Read(k, "");
    if (without) {
      FUZZ_CHECK(with_a == without && with_b == without);
    } else {
      // Missing (the fallback is the value) or empty (the read fails).
      const bool missing = with_a == "fallback a" && with_b == "fallback b";
      FUZZ_CHECK(missing || (!with_a && !with_b));
    }
    // The same key spelt in other case reads the same.
    auto& first = first_of_entry[k.entry];
    if (i == 0 || fuzz::kProfileKeys[i - 1].entry != k.entry) first = without;
    else FUZZ_CHECK(without == first);
  }
  return 0;
}
