// Reading a Netscape bookmark file: any bytes read; every bookmark's address
// is a web or file address and its title valid UTF-8 with no control
// characters; and the bookmarks written as a bookmark file and read again
// are the same, none skipped.
#include "favorites/bookmark_file.h"
#include "fuzz.h"

#include <glib.h>

using namespace tarnwick;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const BookmarkRead read = ParseBookmarkHtml(bytes);
  FUZZ_CHECK(read.ok);
  // Each link takes a '<' of its own.
  FUZZ_CHECK(read.bookmarks.size() + read.skipped <= static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<')));
  for (const Bookmark& b : read.bookmarks) {
    FUZZ_CHECK(IsBookmarkAddress(b.address));
    const std::string scheme = b.address.substr(0, b.address.find(':'));
    FUZZ_CHECK(scheme == "http" || scheme == "https" || scheme == "file");
    FUZZ_CHECK(fuzz::IsUtf8(b.title));
    for (const char c : b.title) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  const BookmarkRead again = ParseBookmarkHtml(BookmarkHtml(read.bookmarks));
  FUZZ_CHECK(again.ok && again.skipped == 0);
  FUZZ_CHECK(again.bookmarks == read.bookmarks);
  return 0;
}
