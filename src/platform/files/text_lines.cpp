/*
 * Keeps a UTF-8 text with its caret and anchor, and finds lines and wrapped rows in it by byte
 * offset. An edit changes the text, then the line starts in starts_, then the row count of each
 * touched line in rows_, and last the running sums in row_before_; each step reads the results of
 * the one before. Row queries search the sums for the line and then let Cuts work out that line's
 * rows. The rows of one line are cached, and every change of text or width must drop that cache.
 */
#include "platform/files/text_lines.h"

#include <glib.h>

#include <cstring>

namespace tarnwick {
namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that begin a character, so a text split in the middle of a character still adds
// up to the right total.
std::size_t CountCharacters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += !Continues(c);
  return n;
}

// The character at `i` of valid UTF-8 and its length in bytes; a byte that
// starts no character counts as one character of its own.
char32_t Decode(const std::string& s, std::size_t i, std::size_t end, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    length = 1;
    return c;
  }
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A stray continuation byte or a sequence cut off by the end has length 1, so a loop that adds
  // the length always moves on.
  if (n == 1 || i + n > end) {
    length = 1;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's own bits, five, four or three for n of 2, 3 or 4. C3 A9 gives
  // 3, then 3 * 64 + 0x29 = 0xE9.
  char32_t cp = c & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  length = n;
  return cp;
}

bool IsWordCharacter(char32_t c) { return c == '_' || g_unichar_isalnum(static_cast<gunichar>(c)); }

}  // namespace

// The tab is at least 1 because Cuts takes a remainder by it.
CharWidths::CharWidths(Measure measure, int tab)
    : measure_(std::move(measure)), tab_(std::max(1, tab)), table_(kTable, -1) {
  for (char32_t c = 0; c < 128; ++c) ascii_[c] = Of(c);
}

TextLines::TextLines() { Assign({}); }

void TextLines::Assign(std::string text) {
  text_ = std::move(text);
  characters_ = CountCharacters(text_);
  // The first line starts at 0 even in an empty text, so there is always a line to find.
  starts_.assign(1, 0);
  IndexInto(0, text_.size(), starts_);
  anchor_ = caret_ = 0;
  rows_.assign(starts_.size(), 1);
  cached_line_ = SIZE_MAX;
  SumRows(0);
  SetWrap(widths_, width_);
}

void TextLines::Append(std::string_view text) {
  const std::size_t from = text_.size();
  const std::size_t lines = starts_.size();
  text_.append(text);
  characters_ += CountCharacters(text);
  // A CR that ended the text so far starts a line that an LF now joins.
  IndexInto(from, text_.size(), starts_);
  cached_line_ = SIZE_MAX;
  rows_.resize(starts_.size(), 1);
  // The line that was last may have grown, so it is counted again with the new ones. Earlier lines
  // keep their ends: appending "\nb" to "a\r" moves the second start from 2 to 3, yet the first
  // line still ends at 1.
  const std::size_t first = lines > 0 ? lines - 1 : 0;
  for (std::size_t line = first; line < starts_.size(); ++line) rows_[line] = RowsOf(line);
  SumRows(first);
}

// Adds the start of the line after each break between from and to; LF, CR and CR LF each count as
// one break. The result `to` from next means that none is left.
void TextLines::IndexInto(std::size_t from, std::size_t to, std::vector<std::size_t>& starts) const {
  // The next LF and the next CR are each looked for with memchr, which
  // passes over the rest of a line many bytes at a time.
  const char* p = text_.data();
  const auto next = [&](char c, std::size_t at) {
    const void* found = at < to ? std::memchr(p + at, c, to - at) : nullptr;
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - p) : to;
  };
  std::size_t lf = next('\n', from), cr = next('\r', from);
  while (lf < to || cr < to) {
    if (cr < lf) {
      starts.push_back(cr + 1);
      cr = next('\r', cr + 1);
    } else {
      // The CR of a pair came first and pushed the LF's offset as a start; that entry is moved on
      // instead of a second one added. In "a\r\nb" the CR pushes 2 and the LF turns it into 3.
      if (lf > 0 && p[lf - 1] == '\r' && !starts.empty() && starts.back() == lf) starts.back() = lf + 1;
      else starts.push_back(lf + 1);
      lf = next('\n', lf + 1);
    }
  }
}

// The end leaves out the line break, whether it is one byte or the two of CR LF.
std::size_t TextLines::LineEnd(std::size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  const std::size_t next = starts_[line + 1];
  return next >= 2 && text_[next - 1] == '\n' && text_[next - 2] == '\r' ? next - 2 : next - 1;
}

// Finds the first start beyond the offset and steps back one. An offset equal to a start belongs
// to the line it opens.
std::size_t TextLines::LineOf(std::size_t at) const {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
}

