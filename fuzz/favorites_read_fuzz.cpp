// Reading a favorites file: every entry is UTF-8 text; a read
// with a smaller capacity gives the first entries of the full read and fails
// exactly when they do not all fit; entries written back and read again are
// the same; and an Add to the file keeps every entry and adds one, and
// leaves no other file behind.
#include "favorites/favorites_file.h"
#include "fuzz.h"
#include "platform/files/safe_file.h"

#include <glib.h>

#include <cstdlib>

using namespace tarnwick;

namespace {

std::string favorites_folder;
std::string favorites_path;

std::string Lines(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += FavoriteLine(e);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& folder = fuzz::ScratchFolder();
  g_setenv("TARNWICK_APP_DIR", folder.c_str(), TRUE);
  favorites_folder = folder + "/Favorites";
  g_mkdir_with_parents(favorites_folder.c_str(), 0700);
  favorites_path = FavoritesPath();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const FavoritesRead all = ParseFavorites(bytes, SIZE_MAX);
  FUZZ_CHECK(all.ok);
  for (const auto& e : all.entries) FUZZ_CHECK(fuzz::IsUtf8(e));

  const std::size_t capacity = size ? data[0] % 8 : 0;
  const FavoritesRead some = ParseFavorites(bytes, capacity);
  FUZZ_CHECK(some.ok == (all.entries.size() <= capacity));
  FUZZ_CHECK(some.entries.size() == std::min(capacity, all.entries.size()));
  FUZZ_CHECK(std::equal(some.entries.begin(), some.entries.end(), all.entries.begin()));

  // Written back, the entries read once more are the ones written (a quote
  // in an unquoted entry or a line end in a quoted one is stored escaped and
  // so reads back escaped once, and so does a NUL).
  const std::string rewritten = Lines(all.entries);
  const FavoritesRead again = ParseFavorites(rewritten, SIZE_MAX);
  FUZZ_CHECK(again.ok && again.entries.size() == all.entries.size());
  FUZZ_CHECK(Lines(again.entries) == rewritten);
  for (std::size_t i = 0; i < all.entries.size(); ++i)
    if (all.entries[i].find_first_of(std::string_view("\"\r\n\0", 4)) == std::string::npos)
      FUZZ_CHECK(again.entries[i] == all.entries[i]);

  // An Add on this file.
  fuzz::WriteAll(favorites_path, bytes);
  const std::string added = "http://127.0.0.1/added";
  const AppendResult result = AppendFavorite(added);
  const FavoritesRead after = ReadFavorites();
  const std::string stored = ReadFileBytes(favorites_path).value_or("");
  // A rewrite leaves nothing behind in the folder: what it holds after the
  // first Add, it holds after every one.
  static const std::vector<std::string> settled = fuzz::FolderNames(favorites_folder);
  FUZZ_CHECK(fuzz::FolderNames(favorites_folder) == settled);
  if (result == AppendResult::Appended) {
    FUZZ_CHECK(after.ok);
    FUZZ_CHECK(after.entries.size() == all.entries.size() + 1);
    FUZZ_CHECK(std::equal(all.entries.begin(), all.entries.end(), after.entries.begin()));
    FUZZ_CHECK(after.entries.back() == added);
  } else {
    FUZZ_CHECK(result == AppendResult::ListFull);
    FUZZ_CHECK(all.entries.size() >= kFavoritesCapacity);
    FUZZ_CHECK(stored == bytes);
  }
  return 0;
}
