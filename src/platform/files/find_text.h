#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A text kept folded for many searches (a find bar over a long text folds
// it once, not at every key).
class FoldedText {
 public:
  explicit FoldedText(std::string_view text);
  // The byte offsets in the text (UTF-8) where `needle` occurs, ignoring
  // case, from the start, matches not overlapping. An empty needle matches
  // nothing. Letters compare by their lower-case form where it has the same
  // length in UTF-8 (every Latin, Greek and Cyrillic letter), so a match has
  // the needle's length in bytes.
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

// More matches of a find in a page than this are not counted: the find bar
// says "1 of 1000+".
constexpr unsigned kPageFindCountCap = 1000;

// Where a find in a page stands: the match selected (1 for the first, 0 when
// there is none) and the number of matches, which may be still being
// counted or a lower bound where counting stopped.
struct PageFindResult {
  enum class Count { Exact, AtLeast, Counting };
  unsigned current = 0;
  unsigned total = 0;
  Count count = Count::Exact;
  // "3 of 12", "1 of 1000+", "1 of \u2026" while counting, "Not found".
  std::string Text() const;
  bool operator==(const PageFindResult& o) const {
    return current == o.current && total == o.total && count == o.count;
  }
};

}  // namespace tarnwick
