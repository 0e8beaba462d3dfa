/*
 * Runs the reading, appending, rewriting and deleting of favorites against a real file in a
 * temporary application folder. The functions under test take no path, so a TempAppDir has to be
 * alive before they are called. A test typically puts exact bytes at kFile, calls an operation,
 * and compares the raw bytes, the entries read back, or both. The raw bytes matter as much as the
 * entries, because the file is a fixed format of quoted Windows-1252 lines with CR LF. Failure
 * tests also list the folder, to show that nothing was left beside the file.
 */
#include "favorites/favorites_file.h"

#include "support/files.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::FileSizeLimit;
using test::TempAppDir;
using Entries = std::vector<std::string>;

// Relative to the TempAppDir folder. By default the Favorites folder is there but this file is
// not, so a test that wants content has to write it first.
constexpr const char* kFile = "Favorites/Favorites.ini";

// Numbered entries "e0", "e1", ... as the file stores them.
std::string NumberedFile(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += "\"e" + std::to_string(i) + "\"\r\n";
  return bytes;
}

// The order of a directory iterator is unspecified, so comparing the result with a fixed list
// works only for folders with at most one entry, as here.
std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

TEST(FavoritesFile, AppendWritesQuotedLinesWithCrLf) {
  TempAppDir dir;
  ASSERT_FALSE(dir.exists(kFile));

  // The folder exists but the file does not: the first append has to create it.
  EXPECT_EQ(AppendFavorite("x"), AppendResult::Appended);
  EXPECT_EQ(dir.read(kFile), std::string("\x22x\x22\x0D\x0A"));  // 5 bytes: 34, x, 34, 13, 10

  // An empty entry is stored as a bare pair of quotes, so it still takes a line and comes back
  // from the read as an entry of its own.
  EXPECT_EQ(AppendFavorite(""), AppendResult::Appended);
  EXPECT_EQ(AppendFavorite("http://a.test/?q=1,2"), AppendResult::Appended);
  EXPECT_EQ(AppendFavorite("x"), AppendResult::Appended);  // duplicates are kept
  EXPECT_EQ(dir.read(kFile), "\"x\"\r\n\"\"\r\n\"http://a.test/?q=1,2\"\r\n\"x\"\r\n");

  const FavoritesRead read = ReadFavorites();
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.entries, (Entries{"x", "", "http://a.test/?q=1,2", "x"}));
}

