#include "platform/files/text_lines.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Each line's text, as the index gives it.
std::vector<std::string> Lines(const TextLines& t) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < t.LineCount(); ++i)
    lines.push_back(t.Text().substr(t.LineStart(i), t.LineEnd(i) - t.LineStart(i)));
  return lines;
}

// Every character one unit wide, but "W" three, non-ASCII letters two and a
// zero-width space none; tabs reach the next multiple of four.
CharWidths TestWidths() {
  return CharWidths([](char32_t c) { return c == 'W' ? 3 : c == 0x200B ? 0 : c < 0x80 ? 1 : 2; }, 4);
}

bool StartsCharacter(const std::string& s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

TEST(TextLines, LinesEndAtLfCrLfOrACrAloneWhateverThePiecesTheTextCameIn) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{""}, {""}},
      {{"one"}, {"one"}},
      {{"one\n"}, {"one", ""}},
      {{"a\r\nb\rc\nd"}, {"a", "b", "c", "d"}},
      {{"a\r", "\nb"}, {"a", "b"}},                  // a CR LF across two pieces
      {{"a\r", "\r", "\n", "b\r"}, {"a", "", "b", ""}},
      {{"\n\n"}, {"", "", ""}},
      {{"caf\xC3\xA9\r\n", "\xE2\x82\xAC"}, {"caf\xC3\xA9", "\xE2\x82\xAC"}},
  };
  for (const Case& c : cases) {
    TextLines built;
    std::string whole;
    for (const std::string& piece : c.pieces) {
      built.Append(piece);
      whole += piece;
    }
    TextLines assigned;
    assigned.Assign(whole);
    EXPECT_EQ(Lines(built), c.lines) << whole;
    EXPECT_EQ(Lines(assigned), c.lines) << whole;
    EXPECT_EQ(built.Text(), whole);
    EXPECT_EQ(built.Characters(), g_utf8_strlen(whole.data(), static_cast<gssize>(whole.size())));
  }
}

// An edit leaves the lines, the characters and the rows as indexing the
// edited text afresh gives, CR and LF meeting or parting at the edit's
// edges included.
TEST(TextLines, AnEditLeavesTheIndexAsAFreshTextWouldHaveIt) {
  struct Case {
    const char* text;
    std::size_t from, to;
    const char* put;
  };
  const Case cases[] = {
      {"one\ntwo\nthree", 4, 7, "2"},
      {"one\ntwo\nthree", 3, 4, ""},             // two lines joined
      {"one\ntwo", 2, 2, "\n\n"},                 // lines made
      {"a\rb", 2, 2, "\n"},                       // a CR meets an LF: still two lines
      {"a\r\nb", 2, 2, "x"},                      // a CR LF parted: three lines
      {"a\r\nb", 1, 2, ""},                       // its CR taken away
      {"a\rb\nc", 1, 4, "\r"},
      {"WWW WWW WWW WWW\nx", 3, 4, "W"},         // the rows of a wrapped line change
      {"\xC3\xA9\xC3\xA9\n\xE2\x82\xAC", 0, 5, "\xE2\x82\xAC\r"},
      {"", 0, 0, "new\r\ntext"},
      {"all of it\ngoes", 0, 14, ""},
  };
  CharWidths widths = TestWidths();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " [" << c.from << ", " << c.to << ") <- " << c.put);
    TextLines edited;
    edited.Assign(c.text);
    edited.SetWrap(&widths, 6);
    edited.Select(c.from, c.to);
    edited.ReplaceSelection(c.put);

    std::string expected = c.text;
    expected.replace(c.from, c.to - c.from, c.put);
    TextLines fresh;
    fresh.Assign(expected);
    fresh.SetWrap(&widths, 6);
    EXPECT_EQ(edited.Text(), expected);
    EXPECT_EQ(Lines(edited), Lines(fresh));
    EXPECT_EQ(edited.Characters(), fresh.Characters());
    ASSERT_EQ(edited.RowCount(), fresh.RowCount());
    for (std::size_t r = 0; r < fresh.RowCount(); ++r) {
      EXPECT_EQ(edited.RowAt(r).from, fresh.RowAt(r).from) << r;
      EXPECT_EQ(edited.RowAt(r).to, fresh.RowAt(r).to) << r;
    }
    EXPECT_EQ(edited.Caret(), c.from + std::string(c.put).size());
    EXPECT_EQ(edited.Anchor(), edited.Caret());
  }
}