void TextLines::Replace(std::size_t from, std::size_t to, std::string_view text) {
  to = std::min(to, text_.size());
  from = std::min(from, to);
  // The lines from the one before the edit to the one after it are indexed
  // again: a CR and an LF on either side of the edit may now meet.
  std::size_t first = LineOf(from);
  if (first > 0) --first;
  // A start at to + 2 or later has its break, and the byte before that break, beyond the edit, so
  // it only shifts. In "ab\ncd\nef\ngh", replacing "b" with "XYZ" indexes the starts 0 and 3 again
  // as 0 and 5, and shifts 6 and 9 to 8 and 11.
  const auto unaffected = std::lower_bound(starts_.begin(), starts_.end(), to + 2);
  const std::size_t last = static_cast<std::size_t>(unaffected - starts_.begin());  // first line kept
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(to - from);

  // The removed characters have to be counted before the text changes.
  characters_ -= CountCharacters(std::string_view(text_).substr(from, to - from));
  characters_ += CountCharacters(text);
  text_.replace(from, to - from, text);

  const std::size_t scan_from = starts_[first];
  // The starts still hold old offsets while the text is already new, hence the delta.
  const std::size_t scan_to = last < starts_.size() ? starts_[last] + delta : text_.size();
  std::vector<std::size_t> fresh{scan_from};
  IndexInto(scan_from, scan_to, fresh);
  // The break just before the first kept line yields that line's start once more.
  if (last < starts_.size() && fresh.back() == scan_to) fresh.pop_back();
  // The shift comes before the erase, which makes this iterator invalid.
  for (auto s = unaffected; s != starts_.end(); ++s) *s += delta;
  starts_.erase(starts_.begin() + first, unaffected);
  starts_.insert(starts_.begin() + first, fresh.begin(), fresh.end());

  cached_line_ = SIZE_MAX;
  std::vector<std::uint32_t> counts;
  // RowsOf reads the line starts, so they must be final by now.
  for (std::size_t line = first; line < first + fresh.size(); ++line) counts.push_back(RowsOf(line));
  // The row counts still follow the old numbering, in which the indexed lines were first up to
  // last.
  rows_.erase(rows_.begin() + first, rows_.begin() + last);
  rows_.insert(rows_.begin() + first, counts.begin(), counts.end());
  row_before_.resize(starts_.size() + 1);
  SumRows(first);

  anchor_ = caret_ = from + text.size();
}