TEST(FavoritesFile, AppendAfterAnUnfinishedEndKeepsEveryEntryAndAddsOne) {
  struct Case {
    const char* before;  // the file, its end unfinished
    const char* after;
    Entries entries;     // what a read gives afterwards
  };
  // In the first case the quote is closed but the line is not, so a CR LF goes in before the new
  // entry. In the last case the file does end in CR LF, but inside an open quote, so the final
  // bytes alone do not tell whether an entry is finished.
  const Case cases[] = {
      {"\"a\"", "\"a\"\r\n\"b\"\r\n", {"a", "b"}},
      // The comma has ended the entry already: a line end after it would
      // read as an empty entry of its own.
      {"\"a\",", "\"a\",\"b\"\r\n", {"a", "b"}},
      {"a,", "a,\"b\"\r\n", {"a", "b"}},
      // A quote that never closes runs to the end of the file, line ends
      // included: it is closed first, or it would take in the new line.
      {"\"a,", "\"a,\"\r\n\"b\"\r\n", {"a,", "b"}},
      {"\"a\r\n", "\"a\r\n\"\r\n\"b\"\r\n", {"a\r\n", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    TempAppDir dir;
    dir.write(kFile, c.before);
    EXPECT_EQ(AppendFavorite("b"), AppendResult::Appended);
    EXPECT_EQ(dir.read(kFile), c.after);
    EXPECT_EQ(ReadFavorites().entries, c.entries);
  }
}

TEST(FavoritesFile, ReadingRules) {
  struct Case {
    const char* name;
    std::string bytes;
    Entries entries;
  };
  // Commas and line ends part entries only outside quotes, and the line end after the last entry
  // opens no further one: the "blank line" case has three line ends and gives three entries. In
  // the last case the bytes are Windows-1252 and the result is UTF-8, so E9 becomes C3 A9 and 80
  // becomes E2 82 AC.
  const Case cases[] = {
      {"empty file", "", {}},
      {"comma inside quotes", "\"http://a/?x=1,2\"\r\n\"b\"\r\n", {"http://a/?x=1,2", "b"}},
      {"unquoted commas", "a,b,c\r\n", {"a", "b", "c"}},
      {"blank line", "\"a\"\r\n\r\n\"b\"\r\n", {"a", "", "b"}},
      {"empty quotes", "\"\"\r\n", {""}},
      {"leading spaces", "   \"a\"\r\n  b\r\n", {"a", "b"}},
      {"spaces inside quotes kept", "\" a b \"\r\n", {" a b "}},
      {"quoted entry across a line end", "\"a\r\nb\"\r\n\"c\"\r\n", {"a\r\nb", "c"}},
      {"quoted entry across several lines", "\"a\r\n\r\nb, c\nd\"\r\n", {"a\r\n\r\nb, c\nd"}},
      {"unclosed quote runs to the end", "\"abc, d\r\ne\r\n", {"abc, d\r\ne\r\n"}},
      {"text after closing quote ignored", "\"a\" junk\r\n\"b\"xx,\"c\"\r\n", {"a", "b", "c"}},
      {"numbers are text", "0012,1e3\r\n", {"0012", "1e3"}},
      {"last line without line end", "\"a\"\r\n\"b\"", {"a", "b"}},
      {"bare LF line ends", "\"a\"\n\"b\"\n", {"a", "b"}},
      {"Windows-1252 bytes", "\"caf\xE9 \x80\"\r\n", {"caf\xC3\xA9 \xE2\x82\xAC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempAppDir dir;
    dir.write(kFile, c.bytes);
    const FavoritesRead read = ReadFavorites();
    // An empty file is a good read with no entries, unlike a missing file, for which ok is false.
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.entries, c.entries);
  }
}

TEST(FavoritesFile, ReadHoldsAtMost1001Entries) {
  TempAppDir dir;
  dir.write(kFile, NumberedFile(1001));
  FavoritesRead read = ReadFavorites();
  EXPECT_TRUE(read.ok);
  ASSERT_EQ(read.entries.size(), 1001u);
  EXPECT_EQ(read.entries.back(), "e1000");

  // One entry too many clears ok, yet the first 1001 entries, e0 to e1000, are still returned. A
  // caller has to look at ok to know that the list was cut.
  dir.write(kFile, NumberedFile(1002));
  read = ReadFavorites();
  EXPECT_FALSE(read.ok);
  ASSERT_EQ(read.entries.size(), 1001u);
  EXPECT_EQ(read.entries.front(), "e0");
  EXPECT_EQ(read.entries.back(), "e1000");

  // Trailing spaces after the last line are one more (empty) entry.
  dir.write(kFile, NumberedFile(1001) + " ");
  EXPECT_FALSE(ReadFavorites().ok);
}

TEST(FavoritesFile, AppendRefusesAnEntryBeyondWhatAReadHolds) {
  TempAppDir dir;
  dir.write(kFile, NumberedFile(1000));
  // 1000 entries plus this one make 1001, exactly what a read holds, so it is accepted. The next
  // append is refused and must leave the file's bytes as they were.
  EXPECT_EQ(AppendFavorite("last"), AppendResult::Appended);
  const FavoritesRead read = ReadFavorites();
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.entries.size(), 1001u);

  const std::string full = dir.read(kFile);
  EXPECT_EQ(AppendFavorite("one too many"), AppendResult::ListFull);
  EXPECT_EQ(dir.read(kFile), full);

  // A file that an earlier version let grow past the limit stays as it is.
  dir.write(kFile, NumberedFile(1500));
  EXPECT_EQ(AppendFavorite("more"), AppendResult::ListFull);
  EXPECT_EQ(dir.read(kFile), NumberedFile(1500));
}

// Rewrite and append create the file when it is missing but not the folder around it, so without
// Favorites they fail and the application folder stays empty.
TEST(FavoritesFile, MissingFolderFailsEveryOperationAndCreatesNothing) {
  TempAppDir dir(/*folders=*/false);
  const FavoritesRead read = ReadFavorites();
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_FALSE(RewriteFavorites({"a"}));
  EXPECT_EQ(AppendFavorite("a"), AppendResult::NotWritten);
  EXPECT_FALSE(dir.exists("Favorites"));
  EXPECT_TRUE(FolderListing(dir.path()).empty());
}

TEST(FavoritesFile, MissingFileFailsTheReadOnly) {
  TempAppDir dir;
  EXPECT_FALSE(ReadFavorites().ok);
  // A rewrite needs no earlier file. With no entries it leaves a file of zero bytes, which turns
  // the failing read into a good, empty one.
  EXPECT_TRUE(RewriteFavorites({}));
  EXPECT_TRUE(dir.exists(kFile));
  EXPECT_EQ(dir.read(kFile), "");
  const FavoritesRead read = ReadFavorites();
  EXPECT_TRUE(read.ok);
  EXPECT_TRUE(read.entries.empty());
}

TEST(FavoritesFile, AFileThatIsAFolderFailsEveryOperation) {
  TempAppDir dir;
  std::filesystem::create_directory(dir.file(kFile));
  // A folder with something in it cannot be taken away by a plain remove, so an attempt to replace
  // it with a file has to fail.
  std::filesystem::create_directory(dir.file(std::string(kFile) + "/inside"));
  EXPECT_FALSE(ReadFavorites().ok);
  EXPECT_FALSE(RewriteFavorites({"a"}));
  EXPECT_EQ(AppendFavorite("a"), AppendResult::NotWritten);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file(kFile)));
  // Only the original name may be there: a failed rewrite or append must not leave a helper file
  // behind.
  EXPECT_EQ(FolderListing(dir.file("Favorites")), (std::vector<std::string>{"Favorites.ini"}));
}

