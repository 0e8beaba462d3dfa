#pragma once
// Shared pieces of the fuzz targets. Each target defines
// LLVMFuzzerTestOneInput and checks properties of one reader or encoder of
// outside input; a broken property aborts, so that libFuzzer keeps the input
// and a corpus replay fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace tarnwick::fuzz {

// The corpus file being replayed, named when a check fails.
inline const char* current_input = nullptr;

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  if (current_input) std::fprintf(stderr, "input: %s\n", current_input);
  std::abort();
}

#define FUZZ_CHECK(cond) \
  ((cond) ? (void)0 : ::tarnwick::fuzz::Fail(__FILE__, __LINE__, #cond))

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Takes fields off the front of an input: one byte, or a string of the
// length the next byte gives (shorter when the input runs out).
class Fields {
 public:
  explicit Fields(std::string_view rest) : rest_(rest) {}
  unsigned char Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view String() {
    // The length byte is taken first: the order in which a call's
    // arguments are evaluated differs between compilers.
    const std::size_t wanted = Byte();
    const std::size_t n = std::min(wanted, rest_.size());
    const std::string_view s = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return s;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// Every %XX (hex digits of either case) replaced by its byte; a % not
// followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// The characters of UTF-8 text, counted without regard to NUL bytes; the
// text must be valid UTF-8.
std::size_t Utf8Length(std::string_view text);

// True for valid UTF-8 (NUL bytes allowed).
bool IsUtf8(std::string_view text);

// A folder of its own in the temporary folder, removed with what it holds
// when the program ends.
const std::string& ScratchFolder();

// Writes a file plainly (not the way the program under test writes).
void WriteAll(const std::string& path, std::string_view bytes);

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace tarnwick::fuzz
