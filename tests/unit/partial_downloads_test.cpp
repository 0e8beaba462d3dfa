// Partial files of downloads a killed program left, and only those, are
// removed by the next start.
#include "platform/files/partial_downloads.h"
#include "support/temp_app_dir.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

bool Exists(const std::string& path) {
  GStatBuf info;
  return g_lstat(path.c_str(), &info) == 0;
}

void Touch(const std::string& path) { ASSERT_TRUE(g_file_set_contents(path.c_str(), "bytes", -1, nullptr)); }

// A program that notes `partials` and is killed before it removes them.
void RunAndKill(const std::string& notes, const std::vector<std::string>& partials) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* note = new PartialDownloadNote(notes);  // never destroyed: the program dies
    for (const std::string& p : partials) note->Add(p);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST(AbandonedPartials, AKilledProgramsPartialFilesGoAndOnlyThose) {
  test::TempAppDir dir{false};
  const std::string notes = dir.file("Engine/Downloads"), downloads = dir.file("Downloads");
  ASSERT_EQ(g_mkdir_with_parents(downloads.c_str(), 0755), 0);
  const std::string partial = downloads + "/movie.mkv.9U1F03.part";
  const std::string finished = downloads + "/movie.mkv.AB12CD.part";  // noted, then done and gone
  const std::string users = downloads + "/notes.txt";                 // not a partial name
  const std::string linked = downloads + "/link.X1Y2Z3.part";         // a link, not a file of ours
  for (const std::string& p : {partial, partial + ".wkdownload", users}) Touch(p);
  ASSERT_EQ(symlink(users.c_str(), linked.c_str()), 0);
  RunAndKill(notes, {partial, finished, users, linked, "relative.ABCDEF.part"});

  // A running program's note and partial file stay.
  PartialDownloadNote running(notes);
  const std::string current = downloads + "/now.zip.QWERTY.part";
  Touch(current);
  running.Add(current);

  EXPECT_EQ(RemoveAbandonedPartials(notes), 2);
  EXPECT_FALSE(Exists(partial));
  EXPECT_FALSE(Exists(partial + ".wkdownload"));
  EXPECT_TRUE(Exists(users));
  EXPECT_TRUE(Exists(linked));
  EXPECT_TRUE(Exists(current));
  // The dead program's note went; a second start finds nothing to do.
  EXPECT_EQ(RemoveAbandonedPartials(notes), 0);
  EXPECT_TRUE(Exists(current));
}

TEST(AbandonedPartials, ANoteFollowsTheDownloadsAndGoesWithItsProgram) {
  test::TempAppDir dir{false};
  const std::string notes = dir.file("Engine/Downloads");
  const std::string a = dir.file("a.bin.AAAAAA.part"), b = dir.file("b.bin.BBBBBB.part");
  Touch(a);
  Touch(b);
  {
    PartialDownloadNote note(notes);
    note.Add(a);
    note.Add(b);
    note.Remove(a);  // a's download ended, its partial file is the program's to handle
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(RemoveAbandonedPartials(notes));  // another start while this one runs
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a running program's partial files are not touched";
  }
  EXPECT_TRUE(Exists(a));
  EXPECT_TRUE(Exists(b)) << "a clean end removes its note, not the files the downloads handle";
  GDir* folder = g_dir_open(notes.c_str(), 0, nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(g_dir_read_name(folder), nullptr) << "the note is gone";
  g_dir_close(folder);
}

}  // namespace
}  // namespace tarnwick
