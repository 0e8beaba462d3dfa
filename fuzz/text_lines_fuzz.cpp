// The source viewer's text held as lines: a text built piece by piece and
// then edited again and again keeps the lines, characters and rows that
// indexing the same text afresh gives, and its rows cover every line in
// order, each fitting the width, never cut inside a character.
//
// Input: the width byte, the text (as the viewer makes it from bytes) in
// pieces cut where the next byte says, then edits: a start, a length and
// the text put in.
#include "fuzz.h"
#include "platform/files/text_lines.h"
#include "source/source_text.h"

using namespace tarnwick;

namespace {

// Widths that differ by character: two for letters of several bytes,
// three for "W", one for the rest; tabs to the next multiple of four.
CharWidths Widths() {
  return CharWidths([](char32_t c) { return c == 'W' ? 3 : c < 0x80 ? 1 : 2; }, 4);
}

bool StartsCharacter(const std::string& s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

void CheckSameAsFresh(const TextLines& t, CharWidths& widths, int width) {
  TextLines fresh;
  fresh.Assign(t.Text());
  fresh.SetWrap(&widths, width);
  FUZZ_CHECK(t.Characters() == fresh.Characters());
  FUZZ_CHECK(t.Characters() == fuzz::Utf8Length(t.Text()));
  FUZZ_CHECK(t.LineCount() == fresh.LineCount());
  for (std::size_t line = 0; line < t.LineCount(); ++line) {
    FUZZ_CHECK(t.LineStart(line) == fresh.LineStart(line));
    FUZZ_CHECK(t.LineEnd(line) == fresh.LineEnd(line));
  }
  FUZZ_CHECK(t.RowCount() == fresh.RowCount());
  std::size_t line = 0, at = 0;
  for (std::size_t row = 0; row < t.RowCount(); ++row) {
    const TextLines::Row r = t.RowAt(row);
    const TextLines::Row f = fresh.RowAt(row);
    FUZZ_CHECK(r.line == f.line && r.from == f.from && r.to == f.to);
    // In order: each row starts where the last ended, or at the next line.
    if (r.line != line) {
      FUZZ_CHECK(r.line == line + 1 && at == t.LineEnd(line));
      line = r.line;
      at = t.LineStart(line);
    }
    FUZZ_CHECK(r.from == at && r.to >= r.from && r.to <= t.LineEnd(line));
    FUZZ_CHECK(StartsCharacter(t.Text(), r.to));
    FUZZ_CHECK(t.RowOf(r.from) == row);
    at = r.to;
  }
  FUZZ_CHECK(line + 1 == t.LineCount() && at == t.LineEnd(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields in(fuzz::Bytes(data, size));
  const int width = in.Byte() % 40;
  CharWidths widths = Widths();
  TextLines t;
  // Up to four pieces of text, as a download arrives.
  for (int piece = 0; piece < 4; ++piece) t.Append(SourceText(in.String()));
  t.SetWrap(&widths, width);
  CheckSameAsFresh(t, widths, width);
  while (!in.Rest().empty()) {
    const std::size_t from = in.Byte() % (t.Bytes() + 1);
    const std::size_t length = in.Byte();
    const std::string put = SourceText(in.String());
    // Edits start and end at characters, as the view's are.
    std::size_t a = from, b = std::min(t.Bytes(), from + length);
    while (!StartsCharacter(t.Text(), a)) --a;
    while (!StartsCharacter(t.Text(), b)) ++b;
    std::string expected = t.Text();
    expected.replace(a, b - a, put);
    t.Select(b, a);
    t.ReplaceSelection(put);
    FUZZ_CHECK(t.Text() == expected);
    FUZZ_CHECK(t.Caret() == a + put.size() && t.Anchor() == t.Caret());
    CheckSameAsFresh(t, widths, width);
  }
  return 0;
}