std::string_view TextLines::Selected() const {
  return std::string_view(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// The offset is limited to the text but not moved to a character's start, so it should already be
// at one.
void TextLines::MoveCaret(std::size_t at, bool extend) {
  caret_ = std::min(at, text_.size());
  if (!extend) anchor_ = caret_;
}

void TextLines::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
}

void TextLines::ReplaceSelection(std::string_view text) { Replace(SelectionStart(), SelectionEnd(), text); }

// CR LF is passed as one character, so the caret does not stop between the two.
std::size_t TextLines::NextChar(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  if (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n') return at + 2;
  ++at;
  while (at < text_.size() && Continues(text_[at])) ++at;
  return at;
}

std::size_t TextLines::PreviousChar(std::size_t at) const {
  if (at == 0) return 0;
  at = std::min(at, text_.size());
  if (at >= 2 && text_[at - 1] == '\n' && text_[at - 2] == '\r') return at - 2;
  --at;
  while (at > 0 && Continues(text_[at])) --at;
  return at;
}

// Passes what is not a word first, then the word: in "ab, cd" offset 2 leads to 6.
std::size_t TextLines::WordEnd(std::size_t at) const {
  std::size_t length = 0;
  while (at < text_.size() && !IsWordCharacter(Decode(text_, at, text_.size(), length))) at += length;
  while (at < text_.size() && IsWordCharacter(Decode(text_, at, text_.size(), length))) at += length;
  return at;
}

// The mirror of WordEnd: in "ab, cd" offset 4 leads back to 0.
std::size_t TextLines::WordStart(std::size_t at) const {
  std::size_t length = 0;
  const auto word_before = [&](std::size_t p) {
    return p > 0 && IsWordCharacter(Decode(text_, PreviousChar(p), text_.size(), length));
  };
  while (at > 0 && !word_before(at)) at = PreviousChar(at);
  while (word_before(at)) at = PreviousChar(at);
  return at;
}

// An offset at either edge of a word selects it: in "ab, cd" offset 2 gives 0 to 2. With no word
// on either side, as at 3, the one character there is taken.
std::pair<std::size_t, std::size_t> TextLines::WordAround(std::size_t at) const {
  std::size_t length = 0;
  const bool word_here = at < text_.size() && IsWordCharacter(Decode(text_, at, text_.size(), length));
  const bool word_before = at > 0 && IsWordCharacter(Decode(text_, PreviousChar(at), text_.size(), length));
  if (!word_here && !word_before) return {at, NextChar(at)};
  std::size_t from = at, to = at;
  while (from > 0 && IsWordCharacter(Decode(text_, PreviousChar(from), text_.size(), length))) from = PreviousChar(from);
  while (to < text_.size() && IsWordCharacter(Decode(text_, to, text_.size(), length))) to += length;
  return {from, to};
}

std::size_t TextLines::CharOffset(std::size_t at) const {
  return CountCharacters(std::string_view(text_).substr(0, std::min(at, text_.size())));
}

// The reverse of CharOffset, also walking from the start of the text; a count beyond the end gives
// the text's size.
std::size_t TextLines::ByteOffset(std::size_t chars) const {
  std::size_t at = 0;
  for (; at < text_.size(); ++at) {
    if (!Continues(text_[at])) {
      if (chars == 0) return at;
      --chars;
    }
  }
  return at;
}

// ---- Rows ----

void TextLines::SetWrap(CharWidths* widths, int width) {
  // The pointer is kept and used by later edits and row queries, so the widths must live as long
  // as they are set here.
  widths_ = widths;
  width_ = width;
  cached_line_ = SIZE_MAX;
  rows_.resize(starts_.size());
  for (std::size_t line = 0; line < starts_.size(); ++line) rows_[line] = RowsOf(line);
  SumRows(0);
}

// Entry n holds the rows above line n and the last entry the total: counts 1, 3, 2 give 0, 1, 4,
// 6. The entry for first_line must already be right.
void TextLines::SumRows(std::size_t first_line) {
  row_before_.resize(starts_.size() + 1);
  if (first_line == 0) row_before_[0] = 0;
  for (std::size_t line = first_line; line < rows_.size(); ++line) row_before_[line + 1] = row_before_[line] + rows_[line];
}

// Calls cut with the start of each row after the first, in rising order. RowsOf and RowStarts both
// go through here, so the count and the positions agree.
template <class Cut>
void TextLines::Cuts(std::size_t from, std::size_t to, Cut cut) const {
  if (!widths_ || widths_->empty() || width_ <= 0) return;
  CharWidths& widths = *widths_;
  const long limit = width_;
  const long tab = widths.tab();
  // A tab reaches to the next stop, measured from the row's start: with stops every 40, a tab at
  // 50 is 30 wide.
  const auto advance = [&](char32_t c, long x) { return c == '\t' ? tab - x % tab : widths.Of(c); };
  std::size_t row = from, after_space = SIZE_MAX, length = 0;
  long x = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  for (std::size_t i = from; i < to; i += length) {
    char32_t c = bytes[i];
    long w;
    if (c < 0x80 && c != '\t') {
      // Most of a page: no decoding, and the width kept from the start.
      length = 1;
      w = widths.Ascii(static_cast<unsigned char>(c));
    } else {
      c = Decode(text_, i, to, length);
      w = advance(c, x);
    }
    // With a limit of 50 and characters 10 wide, "abc defg" overflows at "e" and is cut before
    // "d". The test i > row leaves each row at least one character, even one wider than the limit.
    if ((x + w > limit || i - row >= kMaxRowBytes) && i > row) {
      // Cut after the row's last space, or here when there is none.
      const std::size_t at = after_space != SIZE_MAX && after_space > row ? after_space : i;
      cut(at);
      row = at;
      after_space = SIZE_MAX;
      x = 0;
      std::size_t n = 0;
      // What lies between the cut and this character moves to the new row and is measured again
      // from its start.
      for (std::size_t j = at; j < i; j += n) x += advance(Decode(text_, j, to, n), x);
      w = advance(c, x);
      // The moved part may still leave no room: with a limit of 100, a word of 85 after a space
      // and then a character of 20 need a second cut.
      if (x + w > limit && i > row) {
        cut(i);
        row = i;
        x = 0;
        w = advance(c, x);
      }
    }
    x += w;
    if (c == ' ' || c == '\t') after_space = i + length;
  }
}

std::uint32_t TextLines::RowsOf(std::size_t line) const {
  std::uint32_t rows = 1;
  Cuts(LineStart(line), LineEnd(line), [&rows](std::size_t) { ++rows; });
  return rows;
}

// The reference is to the cache, so a call for another line overwrites what it shows.
const std::vector<std::size_t>& TextLines::RowStarts(std::size_t line) const {
  if (cached_line_ != line) {
    cached_starts_.assign(1, LineStart(line));
    Cuts(LineStart(line), LineEnd(line), [this](std::size_t at) { cached_starts_.push_back(at); });
    cached_line_ = line;
  }
  return cached_starts_;
}

TextLines::Row TextLines::RowAt(std::size_t row) const {
  row = std::min<std::size_t>(row, RowCount() - 1);
  const std::size_t line =
      static_cast<std::size_t>(std::upper_bound(row_before_.begin(), row_before_.end(), row) - row_before_.begin()) - 1;
  const std::vector<std::size_t>& starts = RowStarts(line);
  const std::size_t k = std::min<std::size_t>(row - row_before_[line], starts.size() - 1);
  return {line, starts[k], k + 1 < starts.size() ? starts[k + 1] : LineEnd(line)};
}

// An offset right at a cut belongs to the row that starts there, not to the one that ends.
std::size_t TextLines::RowOf(std::size_t at) const {
  const std::size_t line = LineOf(at);
  const std::vector<std::size_t>& starts = RowStarts(line);
  const std::size_t k = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  return row_before_[line] + k;
}

}  // namespace tarnwick