TEST(FavoritesFile, RewriteReplacesTheFileWithTheEntriesInOrder) {
  TempAppDir dir;
  dir.write(kFile, "\"a\"\r\n\"b\"\r\n\"c\"\r\n");
  EXPECT_TRUE(RewriteFavorites({"c", "a,b", ""}));
  EXPECT_EQ(dir.read(kFile), "\"c\"\r\n\"a,b\"\r\n\"\"\r\n");
  // Rewriting with no entries empties the file but does not delete it.
  EXPECT_TRUE(RewriteFavorites({}));
  EXPECT_EQ(dir.read(kFile), "");
}

TEST(FavoritesFile, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  TempAppDir dir;
  const std::string old = NumberedFile(20);
  // Each of these lines takes 42 bytes with its quotes and line end, 16800 in total, far more than
  // the limit below lets through. The old list is 130 bytes long.
  const Entries many(400, "http://many.test/a/long/enough/address");
  {
    dir.write(kFile, old);
    // Starts as true, so the check below passes only if the call really returned false.
    bool rewritten = true;
    {
      // The limit lives in its own block so that it has ended before the checks run. At 330 bytes
      // it lets part of the new list through but not the whole.
      FileSizeLimit limit(old.size() + 200);
      ASSERT_TRUE(limit.ok());
      rewritten = RewriteFavorites(many);
    }
    EXPECT_FALSE(rewritten);
    EXPECT_EQ(dir.read(kFile), old);
    EXPECT_EQ(FolderListing(dir.file("Favorites")), (std::vector<std::string>{"Favorites.ini"}));
  }
  {
    dir.write(kFile, old);
    AppendResult appended = AppendResult::Appended;
    {
      // Room for two more bytes, while the new line needs 20. An append that stopped there would
      // leave a broken piece at the end of the old list.
      FileSizeLimit limit(old.size() + 2);
      ASSERT_TRUE(limit.ok());
      appended = AppendFavorite("http://one.test/");
    }
    EXPECT_EQ(appended, AppendResult::NotWritten);
    EXPECT_EQ(dir.read(kFile), old);
    EXPECT_EQ(FolderListing(dir.file("Favorites")), (std::vector<std::string>{"Favorites.ini"}));
  }
}

