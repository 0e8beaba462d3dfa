// Writing a profile string into any file: a refused write leaves the file
// as it was; a value written reads back (without the spaces around it, as
// profile strings are read); the other keys read as before; writing the same
// value again changes nothing.
#include "fuzz.h"
#include "platform/files/profile.h"
#include "platform/files/safe_file.h"
#include "profile_keys.h"

using namespace tarnwick;

namespace {

std::string path;

std::string ReadValue(const fuzz::ProfileKey& k) {
  std::string value;
  GetPrivateProfileString(k.section, k.key, "", value, path);
  return value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  path = fuzz::ScratchFolder() + "/profile.ini";
  return 0;
}

// Input: which key, the value (a length byte, then the value), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(fuzz::Bytes(data, size));
  const auto& k = fuzz::kProfileKeys[fields.Byte() % fuzz::kProfileKeys.size()];
  const std::string value(fields.String());
  const std::string_view file = fields.Rest();
  fuzz::WriteAll(path, file);

  std::string others_before[fuzz::kProfileKeys.size()];
  for (std::size_t i = 0; i < fuzz::kProfileKeys.size(); ++i)
    others_before[i] = ReadValue(fuzz::kProfileKeys[i]);

  const bool written = WritePrivateProfileString(k.section, k.key, value, path);
  const std::string after = ReadFileBytes(path).value_or("\x01unreadable");
  if (!written) {
    FUZZ_CHECK(after == file);
    return 0;
  }
  const bool exact = value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()) &&
                                       !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                                         value.back() == value.front()));
  const std::string back = ReadValue(k);
  if (exact) FUZZ_CHECK(back == value);
  else FUZZ_CHECK(value.find(back) != std::string::npos);

  for (std::size_t i = 0; i < fuzz::kProfileKeys.size(); ++i)
    if (fuzz::kProfileKeys[i].entry != k.entry) FUZZ_CHECK(ReadValue(fuzz::kProfileKeys[i]) == others_before[i]);

  FUZZ_CHECK(WritePrivateProfileString(k.section, k.key, value, path));
  FUZZ_CHECK(ReadFileBytes(path) == after);
  return 0;
}
