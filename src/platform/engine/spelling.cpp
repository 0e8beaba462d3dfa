/*
 * Turns locale names into distinct spelling codes in one pass, keeping their order of preference.
 */
#include "platform/engine/spelling.h"

#include <algorithm>

namespace tarnwick {

std::vector<std::string> SpellingLanguages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> languages;
  const auto known = [&](const std::string& code) {
    return std::find(languages.begin(), languages.end(), code) != languages.end();
  };
  const auto language_of = [](const std::string& code) { return code.substr(0, code.find('_')); };
  for (const std::string& name : locale_names) {
    const std::string code = name.substr(0, name.find_first_of(".@"));
    if (code.empty() || code == "C" || code == "POSIX" || known(code)) continue;
    // Only codes kept so far are compared, so this relies on "de_DE" coming before "de"; the bare
    // code is then dropped.
    if (code.find('_') == std::string::npos &&
        std::any_of(languages.begin(), languages.end(), [&](const std::string& l) { return language_of(l) == code; }))
      continue;
    languages.push_back(code);
  }
  return languages;
}

}  // namespace tarnwick
