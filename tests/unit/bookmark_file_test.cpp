/*
 * Checks the path of bookmarks from browsers into the favorites list and back out.
 * ReadBookmarkFile turns an HTML export or a places database into a BookmarkRead, which carries
 * the links, a count of skipped ones and an error text; ParseBookmarkHtml does the same for HTML
 * already in memory. ImportBookmarks appends such a result to the favorites file, while
 * BookmarksOfFavorites and BookmarkHtml go the other way. The import tests fill in a BookmarkRead
 * by hand, so they need no browser file.
 */
#include "favorites/bookmark_file.h"
#include "favorites/favorites_file.h"

#include "support/places.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::TempAppDir;
using namespace std::string_literals;

std::string Fixture(const std::string& name) { return std::string(TARNWICK_FIXTURES) + "/bookmarks/" + name; }

// Leaves out the titles, so that the table of hostile input needs to state only the addresses it
// expects.
std::vector<std::string> Addresses(const BookmarkRead& read) {
  std::vector<std::string> out;
  for (const Bookmark& b : read.bookmarks) out.push_back(b.address);
  return out;
}

// Each browser's export, written by its published format: the links it
// holds, in order, with folders flattened; what is no web or file address
// is skipped.
TEST(BookmarkFile, ReadsEachBrowsersExport) {
  struct Case {
    const char* file;
    std::vector<Bookmark> expected;
    std::size_t skipped;
  };
  // The repeated falkon.org link is expected twice: reading keeps duplicates, and only the import
  // drops them.
  const Case cases[] = {
      {"firefox.html",
       {{"https://support.mozilla.org/products/firefox", "Get Help"},
        {"https://www.mozilla.org/about/?utm_source=a&utm_medium=b", "About Us & More"},
        {"http://127.0.0.1:8080/caf%C3%A9", "Caf\u00e9 \u2014 local"}},
       2},  // place: and javascript:
      {"chromium.html",
       {{"https://www.debian.org/", "Debian -- The Universal Operating System"},
        {"https://docs.gtk.org/gtk3/", "GTK 3"},
        {"file:///home/user/notes.html", "notes.html"}},
       1},  // data:
      {"epiphany.html",
       {{"https://wiki.gnome.org/Apps/Web", "Web \u2013 GNOME Wiki"}, {"https://gitlab.gnome.org/", "GNOME <GitLab>"}},
       1},  // about:
      {"falkon.html",
       {{"https://www.falkon.org/", "Falkon"},
        {"https://kde.org/", "KDE Community Home"},
        {"https://www.falkon.org/", "Falkon again"},
        {"http://localhost:8000/a%20b", "Spaced"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const BookmarkRead read = ReadBookmarkFile(Fixture(c.file));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bookmarks, c.expected);
    EXPECT_EQ(read.skipped, c.skipped);
  }
}

// Hostile files: the reader keeps going, adds only web and file addresses,
// and needs no stack for folders.
TEST(BookmarkFile, HostileInputGivesOnlyWebAndFileAddresses) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<DL><p><DT><H3>f</H3>\n";
  deep += "<DT><A HREF=\"https://deep.example/\">Deep</A>\n";
  for (int i = 0; i < 10000; ++i) deep += "</DL><p>\n";

  struct Case {
    const char* name;
    std::string html;
    std::vector<std::string> expected;
    std::size_t skipped;
  };
  // An anchor without HREF is not counted as skipped, but one with an empty HREF is. An unclosed
  // quote swallows the tag after it, so the links to b and c together count as one skipped. A NUL
  // in the address rejects the link, while a NUL in the title does not.
  const Case cases[] = {
      {"nested 10000 deep", deep, {"https://deep.example/"}, 0},
      {"skipped schemes",
       "<A HREF=\"javascript:void(0)\">j</A><A HREF=\" JavaScript:x\">J</A><a href=data:text/html,x>d</a>"
       "<A HREF=\"\">empty</A><A HREF=\"http://\">no host</A><A HREF=\"http://h/\">ok</A>",
       {"http://h/"},
       5},
      {"unclosed quote runs to the end", "<A HREF=\"http://a/\">a</A><A HREF=\"http://b/>b</A>\n<A HREF=\"http://c/\">",
       {"http://a/"},
       1},
      {"scheme in capitals", "<A HREF=\"HTTPS://Host/P\">x</A>", {"https://Host/P"}, 0},
      {"link at the very end", "<A HREF=http://end/", {"http://end/"}, 0},
      {"tag cut short", "<A", {}, 0},
      {"anchor without address", "<A NAME=\"x\">x</A>", {}, 0},
      {"comment hides a link", "<!-- <A HREF=\"http://hidden/\">h</A> --><A HREF=\"http://seen/\">s</A>",
       {"http://seen/"},
       0},
      {"NUL bytes", "<A HREF=\"http://a/\0b\">t\0t</A><A HREF=\"http://n/\">\0</A>"s,
       {"http://n/"},
       1},
      {"control characters in the address", "<A HREF=\"http://a/\tb\">t</A><A HREF=\"http://a/&#10;b\">t</A>", {}, 2},
      {"invalid UTF-8 address", "<A HREF=\"http://a/\xff\">t</A>", {}, 1},
      {"other tags beginning with A", "<ABBR HREF=\"http://no/\">x</ABBR><AREA HREF=\"http://no/\">", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BookmarkRead read = ParseBookmarkHtml(c.html);
    // Malformed markup is not a failure: ok stays true, and unusable links only raise the skipped
    // count.
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(Addresses(read), c.expected);
    EXPECT_EQ(read.skipped, c.skipped);
    for (const Bookmark& b : read.bookmarks) EXPECT_TRUE(IsBookmarkAddress(b.address)) << b.address;
  }
}

TEST(BookmarkFile, TitlesAreMendedUtf8WithReferencesDecoded) {
  // The stray byte 0xFF, the reference to 0 and the one to 0x110000, just past the last code point
  // 0x10FFFF, each become U+FFFD. A numeric reference is decoded even without its semicolon, and
  // an unknown name stays as written.
  const BookmarkRead read = ParseBookmarkHtml(
      "<A HREF=\"http://a/\">\xff bad &#0; &#x110000; &#65 &bogus; &lt;b&gt;</A>");
  ASSERT_EQ(read.bookmarks.size(), 1u);
  EXPECT_EQ(read.bookmarks[0].title, "\ufffd bad \ufffd \ufffd A &bogus; <b>");
}

TEST(BookmarkFile, AHundredThousandEntriesAreAllRead) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<DT><A HREF=\"http://h/" + std::to_string(i) + "\">t</A>\n";
  const BookmarkRead read = ParseBookmarkHtml(html);
  ASSERT_EQ(read.bookmarks.size(), 100000u);
  EXPECT_EQ(read.bookmarks.back().address, "http://h/99999");
}

TEST(BookmarkFile, ExportReadsBackAsTheSameBookmarks) {
  // The quotes, ampersand and angle brackets have to be escaped on export; a bare quote in the
  // first address would end its HREF early.
  const std::vector<Bookmark> bookmarks = {
      {"https://a.example/?q=1&r=\"2\"", "Tom & Jerry <3> \"quoted\""},
      {"file:///tmp/x.html", "file:///tmp/x.html"},
      {"http://127.0.0.1:1/\u00e9", "\u00e9t\u00e9"},
  };
  const std::string html = BookmarkHtml(bookmarks);
  // With position 0, rfind can match only at the very start, so this is a prefix test.
  EXPECT_EQ(html.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>", 0), 0u);
  const BookmarkRead read = ParseBookmarkHtml(html);
  EXPECT_EQ(read.bookmarks, bookmarks);
  EXPECT_EQ(read.skipped, 0u);
}

TEST(BookmarkFile, FavoritesExportTitledFromHistoryElseByAddress) {
  const std::vector<std::string> entries = {"http://known/", "example.org", "javascript:x", "", "/tmp/page.html"};
  // An empty string from the lookup means that no title is known, and the completed address then
  // serves as the title.
  const auto bookmarks = BookmarksOfFavorites(entries, [](const std::string& address) {
    return address == "http://known/" ? std::string("Known page") : std::string();
  });
  const std::vector<Bookmark> expected = {{"http://known/", "Known page"},
                                          {"http://example.org/", "http://example.org/"},
                                          {"file:///tmp/page.html", "file:///tmp/page.html"}};
  EXPECT_EQ(bookmarks, expected);
}

TEST(BookmarkFile, PlacesDatabaseReadFromACopyWithItsLog) {
  TempAppDir dir(false);
  const std::string path = dir.file("places.sqlite");
  test::MakePlaces(path, true);
  const std::string open = path + ".open";
  const std::string before = dir.read("places.sqlite.open");
  const BookmarkRead read = ReadBookmarkFile(open);
  ASSERT_TRUE(read.ok) << read.error;
  const std::vector<Bookmark> expected = {{"https://www.mozilla.org/", "Own title"},
                                          {"http://127.0.0.1/page", "Page title"},
                                          {"https://late.example/", "Late"}};
  EXPECT_EQ(read.bookmarks, expected);
  EXPECT_EQ(read.skipped, 2u);  // place: and javascript:
  // The profile's files are left as they were, and nothing is added beside them.
  EXPECT_EQ(dir.read("places.sqlite.open"), before);
  // SQLite puts a -shm file beside a write-ahead-log database that it opens, so its absence shows
  // that the original was not opened in place.
  EXPECT_FALSE(dir.exists("places.sqlite.open-shm"));
}

TEST(BookmarkFile, UnreadableFilesFailWithAReason) {
  TempAppDir dir(false);
  // The length is passed because the literal holds a NUL: 15 characters, the NUL and 7 of garbage
  // make 23. The first 16 bytes are the signature of an SQLite file, so only what follows them is
  // broken.
  dir.write("broken.sqlite", std::string("SQLite format 3\0garbage", 23));
  for (const std::string& path : {dir.file("missing.html"), dir.file("broken.sqlite")}) {
    SCOPED_TRACE(path);
    const BookmarkRead read = ReadBookmarkFile(path);
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.error.empty());
  }
}

TEST(BookmarkFile, ImportAppendsOnlyNewAddressesInOneRewrite) {
  TempAppDir dir;
  // The last entry lacks its closing quote and line ending. The import must still keep it as an
  // entry of its own and not run the first new address into it.
  dir.write(kFavoritesFile, "\"http://old/\"\r\n\"unfinished");
  BookmarkRead read;
  read.ok = true;
  read.skipped = 3;
  read.bookmarks = {{"http://old/", "o"}, {"http://new/1", "a"}, {"http://new/1", "dup"}, {"http://new/\"2\"", "b"}};
  const ImportCount count = ImportBookmarks(read);
  EXPECT_TRUE(count.ok);
  EXPECT_EQ(count.added, 2u);
  // The 3 skipped while reading, plus the address already in the list and the one repeated within
  // the import.
  EXPECT_EQ(count.skipped, 5u);
  const FavoritesRead after = ReadFavorites();
  // The favorites file puts its entries in quotes, so quotes inside an address are stored as %22.
  const std::vector<std::string> expected = {"http://old/", "unfinished", "http://new/1", "http://new/%222%22"};
  EXPECT_EQ(after.entries, expected);
  // Imported again: nothing new.
  const ImportCount again = ImportBookmarks(read);
  EXPECT_EQ(again.added, 0u);
  // The 3 from reading plus all 4 bookmarks. The address with quotes is recognised too, although
  // the file holds it in its %22 form.
  EXPECT_EQ(again.skipped, 7u);
}

TEST(BookmarkFile, ImportStopsAtTheFullList) {
  TempAppDir dir;
  std::string bytes;
  // Fills the list to two short of its capacity, so that only two of the five bookmarks below find
  // room.
  for (std::size_t i = 0; i + 2 < kFavoritesCapacity; ++i) bytes += "\"e" + std::to_string(i) + "\"\r\n";
  dir.write(kFavoritesFile, bytes);
  BookmarkRead read;
  read.ok = true;
  for (int i = 0; i < 5; ++i) read.bookmarks.push_back({"http://n/" + std::to_string(i), ""});
  const ImportCount count = ImportBookmarks(read);
  EXPECT_TRUE(count.ok);
  // A full list is reported by its own flag and is not an error, so ok stays true and what fitted
  // is kept.
  EXPECT_TRUE(count.full);
  EXPECT_EQ(count.added, 2u);
  EXPECT_EQ(count.skipped, 3u);
  const FavoritesRead after = ReadFavorites();
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.entries.size(), kFavoritesCapacity);
}

TEST(BookmarkFile, ImportIntoAMissingFolderWritesNothing) {
  TempAppDir dir(false);
  BookmarkRead read;
  read.ok = true;
  read.bookmarks = {{"http://n/", ""}};
  const ImportCount count = ImportBookmarks(read);
  EXPECT_FALSE(count.ok);
  // The address was new, but nothing counts as added when the file could not be written.
  EXPECT_EQ(count.added, 0u);
  EXPECT_FALSE(dir.exists(kFavoritesFile));
}

}  // namespace
}  // namespace tarnwick
