#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The file downloads that are running, and what the status line and the
// progress bar say about them: one download is named, several are counted;
// the bar shows the share of the bytes received among the downloads whose
// length is known.
class DownloadBoard {
 public:
  void Add(int id, const std::string& file_name);
  // `total` -1: the length is not known.
  void Progress(int id, int64_t received, int64_t total);
  // Forgets the download; false when it was not on the board.
  bool Remove(int id);
  bool Has(int id) const;
  bool Empty() const { return entries_.empty(); }
  std::string Name(int id) const;
  // The running downloads, oldest first.
  std::vector<int> Ids() const;
  // "report.zip (42 %)", "report.zip (1.5 MB)" while the length is unknown.
  std::string Line(int id) const;

  // "Saving report.zip (42 %)", "Saving report.zip (1.5 MB)" while the length
  // is unknown, "Saving 2 files (42 %)"; empty when nothing runs.
  std::string StatusText() const;
  // 0 to 100, or nothing when no running download has a known length.
  std::optional<float> Percent() const;

  // "1.5 MB", "800 KB", "12 bytes" (units of 1024).
  static std::string Size(int64_t bytes);

 private:
  struct Entry {
    int id;
    std::string name;
    int64_t received = 0;
    int64_t total = -1;
  };
  const Entry* Find(int id) const;
  std::vector<Entry> entries_;
};

}  // namespace tarnwick
