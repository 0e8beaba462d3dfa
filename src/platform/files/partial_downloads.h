#pragma once
#include <string>
#include <vector>

namespace tarnwick {

// The partial files of the downloads a program is running, noted in a file
// of its own in the application folder (Engine/Downloads/) while they run.
// The note is locked for as long as the program holds it, so a later start
// can tell a note whose program was killed or crashed (its lock is free)
// from one a running program still writes, and remove what the dead one
// left: its partial files and the engine's own ".wkdownload" beside them.
class PartialDownloadNote {
 public:
  explicit PartialDownloadNote(std::string folder);
  // Removes the note: every partial file in it has been removed by then.
  ~PartialDownloadNote();
  PartialDownloadNote(const PartialDownloadNote&) = delete;
  PartialDownloadNote& operator=(const PartialDownloadNote&) = delete;

  void Add(const std::string& partial);
  void Remove(const std::string& partial);

 private:
  bool Open();
  void Write();

  std::string folder_;
  std::string path_;
  int fd_ = -1;
  std::vector<std::string> partials_;
};

// Removes the partial files noted by programs that ended without removing
// them, and their notes; notes still locked by a running program are left.
// Only files named as ours (NAME.XXXXXX.part, and that with ".wkdownload")
// are removed, whatever a note says. Returns how many files were removed.
int RemoveAbandonedPartials(const std::string& folder);

// The same in a thread of its own, so a start never waits on the folder.
void RemoveAbandonedPartialsLater(const std::string& folder);

}  // namespace tarnwick
