#pragma once
#include "platform/files/safe_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The favorites file: one entry per line, each a double-quoted text followed
// by CR LF, in Windows-1252. Entries in memory are UTF-8. Nothing is kept
// between calls: every operation opens the file, does its work and closes it.

// Where the favorites are kept, under the application folder.
inline constexpr const char* kFavoritesFile = "Favorites/Favorites.ini";

// A read holds at most this many entries; a file with more fails to read.
inline constexpr std::size_t kFavoritesCapacity = 1001;

// The full path of the favorites file.
std::string FavoritesPath();

enum class AppendResult {
  Appended,
  ListFull,    // the file already holds kFavoritesCapacity entries (or more)
  NotWritten,  // the folder is missing or the file could not be read or written
  InUse,       // another program held the file's lock for the whole time out
  CannotLock,  // no lock can be taken on the file, so it is not written
};

// Adds one entry at the end of the file, creating the file (never its folder)
// when it is missing. The old file is replaced only once the new one is
// written whole. Refuses an entry that would make the file unreadable.
AppendResult AppendFavorite(std::string_view entry);

struct AppendManyResult {
  AppendResult result = AppendResult::NotWritten;
  std::size_t appended = 0;  // entries written
  std::size_t present = 0;   // left out: the file (or an earlier one of them) holds it already
  std::size_t no_room = 0;   // left out: the list was full
};

// Adds, by the rules of AppendFavorite, each of the entries the file does not
// hold yet, in order and each once, as many as the list has room for: the
// file is locked once, read once and replaced once. Appended when at least
// one entry was written or none was new; ListFull when new ones had no room.
AppendManyResult AppendNewFavorites(const std::vector<std::string>& entries);

struct FavoritesRead {
  std::vector<std::string> entries;  // in file order, at most kFavoritesCapacity
  bool ok = false;                   // the read reached the end of the file
};

// Reads every entry. A missing file or folder fails with no entries; a file
// with more than kFavoritesCapacity entries fails with the first ones.
FavoritesRead ReadFavorites();

// Deletes entry `index` of `shown`, the entries as read when the user chose
// it: the file then holds the other entries of `shown` that are not empty.
// When another program has changed the file since, only the chosen entry is
// taken out of what the file holds now (nothing when it is gone). False when
// the file could not be locked, read or written; it is then as it was.
// `lock`, when given, tells how the file's lock went.
bool DeleteFavorite(const std::vector<std::string>& shown, std::size_t index, LockState* lock = nullptr);

// Replaces the file with the entries, in order. Any failure, part way
// included, leaves the old file whole and returns false.
bool RewriteFavorites(const std::vector<std::string>& entries);

// The parts of the format, for the operations above and their tests.

// The line that stores an entry, CR LF included, in Windows-1252. A double
// quote becomes %22, CR and LF %0D and %0A, and any character Windows-1252
// cannot hold its percent-encoded UTF-8, so that the line reads back as one
// entry that still names the same address.
std::string FavoriteLine(std::string_view entry);

// The entries of a file's bytes by the reading rules, and whether the whole
// text fitted in `capacity` entries.
FavoritesRead ParseFavorites(std::string_view bytes, std::size_t capacity = kFavoritesCapacity);

}  // namespace tarnwick
