/*
 * Checks how a list of locale names is reduced to spelling languages.
 */
#include "platform/engine/spelling.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using Names = std::vector<std::string>;

// Encoding and modifier are cut off, and a bare language is dropped after its regional form: "en"
// adds nothing to "en_GB", while "pt" alone stays. C and POSIX give no language.
TEST(SpellingLanguages, AreTheLocalesLanguagesOnceEachInOrder) {
  struct Case { Names locale; Names languages; };
  for (const Case& c : {Case{{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE"}},
                        Case{{"en_GB.UTF-8", "en_GB", "en", "fr_FR", "fr", "C"}, {"en_GB", "fr_FR"}},
                        Case{{"sr_RS@latin", "sr_RS", "sr@latin", "sr", "C"}, {"sr_RS"}},
                        Case{{"pt", "C"}, {"pt"}},
                        Case{{"C.UTF-8", "C", "POSIX"}, {}},
                        Case{{}, {}}}) {
    EXPECT_EQ(SpellingLanguages(c.locale), c.languages) << (c.locale.empty() ? "none" : c.locale.front());
  }
}

}  // namespace
}  // namespace tarnwick
