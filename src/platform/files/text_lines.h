#pragma once
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The widths of characters as a text is drawn, in the drawing's own units,
// asked of `measure` once for each character and kept. A tab reaches the
// next multiple of `tab` from the start of its row.
class CharWidths {
 public:
  using Measure = std::function<int(char32_t)>;
  CharWidths() = default;
  CharWidths(Measure measure, int tab);

  // The width of an ASCII character other than a tab, kept from the start.
  int Ascii(unsigned char c) const { return ascii_[c & 0x7F]; }
  int Of(char32_t c) {
    if (c < kTable) {
      int& w = table_[c];
      if (w < 0) w = measure_(c);
      return w;
    }
    auto [at, added] = others_.try_emplace(c, 0);
    if (added) at->second = measure_(c);
    return at->second;
  }
  int tab() const { return tab_; }
  bool empty() const { return !measure_; }

 private:
  static constexpr char32_t kTable = 0x3000;
  Measure measure_;
  int tab_ = 1;
  std::vector<int> table_;
  int ascii_[128] = {};
  std::unordered_map<char32_t, int> others_;
};

// A UTF-8 text held as lines, for a viewer that lays out only what is in
// view. Lines end at LF, CR LF or a CR alone; a line's text leaves its end
// out. A line too wide for the view is shown in rows, each cut after a space
// where one fits and between characters otherwise, never inside a character;
// each row is drawn on its own at a known height, so the rows of the whole
// text are counted from the characters' widths alone. Positions are byte
// offsets into the text, always at the start of a character.
class TextLines {
 public:
  TextLines();

  // Replacing the whole text.
  void Assign(std::string text);
  // Building a text piece by piece: the pieces are indexed as they come.
  void Append(std::string_view text);
  const std::string& Text() const { return text_; }
  std::size_t Bytes() const { return text_.size(); }
  std::size_t Characters() const { return characters_; }

  std::size_t LineCount() const { return starts_.size(); }
  std::size_t LineStart(std::size_t line) const { return starts_[line]; }
  // The end of a line's text, before its line end.
  std::size_t LineEnd(std::size_t line) const;
  // The line a position is on (a position on a line end is on that line).
  std::size_t LineOf(std::size_t at) const;

  // Replaces the bytes [from, to) by `text`; the selection ends up as a caret
  // after the text put in.
  void Replace(std::size_t from, std::size_t to, std::string_view text);

  // The selection: from the anchor to the caret, either way round.
  std::size_t Anchor() const { return anchor_; }
  std::size_t Caret() const { return caret_; }
  std::size_t SelectionStart() const { return std::min(anchor_, caret_); }
  std::size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  std::string_view Selected() const;
  // Puts the caret at `at`, keeping the anchor where it is when `extend`.
  void MoveCaret(std::size_t at, bool extend);
  void Select(std::size_t anchor, std::size_t caret);
  void ReplaceSelection(std::string_view text);

  // Moving through the text by characters and by words (letters and digits).
  std::size_t NextChar(std::size_t at) const;
  std::size_t PreviousChar(std::size_t at) const;
  std::size_t WordEnd(std::size_t at) const;    // the end of this or the next word
  std::size_t WordStart(std::size_t at) const;  // the start of this or the previous word
  // The word a position touches, or the character there when it touches none.
  std::pair<std::size_t, std::size_t> WordAround(std::size_t at) const;

  // Characters and byte offsets: the number of characters before a
  // position, and the position after that many characters.
  std::size_t CharOffset(std::size_t at) const;
  std::size_t ByteOffset(std::size_t chars) const;

  // Rows of at most `width` (in the widths' units) for every line; 0 or less
  // shows each line as one row. Counted again when the widths or the width
  // change, and for the lines an edit touched.
  void SetWrap(CharWidths* widths, int width);
  std::size_t RowCount() const { return row_before_.back(); }
  // No row holds more bytes than this, whatever its characters' widths: a
  // line of characters that take no room (joiners, marks) is cut too.
  static constexpr std::size_t kMaxRowBytes = 2048;
  struct Row {
    std::size_t line, from, to;  // the line and its bytes [from, to) shown in the row
  };
  Row RowAt(std::size_t row) const;
  // The row a position shows in: a position where a row is cut is at the
  // start of the next row.
  std::size_t RowOf(std::size_t at) const;

 private:
  // The line starts after the ends of lines in the bytes [from, to), CR LF
  // taken as one line end even when `from` falls between them.
  void IndexInto(std::size_t from, std::size_t to, std::vector<std::size_t>& starts) const;
  std::uint32_t RowsOf(std::size_t line) const;
  void SumRows(std::size_t first_line);
  // Row starts of the line's bytes [from, to) after the first: calls `cut`
  // for each.
  template <class Cut>
  void Cuts(std::size_t from, std::size_t to, Cut cut) const;
  const std::vector<std::size_t>& RowStarts(std::size_t line) const;

  std::string text_;
  std::size_t characters_ = 0;
  std::vector<std::size_t> starts_;  // the start of each line
  std::size_t anchor_ = 0, caret_ = 0;

  CharWidths* widths_ = nullptr;
  int width_ = 0;
  std::vector<std::uint32_t> rows_;        // the rows of each line
  std::vector<std::uint64_t> row_before_;  // the rows before each line, and the total last
  // The row starts of the last line asked about.
  mutable std::size_t cached_line_ = SIZE_MAX;
  mutable std::vector<std::size_t> cached_starts_;
};

}  // namespace tarnwick
