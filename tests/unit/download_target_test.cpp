#include "browser/download_board.h"
#include "platform/files/download_target.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(SafeFileName, KeepsOnlyAPlainVisibleName) {
  struct Case { const char* suggested; const char* name; };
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

TEST(FileNameFromAddress, IsTheLastPartOfThePathDecoded) {
  struct Case { const char* address; const char* name; };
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
  board.Progress(1, 3 * 1024 * 1024 / 2, -1);
  EXPECT_EQ(board.StatusText(), "Saving a.zip (1.5 MB)") << "length unknown";
  EXPECT_FALSE(board.Percent());
  board.Progress(1, 50, 200);
  EXPECT_EQ(board.StatusText(), "Saving a.zip (25 %)");
  board.Add(2, "b.zip");
  board.Progress(2, 0, 800);
  EXPECT_EQ(board.StatusText(), "Saving 2 files (5 %)");
  EXPECT_EQ(board.Percent(), 5.0f);
  board.Progress(1, 999, 200);  // more than announced counts as whole
  EXPECT_EQ(board.Percent(), 20.0f);
  EXPECT_TRUE(board.Remove(1));
  EXPECT_FALSE(board.Remove(1));
  EXPECT_EQ(board.StatusText(), "Saving b.zip (0 %)");
  EXPECT_EQ(DownloadBoard::Size(800 * 1024), "800 KB");
}

}  // namespace
}  // namespace tarnwick
