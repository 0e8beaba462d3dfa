/*
 * Tests a search that ignores case and returns byte offsets, and two types that put the state of a
 * find into words such as "3 of 12". The offsets refer to the text as given, so folding must not
 * change the length of a character.
 */
#include "platform/files/find_text.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FoldedText, IgnoresCaseAndCountsMatchesThatDoNotOverlap) {
  struct Case { const char* text; const char* needle; std::vector<size_t> matches; };
  const Case cases[] = {
      {"The cat saw THE dog", "the", {0, 12}},
      {"aaaa", "aa", {0, 2}},
      {"caf\u00c9 CAF\u00e9", "caf\u00e9", {0, 6}},       // two-byte letters, both cases
      {"\u0414\u043e\u043c \u0434\u041e\u041c", "\u0434\u043e\u043c", {0, 7}},  // Cyrillic
      {"stra\u00dfe STRASSE", "strasse", {8}},              // no folding that changes the length
      {"x\xff" "ab\xfe" "AB", "ab", {2, 5}},                // bytes that are no UTF-8 stay put
      {"abc", "", {}},
      {"ab", "abc", {}},
      {"", "a", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldedText(c.text).Find(c.needle), c.matches) << c.text << " / " << c.needle;
}

TEST(FoldedText, FindsEveryMatchOfALongText) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<p>Line of text with a Word in it</p>\n";  // 7.6 MB
  EXPECT_EQ(FoldedText(text).Find("word").size(), 200000u);
}

TEST(FindPosition, StepsRoundInBothDirections) {
  FindPosition at;
  // With no total set yet, the position reads the same as after a search without matches.
  EXPECT_EQ(at.Text(), "Not found");
  at.Reset(3);
  EXPECT_EQ(at.Text(), "1 of 3");
  at.Previous();
  EXPECT_EQ(at.Text(), "3 of 3");
  at.Next();
  at.Next();
  EXPECT_EQ(at.Text(), "2 of 3");
  // The position stood at 2, so the smaller total has to pull it back to 1.
  at.SetTotal(1);
  EXPECT_EQ(at.Text(), "1 of 1");
  at.Reset(0);
  at.Next();
  EXPECT_EQ(at.Text(), "Not found");
}

TEST(PageFindResult, SaysWhereTheFindStandsAndNeverShowsTheCapAsACount) {
  using Count = PageFindResult::Count;
  struct Case { PageFindResult result; const char* text; };
  // The total shown is never below the current position.
  const Case cases[] = {
      {{0, 0, Count::Exact}, "Not found"},
      {{3, 12, Count::Exact}, "3 of 12"},
      {{1, 1, Count::Counting}, "1 of \u2026"},
      {{1, kPageFindCountCap, Count::AtLeast}, "1 of 1000+"},
      {{1001, kPageFindCountCap, Count::AtLeast}, "1001 of 1001+"},  // stepped past the counted ones
      {{2, 1, Count::Exact}, "2 of 2"},  // a match found after the count: the page grew
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.Text(), c.text) << c.text;
}

}  // namespace
}  // namespace tarnwick
