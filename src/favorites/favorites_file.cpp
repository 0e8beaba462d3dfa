#include "favorites/favorites_file.h"

#include "platform/files/ansi.h"
#include "platform/files/app_folder.h"
#include "platform/files/safe_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace tarnwick {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string FavoritesPath() { return AppPath(kFavoritesFile); }

std::string FavoriteLine(std::string_view entry) {
  std::string text;
  text.reserve(entry.size() + 2);
  for (const char c : entry) {
    switch (c) {
      case '"': text += "%22"; break;
      case '\r': text += "%0D"; break;
      case '\n': text += "%0A"; break;
      default: text += c;
    }
  }
  text = PercentEncodeNonAnsi(text);
  // Every character left is one Windows-1252 holds.
  std::string bytes = Utf8ToAnsi(text).value_or(text);
  std::string line;
  line.reserve(bytes.size() + 4);
  line += '"';
  line += bytes;
  line += "\"\r\n";
  return line;
}

FavoritesRead ParseFavorites(std::string_view bytes, std::size_t capacity) {
  FavoritesRead read;
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  while (pos < n) {
    if (read.entries.size() >= capacity) return read;  // a further entry is due
    while (pos < n && bytes[pos] == ' ') ++pos;
    std::string_view text;
    if (pos < n && bytes[pos] == '"') {
      // Quoted: everything up to the next double quote, line ends included
      // (a hand-written entry may span lines), or to the end of the file
      // when no quote follows; anything after the closing quote up to the
      // next comma or line end is not part of any entry.
      const std::size_t start = ++pos;
      const std::size_t close = bytes.find('"', start);
      pos = close == std::string_view::npos ? n : close;
      text = bytes.substr(start, pos - start);
      if (pos < n) ++pos;
      while (pos < n && bytes[pos] != ',' && !IsLineEnd(bytes[pos])) ++pos;
    } else {
      // Unquoted: text (never a number) up to the next comma or line end.
      const std::size_t start = pos;
      while (pos < n && bytes[pos] != ',' && !IsLineEnd(bytes[pos])) ++pos;
      text = bytes.substr(start, pos - start);
    }
    // The comma or line end (CR LF, or a lone LF or CR) that ends the entry.
    if (pos < n) {
      if (bytes[pos] == ',') {
        ++pos;
      } else if (bytes[pos] == '\r') {
        ++pos;
        if (pos < n && bytes[pos] == '\n') ++pos;
      } else {
        ++pos;
      }
    }
    read.entries.push_back(AnsiToUtf8(text));
  }
  read.ok = true;
  return read;
}

namespace {

// The old text with the new lines after it, joined so that it reads back as
// every old entry and then the new ones; nothing when no join does.
std::optional<std::string> JoinLines(const std::string& bytes, const std::string& lines) {
  // What joins the old text to the new lines depends on how the old text
  // ends: after a line end or a comma, nothing; after an unfinished line, a
  // line end, which would otherwise take in the first new entry; inside a
  // quote that never closes, which would run on into the new line, a closing
  // quote and a line end. The first join that reads back as every old entry
  // and the new ones is used.
  std::vector<std::string> expected = ParseFavorites(bytes, SIZE_MAX).entries;
  for (std::string& e : ParseFavorites(lines, SIZE_MAX).entries) expected.push_back(std::move(e));
  for (const std::string_view join : {"", "\r\n", "\"\r\n"}) {
    std::string candidate = bytes;
    candidate += join;
    candidate += lines;
    if (ParseFavorites(candidate, SIZE_MAX).entries == expected) return candidate;
  }
  return std::nullopt;
}

}  // namespace

