#include "platform/files/ansi.h"
#include "platform/toolkit/centring.h"
#include "source/source_text.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

std::u32string CodePoints(const std::string& utf8) {
  EXPECT_TRUE(g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr));
  std::u32string out;
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size(); p = g_utf8_next_char(p))
    out.push_back(g_utf8_get_char(p));
  return out;
}

TEST(SourceText, OneCharacterForEachByte) {
  struct Case { std::string bytes; std::u32string text; };
  const Case cases[] = {
      {"", U""},
      {"AB\n", U"AB\n"},
      {"\xE9", U"\u00e9"},
      {"\xC3\xBC", U"\u00c3\u00bc"},                 // UTF-8 of u-umlaut: two characters
      {"\x81\x8D\x8F\x90\x9D", U"\u0081\u008d\u008f\u0090\u009d"},  // undefined in Windows-1252
      {"\x80\x9F", U"\u20ac\u0178"},
      {"a\r\n\tb", U"a\r\n\tb"},
      {std::string("x\0y", 3), U"x\u2400y"},         // NUL stays visible
      {std::string("\0\0", 2), U"\u2400\u2400"},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePoints(SourceText(c.bytes)), c.text);
}

TEST(SourceText, EveryByteOnceGivesItsWindows1252Character) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  const std::u32string text = CodePoints(SourceText(bytes));
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const char32_t expected = b == 0 ? kNulSymbol : AnsiToCodePoint(static_cast<unsigned char>(b));
    EXPECT_EQ(text[b], expected) << "byte " << b;
  }
  // The mapping is Windows-1252 itself, checked against the system's converter
  // for every defined byte.
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const char byte = static_cast<char>(b);
    gchar* utf8 = g_convert(&byte, 1, "UTF-8", "WINDOWS-1252", nullptr, nullptr, nullptr);
    ASSERT_NE(utf8, nullptr) << b;
    EXPECT_EQ(SourceText(std::string(1, byte)), utf8) << "byte " << b;
    g_free(utf8);
  }
}

TEST(SourceText, ALongTextKeepsEveryByteWhereverItFalls) {
  // Plain ASCII is copied eight bytes at a time; a NUL or a byte above 0x7F
  // at any place of such a block, or in the short tail, still gets its own
  // character.
  for (const char special : {'\0', '\xE9', '\x80', '\x7F'}) {
    for (std::size_t at = 0; at < 27; ++at) {
      std::string bytes = "abcdefghijklmnopqrstuvwxyz\n";
      bytes[at] = special;
      std::u32string expected;
      for (unsigned char b : bytes) expected.push_back(b == 0 ? kNulSymbol : AnsiToCodePoint(b));
      EXPECT_EQ(CodePoints(SourceText(bytes)), expected) << "byte " << int(special) << " at " << at;
    }
  }
}

TEST(SourceWindowGeometry, CentresTheDesignSizeAndSizesTheTextArea) {
  // Screen sizes whose difference from the 5070 x 3870 window is 10290,
  // 10291 and -1071 twips.
  EXPECT_EQ(CentredOrigin(15360, kSourceWindowWidth), 5145);
  EXPECT_EQ(CentredOrigin(14160, kSourceWindowHeight), 5145);
  EXPECT_EQ(CentredOrigin(15361, kSourceWindowWidth), 5145);
  EXPECT_EQ(CentredOrigin(14161, kSourceWindowHeight), 5145);
  EXPECT_EQ(CentredOrigin(3999, kSourceWindowWidth), -535);
  EXPECT_EQ(CentredOrigin(2799, kSourceWindowHeight), -535);

  struct Case { float width, height, area_width, area_height; };
  const Case cases[] = {
      {8000, 6000, 7850, 5400},
      {5070, 3870, 4920, 3270},
      {150, 600, 0, 0},
      {100, 300, 0, 0},     // a minimised or tiny window: never below zero
      {160.5f, 601.25f, 10.5f, 1.25f},
  };
  for (const Case& c : cases) {
    const SourceArea area = SourceTextArea(c.width, c.height);
    EXPECT_FLOAT_EQ(area.Width, c.area_width) << c.width;
    EXPECT_FLOAT_EQ(area.Height, c.area_height) << c.height;
  }
}

}  // namespace
}  // namespace tarnwick
