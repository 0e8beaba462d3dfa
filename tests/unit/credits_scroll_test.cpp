#include "info/credits_roll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tarnwick::credits {
namespace {

TEST(CreditsScroll, StepsUpUntilTheBottomIsStrictlyAboveThePictureBox) {
  struct Case { float top, height, next; };
  const Case cases[] = {
      {0, 1695, -25},           // the first tick of a roll
      {-2055, 1695, -2080},     // bottom -360: equal is not above, so it still moves up
      {-2080, 1695, 3855},      // bottom -385: the whole text has left, it comes in from below
      {-360.5f, 0, 3855},       // a box of no height, just above the line
      {-360, 0, -385},
      {3855, 1695, 3830},       // a restarted roll moves on from below the client area
      {-10000, 9640, -10025},   // a tall text: bottom -360 exactly
      {-10025, 9640, 3855},
  };
  for (const auto& c : cases) EXPECT_EQ(NextScrollTop(c.top, c.height), c.next) << c.top << " + " << c.height;
}

TEST(CreditsScroll, ATextOfHeightHRestartsOnTheTickAfterItsTopPassesMinus360MinusH) {
  for (const float height : {0.0f, 195.0f, 390.0f, 1695.0f, 20085.0f}) {
    float top = 0;
    int ticks = 0;
    while (top >= -360 - height) {
      top = NextScrollTop(top, height);
      ASSERT_LT(++ticks, 100000);
    }
    EXPECT_EQ(NextScrollTop(top, height), kPicScrollHeight) << height;
    // ...and from there the next pass runs the same way.
    EXPECT_EQ(NextScrollTop(kPicScrollHeight, height), kPicScrollHeight - 25) << height;
  }
}

TEST(CreditsScroll, HeightIsA32BitProductThatRefusesOverflow) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(TextBoxHeight(195, 17), 3315);
  EXPECT_EQ(TextBoxHeight(195, 0), 0);
  EXPECT_EQ(TextBoxHeight(1, kMax), kMax);
  EXPECT_EQ(TextBoxHeight(65536, 32767), 2147418112);
  EXPECT_EQ(TextBoxHeight(65536, 32768), std::nullopt);  // 2^31: one past the largest
  EXPECT_EQ(TextBoxHeight(195, 11012736), 2147483520);  // the most lines of 195 twips
  EXPECT_EQ(TextBoxHeight(195, 11012737), std::nullopt);  // 2147483715
  EXPECT_EQ(TextBoxHeight(kMax, 2), std::nullopt);
  EXPECT_EQ(TextBoxHeight(-195, 11012737), std::nullopt);
}

TEST(CreditsScroll, LineHeightRoundsToWholeTwipsHalvesToEven) {
  EXPECT_EQ(LineHeightTwips(13), 195);
  EXPECT_EQ(LineHeightTwips(13.5), 202);      // 202.5 -> 202
  EXPECT_EQ(LineHeightTwips(12.5), 188);      // 187.5 -> 188
  EXPECT_EQ(LineHeightTwips(0), 0);
}

TEST(CreditsScroll, CreditsTextIsWindows1252UpToTheFirstNul) {
  EXPECT_EQ(CreditsText("Caf\xE9\r\n\x93Thanks\x94"), "Caf\u00e9\r\n\u201cThanks\u201d");
  EXPECT_EQ(CreditsText(std::string("before\0after", 12)), "before");
  EXPECT_EQ(CreditsText(""), "");
}

}  // namespace
}  // namespace tarnwick::credits
