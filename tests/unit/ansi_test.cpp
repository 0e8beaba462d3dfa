/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, and the
 * percent-encoding of characters that have no byte.
 */
#include "platform/files/ansi.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Ansi, EveryByteHasOneCharacterAndBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string text = AnsiToUtf8(byte);
    // Byte 0 is compared directly, since g_utf8_strlen stops at a NUL even when given a length and
    // would count 0 characters.
    if (b == 0) EXPECT_EQ(text, byte);
    else EXPECT_EQ(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())), 1) << b;
    EXPECT_EQ(Utf8ToAnsi(text), byte) << b;
  }
}

TEST(Ansi, MapsTheWindows1252Characters) {
  EXPECT_EQ(AnsiToUtf8("\x80\x9F\xE9"), "\u20ac\u0178\u00e9");
  EXPECT_EQ(AnsiToUtf8("\xC3\xBC"), "\u00c3\u00bc");  // UTF-8 bytes stay two characters
  // Bytes that Windows-1252 leaves undefined keep their own number as code point, so they too
  // survive the round trip.
  for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(AnsiToCodePoint(undefined), undefined);
  EXPECT_EQ(Utf8ToAnsi("\u0416"), std::nullopt);  // Cyrillic has no byte
  EXPECT_EQ(Utf8ToAnsi("\xFF"), std::nullopt);    // not UTF-8
}

TEST(Ansi, PercentEncodesOnlyWhatHasNoByte) {
  EXPECT_EQ(PercentEncodeNonAnsi("http://x/caf\u00e9?q=\u20ac"), "http://x/caf\u00e9?q=\u20ac");
  EXPECT_EQ(PercentEncodeNonAnsi("http://x/\u0416\u65e5"), "http://x/%D0%96%E6%97%A5");
}

}  // namespace
}  // namespace tarnwick
