#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The byte offsets in `text` (UTF-8) where `needle` occurs, ignoring case,
// from the start, matches not overlapping. An empty needle matches nothing.
// Letters compare by their lower-case form where it has the same length in
// UTF-8 (every Latin, Greek and Cyrillic letter), so a match has the
// needle's length in bytes.
std::vector<size_t> FindMatches(std::string_view text, std::string_view needle);

// A text kept folded for many searches (a find bar over a long text folds
// it once, not at every key).
class FoldedText {
 public:
  explicit FoldedText(std::string_view text);
  std::vector<size_t> Find(std::string_view needle) const;
  // The number of characters before a byte offset of a valid UTF-8 text.
  long CharOffset(size_t byte) const;

 private:
  std::string folded_;
};

// Which match of how many a find bar is at, stepping round in both
// directions as the find wraps round the page.
class FindPosition {
 public:
  // A new search found `total` matches; the first is current.
  void Reset(unsigned total) { total_ = total; current_ = total ? 1 : 0; }
  // The number of matches changed while the current one stays (the page grew).
  void SetTotal(unsigned total);
  void Next() { if (total_) current_ = current_ % total_ + 1; }
  void Previous() { if (total_) current_ = (current_ + total_ - 2) % total_ + 1; }
  unsigned current() const { return current_; }
  unsigned total() const { return total_; }
  // "3 of 12", or "Not found".
  std::string Text() const;

 private:
  unsigned total_ = 0, current_ = 0;
};

}  // namespace tarnwick
