#include "favorites/bookmark_file.h"

#include "favorites/favorites_file.h"
#include "platform/engine/address.h"
#include "platform/files/glib_ptr.h"
#include "platform/files/safe_file.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tarnwick {
namespace {

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Appends a character as UTF-8; NUL, surrogates and what lies beyond
// Unicode become U+FFFD.
void AppendCodePoint(std::string& out, gunichar c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  char buffer[6];
  out.append(buffer, g_unichar_to_utf8(c, buffer));
}

// The text with HTML's character references decoded: the named ones the
// browsers write (&amp; &lt; &gt; &quot; &apos; &nbsp;) and numeric ones.
// Anything else stays as written.
std::string DecodeReferences(std::string_view text) {
  static constexpr struct { std::string_view name; gunichar c; } kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    bool decoded = false;
    if (i + 1 < text.size() && text[i + 1] == '#') {
      std::size_t j = i + 2;
      const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
      if (hex) ++j;
      const std::size_t digits_at = j;
      guint64 value = 0;
      while (j < text.size() && j - digits_at < 8 &&
             (hex ? g_ascii_isxdigit(text[j]) : g_ascii_isdigit(text[j]))) {
        value = value * (hex ? 16 : 10) + (hex ? g_ascii_xdigit_value(text[j]) : g_ascii_digit_value(text[j]));
        ++j;
      }
      if (j > digits_at) {
        AppendCodePoint(out, value > 0x10FFFF ? 0xFFFD : static_cast<gunichar>(value));
        i = (j < text.size() && text[j] == ';') ? j : j - 1;
        decoded = true;
      }
    } else {
      for (const auto& named : kNamed) {
        if (text.compare(i + 1, named.name.size(), named.name) == 0) {
          AppendCodePoint(out, named.c);
          i += named.name.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) out += '&';
  }
  return out;
}

// Valid UTF-8 with every run of white space and control characters made one
// space, and none at either end.
std::string CleanTitle(std::string_view raw) {
  GCharPtr valid(g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size())));
  std::string out;
  bool space = false;
  const char* end = valid.get() + std::strlen(valid.get());
  for (const char* p = valid.get(); p < end;) {
    const gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    if (g_unichar_isspace(c) || g_unichar_iscntrl(c) || c == 0xA0) {
      space = true;
    } else {
      if (space && !out.empty()) out += ' ';
      space = false;
      out.append(p, next);
    }
    p = next;
  }
  return out;
}

// g_utf8_make_valid stops at the first NUL: titles lose their NULs first.
std::string WithoutNuls(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

// The attributes of a start tag from `at` (just past its name) to its '>';
// `at` ends past the '>' (or at the end of the text). Only HREF is kept.
std::optional<std::string> ReadHref(std::string_view html, std::size_t& at) {
  std::optional<std::string> href;
  const std::size_t n = html.size();
  while (at < n) {
    while (at < n && (IsHtmlSpace(html[at]) || html[at] == '/')) ++at;
    if (at >= n) break;
    if (html[at] == '>') {
      ++at;
      break;
    }
    const std::size_t name_at = at;
    while (at < n && !IsHtmlSpace(html[at]) && html[at] != '=' && html[at] != '>' && html[at] != '/') ++at;
    const std::string_view name = html.substr(name_at, at - name_at);
    while (at < n && IsHtmlSpace(html[at])) ++at;
    std::string_view value;
    if (at < n && html[at] == '=') {
      ++at;
      while (at < n && IsHtmlSpace(html[at])) ++at;
      if (at < n && (html[at] == '"' || html[at] == '\'')) {
        const char quote = html[at++];
        const std::size_t close = html.find(quote, at);
        const std::size_t end = close == std::string_view::npos ? n : close;
        value = html.substr(at, end - at);
        at = end == n ? n : end + 1;
      } else {
        const std::size_t value_at = at;
        while (at < n && !IsHtmlSpace(html[at]) && html[at] != '>') ++at;
        value = html.substr(value_at, at - value_at);
      }
    }
    if (name.size() == 4 && g_ascii_strncasecmp(name.data(), "href", 4) == 0 && !href)
      href = DecodeReferences(value);
  }
  return href;
}

// An address as a bookmark file holds it, trimmed of the white space around
// it, its scheme in lower case; a space inside becomes %20 as browsers send it.
std::string TidyAddress(std::string_view raw) {
  while (!raw.empty() && IsHtmlSpace(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsHtmlSpace(raw.back())) raw.remove_suffix(1);
  std::string out;
  out.reserve(raw.size());
  for (const char c : raw) {
    if (c == ' ') out += "%20";
    else out += c;
  }
  // The scheme in lower case, as browsers show it ("HTTP://" is "http://").
  for (char& c : out) {
    if (c == ':') break;
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') break;
    c = g_ascii_tolower(c);
  }
  return out;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A temporary folder removed with what it holds when it goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    GError* error = nullptr;
    char* made = g_dir_make_tmp("tarnwick-places-XXXXXX", &error);
    if (made) {
      path_ = made;
      g_free(made);
    } else {
      g_clear_error(&error);
    }
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) g_remove((File() + suffix).c_str());
    g_rmdir(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool made() const { return !path_.empty(); }
  std::string File() const { return path_ + "/places.sqlite"; }

 private:
  std::string path_;
};

bool CopyFile(const std::string& from, const std::string& to, std::string* reason) {
  GObjectPtr<GFile> source(g_file_new_for_path(from.c_str()));
  GObjectPtr<GFile> target(g_file_new_for_path(to.c_str()));
  GError* error = nullptr;
  if (g_file_copy(source.get(), target.get(), G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, &error)) return true;
  if (reason) *reason = error && error->message ? error->message : "The file could not be copied.";
  g_clear_error(&error);
  return false;
}

}  // namespace

bool IsBookmarkAddress(std::string_view address) {
  if (address.empty() || !g_utf8_validate(address.data(), static_cast<gssize>(address.size()), nullptr)) return false;
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  const std::string text(address);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool ok = false;
  if (scheme == "http" || scheme == "https") ok = host && *host;
  else if (scheme == "file") ok = *g_uri_get_path(uri) == '/';
  g_uri_unref(uri);
  return ok;
}

BookmarkRead ParseBookmarkHtml(std::string_view html) {
  BookmarkRead read;
  read.ok = true;
  const std::size_t n = html.size();
  std::size_t at = 0;
  // One pass over the text, from one '<' to the next: only links matter, so
  // folders, however deep, need no stack.
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", at + 4);
      at = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    ++at;
    if (!(at < n && (html[at] == 'a' || html[at] == 'A') && (at + 1 == n || IsHtmlSpace(html[at + 1]) || html[at + 1] == '>'))) continue;
    ++at;
    const std::optional<std::string> href = ReadHref(html, at);
    // The link's text runs to the next tag (its end tag in any file a
    // browser writes; "<" in a title is written as &lt;).
    const std::size_t text_end = std::min(html.find('<', at), n);
    const std::string title = CleanTitle(WithoutNuls(DecodeReferences(html.substr(at, text_end - at))));
    at = text_end;
    if (!href) continue;  // an anchor, not a link
    std::string address = TidyAddress(*href);
    if (!IsBookmarkAddress(address)) {
      ++read.skipped;
      continue;
    }
    read.bookmarks.push_back({std::move(address), title});
  }
  return read;
}