// Rows cover each line exactly, in order; each fits the width unless one
// character alone is wider; a row is cut after a space when one fits,
// never inside a character of several bytes.
TEST(TextLines, RowsCoverTheLinesAndFitTheWidthWithoutSplittingACharacter) {
  CharWidths widths = TestWidths();
  std::string long_line;
  for (int i = 0; i < 300; ++i) long_line += i % 7 == 0 ? "W\xC3\xA9\xE2\x82\xAC\t" : "ab\xC3\xA9 ";
  std::string no_room;
  for (int i = 0; i < 3000; ++i) no_room += "\xE2\x80\x8B";
  const std::string text =
      "short\n" + long_line + "\r\n\nWWWWWWWWWW\n" + no_room + "\n" + std::string(50, 'x') + " y";
  TextLines t;
  t.Assign(text);
  for (int width : {2, 5, 7, 16, 1000}) {
    SCOPED_TRACE(width);
    t.SetWrap(&widths, width);
    std::size_t row = 0;
    for (std::size_t line = 0; line < t.LineCount(); ++line) {
      std::size_t at = t.LineStart(line);
      do {
        const TextLines::Row r = t.RowAt(row);
        ASSERT_EQ(r.line, line);
        ASSERT_EQ(r.from, at) << "row " << row;
        EXPECT_TRUE(StartsCharacter(text, r.to)) << "row " << row << " ends inside a character";
        EXPECT_EQ(t.RowOf(r.from), row);
        // The row's width as the same rule adds it up.
        int x = 0, widest = 0;
        for (std::size_t i = r.from; i < r.to;) {
          const gunichar c = g_utf8_get_char(text.data() + i);
          const int w = c == '\t' ? 4 - x % 4 : widths.Of(c);
          x += w;
          widest = std::max(widest, w);
          i = static_cast<std::size_t>(g_utf8_next_char(text.data() + i) - text.data());
        }
        EXPECT_TRUE(x <= width || r.to == t.NextChar(r.from)) << "row " << row << " is " << x << " wide";
        EXPECT_LE(r.to - r.from, TextLines::kMaxRowBytes + 3) << "row " << row;
        at = r.to;
        ++row;
      } while (at < t.LineEnd(line));
    }
    EXPECT_EQ(row, t.RowCount());
  }
  // Cut after the space: "x...x y" (52 wide) in rows of 51 keeps "y" whole.
  t.SetWrap(&widths, 51);
  const std::size_t last = t.RowCount() - 1;
  EXPECT_EQ(t.Text().substr(t.RowAt(last).from, t.RowAt(last).to - t.RowAt(last).from), "y");
  // Without a width every line is one row.
  t.SetWrap(&widths, 0);
  EXPECT_EQ(t.RowCount(), t.LineCount());
}

TEST(TextLines, MovesByCharactersWordsAndCountsCharacters) {
  TextLines t;
  t.Assign("caf\xC3\xA9 na\xC3\xAFve\r\n<b>x_y</b>");
  // Bytes: "caf" 0-2, é 3-4, space 5, "na" 6-7, ï 8-9, "ve" 10-11, CR LF 12-13,
  // "<b>" 14-16, "x_y" 17-19.
  EXPECT_EQ(t.NextChar(3), 5u);       // over the two bytes of é
  EXPECT_EQ(t.PreviousChar(5), 3u);
  EXPECT_EQ(t.NextChar(12), 14u);     // over CR LF at once
  EXPECT_EQ(t.PreviousChar(14), 12u);
  EXPECT_EQ(t.WordEnd(0), 5u);
  EXPECT_EQ(t.WordEnd(5), 12u);
  EXPECT_EQ(t.WordStart(12), 6u);
  EXPECT_EQ(t.WordStart(6), 0u);
  EXPECT_EQ(t.WordAround(8), (std::pair<std::size_t, std::size_t>{6, 12}));
  EXPECT_EQ(t.WordAround(18), (std::pair<std::size_t, std::size_t>{17, 20}));  // x_y
  EXPECT_EQ(t.WordAround(14), (std::pair<std::size_t, std::size_t>{14, 15}));  // "<" alone
  EXPECT_EQ(t.CharOffset(6), 5u);
  EXPECT_EQ(t.ByteOffset(5), 6u);
  EXPECT_EQ(t.ByteOffset(1000), t.Bytes());
  t.Select(10, 6);
  EXPECT_EQ(t.Selected(), "na\xC3\xAF");
  t.MoveCaret(12, true);
  EXPECT_EQ(t.SelectionStart(), 10u);
  EXPECT_EQ(t.SelectionEnd(), 12u);
}

}  // namespace
}  // namespace tarnwick
