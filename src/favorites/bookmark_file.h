#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Bookmarks as other browsers keep them: the Netscape bookmark file, the HTML
// that GNOME Web, Falkon, Firefox and Chromium export and import, and a
// Firefox profile's places.sqlite. Folders are flattened: a bookmark is its
// address and its title, in the order the file lists them.

struct Bookmark {
  std::string address;
  std::string title;
  bool operator==(const Bookmark&) const = default;
};

struct BookmarkRead {
  std::vector<Bookmark> bookmarks;
  // Links whose address is no web or file address (javascript:, data:,
  // place:, about:, empty or broken ones), which are left out.
  std::size_t skipped = 0;
  bool ok = false;     // the file was read (whatever it held)
  std::string error;   // why not, in words, when !ok
};

// True for an address a bookmark may bring in: http:, https: or file:, with a
// host for the web ones, valid UTF-8, and no spaces or control characters.
bool IsBookmarkAddress(std::string_view address);

// The bookmarks of a Netscape bookmark file's bytes. Any bytes are accepted:
// broken HTML, NUL bytes, folders nested to any depth (the reader keeps no
// stack) and any number of entries, in time linear in the input. Titles are
// the link's text with its character references decoded and its white space
// collapsed; a title that is not valid UTF-8 is mended.
BookmarkRead ParseBookmarkHtml(std::string_view bytes);

// The bookmarks of a Firefox profile's places.sqlite. Firefox keeps the file
// locked and changes it while it runs, so the file (with its write-ahead log,
// when there is one) is copied into a temporary folder first and the copy is
// opened read-only; the copy is removed before the call returns.
BookmarkRead ReadPlacesDatabase(const std::string& path);

// Either kind, told apart by the file's first bytes.
BookmarkRead ReadBookmarkFile(const std::string& path);

// A Netscape bookmark file holding the bookmarks in order, in one folder,
// as UTF-8 with the characters HTML gives meaning to escaped.
std::string BookmarkHtml(const std::vector<Bookmark>& bookmarks);

enum class AppendResult;

struct ImportCount {
  std::size_t added = 0;
  std::size_t skipped = 0;  // already in the favorites, listed twice, unusable, or no room
  bool ok = false;          // the favorites file was read and written
  bool full = false;        // some were left out because the list is full
  AppendResult written{};   // how the favorites file's append went
};

// Appends the addresses of `read` that the favorites do not already hold
// (and each only once), through the favorites file's append rules: one lock,
// one read, one atomic rewrite. Links skipped by the reader count as skipped.
ImportCount ImportBookmarks(const BookmarkRead& read);

// The bookmarks to export for the favorites' entries: each entry that is, or
// as typed text opens, a web or file address, titled by `title_of` (the
// title history knows for an address, empty when none) or else by the
// address itself.
std::vector<Bookmark> BookmarksOfFavorites(const std::vector<std::string>& entries,
                                           const std::function<std::string(const std::string&)>& title_of);

}  // namespace tarnwick
