// The line that stores a favorite: one quoted Windows-1252 line with CR LF,
// which reads back as exactly one entry naming the same address (the same
// text once percent-escapes are decoded; unchanged when it needed none).
#include "favorites/favorites_file.h"
#include "fuzz.h"
#include "platform/files/ansi.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view entry = fuzz::Bytes(data, size);
  const std::string line = FavoriteLine(entry);
  FUZZ_CHECK(line.size() >= 4);
  FUZZ_CHECK(line.front() == '"');
  FUZZ_CHECK(line.compare(line.size() - 3, 3, "\"\r\n") == 0);
  const std::string_view inside = std::string_view(line).substr(1, line.size() - 4);
  FUZZ_CHECK(inside.find_first_of("\"\r\n") == std::string_view::npos);

  const FavoritesRead read = ParseFavorites(line);
  FUZZ_CHECK(read.ok);
  FUZZ_CHECK(read.entries.size() == 1);
  const std::string& back = read.entries[0];
  FUZZ_CHECK(fuzz::PercentDecode(back) == fuzz::PercentDecode(entry));
  const bool plain = entry.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string_view::npos &&
                     Utf8ToAnsi(entry).has_value();
  if (plain) FUZZ_CHECK(back == entry);
  // Written again, the entry read gives the same line.
  FUZZ_CHECK(FavoriteLine(back) == line);
  return 0;
}
