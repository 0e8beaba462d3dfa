/*
 * Checks how names for saved files are made and how running downloads are summed up for display.
 * Names come from a suggested name, a page title or an address, and each must end up as one plain
 * component that the file system accepts, with a fixed fallback when nothing usable is left.
 * DownloadBoard keeps its entries by number; Add, Progress and Remove change them, and the texts
 * and the percentage follow from what is on the board at that moment.
 */
#include "browser/download_board.h"
#include "platform/files/download_target.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(SafeFileName, KeepsOnlyAPlainVisibleName) {
  struct Case { const char* suggested; const char* name; };
  // Both kinds of slash separate folders, and only the last part is kept. Control characters,
  // leading dots, and trailing dots and spaces are then dropped; dir/ has an empty last part and
  // so falls back to download.
  for (const Case c : {Case{"report.zip", "report.zip"},
                       Case{"data 2024.zip", "data 2024.zip"},
                       Case{"../../etc/passwd", "passwd"},
                       Case{"C:\\Users\\x\\evil.exe", "evil.exe"},
                       Case{".bashrc", "bashrc"},
                       Case{"a\nb\tc.txt", "abc.txt"},
                       Case{"name. . ", "name"},
                       Case{"", "download"},
                       Case{"..", "download"},
                       Case{"dir/", "download"},
                       Case{"Über.pdf", "Über.pdf"}}) {
    EXPECT_EQ(SafeFileName(c.suggested), c.name) << c.suggested;
  }
}

TEST(SafeFileName, CutsALongNameToWhatTheFileSystemTakesKeepingItsExtension) {
  const std::string e_acute = "\xC3\xA9";  // two bytes
  struct Case { std::string suggested; std::string ends_with; };
  for (const Case& c : {Case{std::string(300, 'a') + ".pdf", ".pdf"},
                        Case{"x" + [&] { std::string s; for (int i = 0; i < 150; ++i) s += e_acute; return s; }() + ".tar.gz", ".gz"},
                        Case{std::string(300, 'b'), "b"},
                        Case{std::string(250, 'c') + "." + std::string(40, 'd'), "d"}}) {
    const std::string name = SafeFileName(c.suggested);
    EXPECT_LE(name.size(), kMaxNameBytes) << c.suggested;
    // One byte of slack is allowed for two-byte letters: when the limit falls inside one, the
    // whole letter goes and the name ends a byte short.
    EXPECT_GE(name.size(), kMaxNameBytes - 1) << "no more is cut than needed";
    EXPECT_TRUE(g_utf8_validate(name.c_str(), -1, nullptr)) << "cut inside a character: " << name;
    EXPECT_EQ(name.substr(name.size() - c.ends_with.size()), c.ends_with) << c.suggested;
  }
  const std::string fits(255, 'f');
  EXPECT_EQ(SafeFileName(fits), fits);
}

TEST(PartialNameTemplate, FitsBesideAnyNameTheFileSystemTakesWithTheEnginesSuffix) {
  // The template adds 12 bytes and .wkdownload another 11. A chosen name of 243 bytes would reach
  // 255 with the template alone, so it has to be shortened to leave room for the second suffix.
  for (const std::size_t length : {5u, 100u, 243u, 244u, 250u, 255u}) {
    // The four bytes of .mkv are taken off the count, so the file name is exactly length bytes
    // long.
    const std::string chosen = "/home/u/Downloads/" + std::string(length - 4, 'n') + ".mkv";
    const std::string partial = PartialNameTemplate(chosen);
    const std::string name = partial.substr(partial.rfind('/') + 1);
    EXPECT_EQ(partial.rfind("/home/u/Downloads/", 0), 0u) << "beside the chosen file";
    EXPECT_LE(name.size() + std::string(".wkdownload").size(), kMaxNameBytes) << length;
    // Any cut has to fall on the chosen name, with this ending left whole.
    EXPECT_EQ(name.substr(name.size() - 12), ".XXXXXX.part") << length;
    if (length <= 200) {
      EXPECT_EQ(partial, chosen + ".XXXXXX.part");
    }
  }
}

TEST(PrintFileName, IsThePagesTitleMadeSafeWholeCharactersAtMost200Bytes) {
  struct Case { std::string title; std::string name; };
  const std::string long_ascii(250, 'a');
  // Two-byte letters: the cut falls between two of them.
  std::string long_wide;
  for (int i = 0; i < 120; ++i) long_wide += "é";
  // Slashes become dashes here instead of cutting the name: ../secret turns into ..-secret and
  // then loses its leading dots. In the last case x and 99 two-byte letters make 199 bytes, since
  // a 200th would be half a letter.
  for (const Case& c : {Case{"Weekly report", "Weekly report"},
                        Case{"News / Sport \\ Weather", "News - Sport - Weather"},
                        Case{"../secret", "-secret"},
                        Case{".hidden title", "hidden title"},
                        Case{"tab\there", "tabhere"},
                        Case{"", "page"},
                        Case{" . ", "page"},
                        Case{long_ascii, long_ascii.substr(0, 200)},
                        Case{long_wide, long_wide.substr(0, 200)},
                        Case{"x" + long_wide, "x" + long_wide.substr(0, 198)}}) {
    EXPECT_EQ(PrintFileName(c.title), c.name) << c.title;
  }
}

