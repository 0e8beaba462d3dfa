/*
 * Keeps the running downloads in a list, in the order they were added, and turns their byte counts
 * into status texts and a percentage. Lookups share one linear search by id. Add has to come
 * before Progress, because counts for an unlisted id are dropped.
 */
#include "browser/download_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnwick {

void DownloadBoard::Add(int id, const std::string& file_name) {
  if (!Has(id)) entries_.push_back({id, file_name});
}

void DownloadBoard::Progress(int id, int64_t received, int64_t total) {
  for (Entry& e : entries_)
    if (e.id == id) {
      e.received = std::max<int64_t>(received, 0);
      // A length of zero or less is stored as -1, so a total above 0 is the one test needed before
      // dividing.
      e.total = total > 0 ? total : -1;
    }
}

bool DownloadBoard::Remove(int id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

const DownloadBoard::Entry* DownloadBoard::Find(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

bool DownloadBoard::Has(int id) const { return Find(id) != nullptr; }

std::string DownloadBoard::Name(int id) const {
  const Entry* e = Find(id);
  return e ? e->name : std::string();
}

std::vector<int> DownloadBoard::Ids() const {
  std::vector<int> ids;
  for (const Entry& e : entries_) ids.push_back(e.id);
  return ids;
}

std::string DownloadBoard::Line(int id) const {
  const Entry* e = Find(id);
  if (!e) return {};
  if (e->total > 0) {
    // Rounded down, so 100 % appears only once all bytes are in: 999 of 1000 gives 99.
    const double share = std::floor(static_cast<double>(std::min(e->received, e->total)) * 100.0 / static_cast<double>(e->total));
    return e->name + " (" + std::to_string(static_cast<int>(share)) + " %)";
  }
  return e->name + " (" + Size(e->received) + ")";
}

std::optional<float> DownloadBoard::Percent() const {
  int64_t received = 0, total = 0;
  for (const Entry& e : entries_)
    if (e.total > 0) {
      // Capped for each download, so that one's surplus cannot hide what another lacks. With 50 of
      // 100 and 100 of 300 received, 150 of 400 is 37.5, returned as 37.
      received += std::min(e.received, e.total);
      total += e.total;
    }
  if (total <= 0) return std::nullopt;
  return static_cast<float>(std::floor(static_cast<double>(received) * 100.0 / static_cast<double>(total)));
}

std::string DownloadBoard::Size(int64_t bytes) {
  char text[32];
  if (bytes < 1024) std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
  else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>(bytes / 1024));
  else std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string DownloadBoard::StatusText() const {
  if (entries_.empty()) return {};
  const std::string what =
      entries_.size() == 1 ? entries_.front().name : std::to_string(entries_.size()) + " files";
  // The percentage covers only downloads of known length, while the file count includes the others
  // too.
  if (const auto percent = Percent()) return "Saving " + what + " (" + std::to_string(static_cast<int>(*percent)) + " %)";
  int64_t received = 0;
  for (const Entry& e : entries_) received += e.received;
  return "Saving " + what + " (" + Size(received) + ")";
}

}  // namespace tarnwick