BookmarkRead ReadPlacesDatabase(const std::string& path) {
  BookmarkRead read;
  ScratchFolder scratch;
  if (!scratch.made()) {
    read.error = "No temporary folder could be made.";
    return read;
  }
  const std::string copy = scratch.File();
  if (!CopyFile(path, copy, &read.error)) return read;
  // Changes Firefox has not yet written back into the file are in its log.
  if (g_file_test((path + "-wal").c_str(), G_FILE_TEST_IS_REGULAR) && !CopyFile(path + "-wal", copy + "-wal", &read.error))
    return read;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    read.error = db ? sqlite3_errmsg(db) : "The file could not be opened.";
    sqlite3_close(db);
    return read;
  }
  // Bookmarks are rows of type 1; folders (2) and separators (3) are left
  // out. A bookmark's own title comes first, its page's title after.
  static const char kQuery[] =
      "SELECT p.url, COALESCE(NULLIF(b.title, ''), p.title, '') FROM moz_bookmarks b "
      "JOIN moz_places p ON p.id = b.fk WHERE b.type = 1 ORDER BY b.parent, b.position, b.id";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) {
    read.error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return read;
  }
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const auto* title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    std::string address = TidyAddress(url ? std::string_view(url, sqlite3_column_bytes(statement, 0)) : "");
    if (!IsBookmarkAddress(address)) {
      ++read.skipped;
      continue;
    }
    read.bookmarks.push_back(
        {std::move(address), CleanTitle(WithoutNuls(title ? std::string_view(title, sqlite3_column_bytes(statement, 1)) : ""))});
  }
  if (step != SQLITE_DONE) read.error = sqlite3_errmsg(db);
  else read.ok = true;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return read;
}

BookmarkRead ReadBookmarkFile(const std::string& path) {
  // An SQLite file opens with these 16 bytes.
  static constexpr std::string_view kSqliteHeader("SQLite format 3\0", 16);
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    BookmarkRead read;
    read.error = "The file could not be read.";
    return read;
  }
  if (bytes->compare(0, kSqliteHeader.size(), kSqliteHeader) == 0) return ReadPlacesDatabase(path);
  return ParseBookmarkHtml(*bytes);
}

std::string BookmarkHtml(const std::vector<Bookmark>& bookmarks) {
  std::string html =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n"
      "<DL><p>\n"
      "    <DT><H3>Tarnwick Favorites</H3>\n"
      "    <DL><p>\n";
  for (const Bookmark& b : bookmarks) {
    html += "        <DT><A HREF=\"";
    html += EscapeHtml(b.address);
    html += "\">";
    html += EscapeHtml(b.title);
    html += "</A>\n";
  }
  html += "    </DL><p>\n</DL><p>\n";
  return html;
}

ImportCount ImportBookmarks(const BookmarkRead& read) {
  std::vector<std::string> addresses;
  addresses.reserve(read.bookmarks.size());
  for (const Bookmark& b : read.bookmarks) addresses.push_back(b.address);
  const AppendManyResult appended = AppendNewFavorites(addresses);
  ImportCount count;
  count.written = appended.result;
  count.ok = appended.result == AppendResult::Appended || appended.result == AppendResult::ListFull;
  count.added = appended.appended;
  count.full = appended.no_room > 0;
  count.skipped = read.skipped + (count.ok ? appended.present + appended.no_room : read.bookmarks.size());
  return count;
}

std::vector<Bookmark> BookmarksOfFavorites(const std::vector<std::string>& entries,
                                           const std::function<std::string(const std::string&)>& title_of) {
  std::vector<Bookmark> bookmarks;
  for (const std::string& entry : entries) {
    std::string address = IsBookmarkAddress(entry) ? entry : AddressFromText(entry);
    if (!IsBookmarkAddress(address)) continue;
    std::string title = title_of ? CleanTitle(WithoutNuls(title_of(address))) : std::string();
    if (title.empty()) title = CleanTitle(address);
    bookmarks.push_back({std::move(address), std::move(title)});
  }
  return bookmarks;
}

}  // namespace tarnwick