TEST(FileNameFromAddress, IsTheLastPartOfThePathDecoded) {
  struct Case { const char* address; const char* name; };
  // The path is decoded before its last part is taken, so an encoded slash separates folders as
  // well and the third address gives passwd. The query and the fragment are not part of the name.
  for (const Case c : {Case{"http://127.0.0.1:8000/files/report.zip?x=1#top", "report.zip"},
                       Case{"https://example.com/a/data%202024.zip", "data 2024.zip"},
                       Case{"http://example.com/a/..%2F..%2Fetc%2Fpasswd", "passwd"},
                       Case{"http://example.com/", "download"},
                       Case{"not an address", "download"}}) {
    EXPECT_EQ(FileNameFromAddress(c.address), c.name) << c.address;
  }
}

TEST(DownloadBoard, NamesOneCountsSeveralAndSharesTheKnownBytes) {
  DownloadBoard board;
  EXPECT_EQ(board.StatusText(), "");
  EXPECT_FALSE(board.Percent());
  board.Add(1, "a.zip");
  EXPECT_EQ(board.StatusText(), "Saving a.zip (0 bytes)");
  // A total of -1 stands for an unknown length, so the text shows the amount received and there is
  // no percentage.
  board.Progress(1, 3 * 1024 * 1024 / 2, -1);
  EXPECT_EQ(board.StatusText(), "Saving a.zip (1.5 MB)") << "length unknown";
  EXPECT_FALSE(board.Percent());
  board.Progress(1, 50, 200);
  EXPECT_EQ(board.StatusText(), "Saving a.zip (25 %)");
  board.Add(2, "b.zip");
  board.Progress(2, 0, 800);
  // The share is taken over the sums, not averaged per file: 50 of 200 and 0 of 800 make 50 of
  // 1000, which is 5 %.
  EXPECT_EQ(board.StatusText(), "Saving 2 files (5 %)");
  EXPECT_EQ(board.Percent(), 5.0f);
  board.Progress(1, 999, 200);  // more than announced counts as whole
  // 999 is capped at the announced 200, giving 200 of 1000.
  EXPECT_EQ(board.Percent(), 20.0f);
  EXPECT_TRUE(board.Remove(1));
  // Removing a number that is no longer on the board returns false and changes nothing.
  EXPECT_FALSE(board.Remove(1));
  EXPECT_EQ(board.StatusText(), "Saving b.zip (0 %)");
  EXPECT_EQ(DownloadBoard::Size(800 * 1024), "800 KB");
}

// A share shows the whole percents received, never more: 199 of 200 bytes
// is 99 %, not 100 % while the file is still short of a byte.
TEST(DownloadBoard, APercentageIsFlooredInTheLineTheBarAndTheStatus) {
  struct Case { int64_t received, total; int percent; };
  const Case cases[] = {{199, 200, 99}, {1, 3, 33}, {2, 3, 66}, {1, 1000, 0}, {200, 200, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
    DownloadBoard board;
    board.Add(1, "a.zip");
    board.Progress(1, c.received, c.total);
    const std::string shown = "(" + std::to_string(c.percent) + " %)";
    EXPECT_EQ(board.Line(1), "a.zip " + shown);
    EXPECT_EQ(board.StatusText(), "Saving a.zip " + shown);
    EXPECT_EQ(board.Percent(), static_cast<float>(c.percent));
  }
}

// Sizes of a length not known: bytes below 1 KB, whole KB below 1 MB (cut,
// not rounded), then MB with one decimal.
TEST(DownloadBoard, SizesChangeUnitAtTheKilobyteAndTheMegabyte) {
  struct Case { int64_t bytes; const char* text; };
  // One byte below 1 MB is 1023.999 KB and is cut to 1023 KB; the next byte switches the unit to
  // 1.0 MB.
  const Case cases[] = {
      {0, "0 bytes"},          {1023, "1023 bytes"},   {1024, "1 KB"},       {2047, "1 KB"},
      {1024 * 1024 - 1, "1023 KB"}, {1024 * 1024, "1.0 MB"}, {5 * 1024 * 1024 + 512 * 1024, "5.5 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadBoard::Size(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tarnwick