TEST(FavoritesFile, EntriesAreStoredSoThatTheyReadBackWhole) {
  struct Case {
    std::string entry;   // UTF-8, as in the address box
    std::string line;    // the bytes stored
    std::string reads;   // what a read gives back
  };
  // A quote, CR or LF inside an entry would break the format, so each is stored percent-encoded,
  // as %22, %0D and %0A. Characters that Windows-1252 lacks are stored as their percent-encoded
  // UTF-8 bytes, and those it has, like E9, as one byte. Encoded characters stay encoded when
  // read, so the text may differ from what was added.
  const Case cases[] = {
      {"http://q.test/?s=\"a b\"", "\"http://q.test/?s=%22a b%22\"\r\n", "http://q.test/?s=%22a b%22"},
      {"http://\xE6\x97\xA5.test/\xD0\xB6", "\"http://%E6%97%A5.test/%D0%B6\"\r\n",
       "http://%E6%97%A5.test/%D0%B6"},
      {"http://caf\xC3\xA9.test/\xE2\x82\xAC", "\"http://caf\xE9.test/\x80\"\r\n",
       "http://caf\xC3\xA9.test/\xE2\x82\xAC"},
      {"a\r\nb", "\"a%0D%0Ab\"\r\n", "a%0D%0Ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TempAppDir dir;
    ASSERT_EQ(AppendFavorite(c.entry), AppendResult::Appended);
    EXPECT_EQ(dir.read(kFile), c.line);
    // Rewrite has to encode entries just as append does, so two copies give the same line twice.
    ASSERT_TRUE(RewriteFavorites({c.entry, c.entry}));
    EXPECT_EQ(dir.read(kFile), c.line + c.line);
    const FavoritesRead read = ReadFavorites();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.entries, (Entries{c.reads, c.reads}));
  }
}

TEST(FavoritesFile, DeleteTakesOutTheChosenEntryAndKeepsWhatAnotherProgramAddedMeanwhile) {
  struct Case {
    const char* name;
    Entries shown;      // the panel's list when the user chose
    std::size_t index;  // the entry chosen
    std::string file;   // the file at the moment of the delete
    Entries after;
  };
  // The entry is found by its text in the file as it is now, not by its position in the shown
  // list. In the last case index 0 means "x", which by now stands second in the file, and only the
  // first of its two copies goes.
  const Case cases[] = {
      {"unchanged", {"a", "b", "c"}, 1, "\"a\"\r\n\"b\"\r\n\"c\"\r\n", {"a", "c"}},
      {"unchanged, empty entries dropped", {"a", "", "b"}, 0, "\"a\"\r\n\"\"\r\n\"b\"\r\n", {"b"}},
      {"added meanwhile", {"a", "b", "c"}, 1, "\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n", {"a", "c", "d"}},
      {"deleted meanwhile", {"a", "b"}, 1, "\"a\"\r\n", {"a"}},
      {"duplicates: the first goes", {"x", "y"}, 0, "\"y\"\r\n\"x\"\r\n\"x\"\r\n", {"y", "x"}},
  };
  for (const Case& c : cases) {
    TempAppDir dir;
    dir.write(kFile, c.file);
    // The result is true even when the chosen entry is already gone from the file, since the
    // wanted state has been reached.
    EXPECT_TRUE(DeleteFavorite(c.shown, c.index)) << c.name;
    EXPECT_EQ(ReadFavorites().entries, c.after) << c.name;
  }
}

}  // namespace
}  // namespace tarnwick