AppendResult AppendFavorite(std::string_view entry) {
  const std::string path = FavoritesPath();
  const FileLock lock(path);  // from the read to the write
  switch (lock.state()) {
    case LockState::Held: break;
    case LockState::InUse: return AppendResult::InUse;
    case LockState::CannotLock: return AppendResult::CannotLock;
    case LockState::NoFolder: return AppendResult::NotWritten;
  }
  bool missing = false;
  std::string bytes;
  if (auto old = ReadFileBytes(path, &missing)) bytes = std::move(*old);
  else if (!missing) return AppendResult::NotWritten;
  // A file that already holds a full read must not grow: the next read of it
  // would fail, and View and Delete with it.
  if (!ParseFavorites(bytes, kFavoritesCapacity - 1).ok) return AppendResult::ListFull;
  auto joined = JoinLines(bytes, FavoriteLine(entry));
  if (!joined) return AppendResult::NotWritten;
  return ReplaceFileContents(path, *joined) ? AppendResult::Appended : AppendResult::NotWritten;
}

AppendManyResult AppendNewFavorites(const std::vector<std::string>& entries) {
  AppendManyResult done;
  const std::string path = FavoritesPath();
  const FileLock lock(path);
  switch (lock.state()) {
    case LockState::Held: break;
    case LockState::InUse: done.result = AppendResult::InUse; return done;
    case LockState::CannotLock: done.result = AppendResult::CannotLock; return done;
    case LockState::NoFolder: return done;
  }
  bool missing = false;
  std::string bytes;
  if (auto old = ReadFileBytes(path, &missing)) bytes = std::move(*old);
  else if (!missing) return done;
  const FavoritesRead now = ParseFavorites(bytes, SIZE_MAX);
  // Entries are compared as they read back from the file, so that one the
  // line stores escaped still counts as present.
  std::unordered_set<std::string> held(now.entries.begin(), now.entries.end());
  std::size_t room = now.entries.size() < kFavoritesCapacity ? kFavoritesCapacity - now.entries.size() : 0;
  std::string lines;
  for (const std::string& entry : entries) {
    std::string line = FavoriteLine(entry);
    std::string stored = ParseFavorites(line).entries.front();
    if (held.count(stored)) {
      ++done.present;
    } else if (room == 0) {
      ++done.no_room;
    } else {
      held.insert(std::move(stored));
      lines += line;
      --room;
      ++done.appended;
    }
  }
  if (done.appended == 0) {
    done.result = done.no_room ? AppendResult::ListFull : AppendResult::Appended;
    return done;
  }
  auto joined = JoinLines(bytes, lines);
  if (!joined || !ReplaceFileContents(path, *joined)) {
    done.result = AppendResult::NotWritten;
    done.appended = 0;
    return done;
  }
  done.result = AppendResult::Appended;
  return done;
}

FavoritesRead ReadFavorites() {
  const auto bytes = ReadFileBytes(FavoritesPath());
  if (!bytes) return {};
  return ParseFavorites(*bytes);
}

bool DeleteFavorite(const std::vector<std::string>& shown, std::size_t index, LockState* lock_state) {
  if (index >= shown.size()) return false;
  const std::string path = FavoritesPath();
  const FileLock lock(path);
  if (lock_state) *lock_state = lock.state();
  if (!lock.held()) return false;
  FavoritesRead now = ReadFavorites();
  if (!now.ok) return false;
  std::vector<std::string> kept;
  if (now.entries == shown) {
    // The file as the user saw it: every other entry stays.
    kept = shown;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
    kept.erase(std::remove(kept.begin(), kept.end(), std::string()), kept.end());
  } else {
    // Another program changed the file since: take only the chosen entry
    // out of what it holds now, so that nothing it added is lost.
    kept = std::move(now.entries);
    const auto found = std::find(kept.begin(), kept.end(), shown[index]);
    if (found == kept.end()) return true;  // already gone
    kept.erase(found);
  }
  return RewriteFavorites(kept);
}

bool RewriteFavorites(const std::vector<std::string>& entries) {
  std::size_t size = 0;
  for (const auto& e : entries) size += e.size() + 4;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& e : entries) bytes += FavoriteLine(e);
  return ReplaceFileContents(FavoritesPath(), bytes);
}

}  // namespace tarnwick
