#pragma once
#include <string>
#include <vector>

namespace tarnwick {

// The languages the engine checks spelling in, from the user's locale names
// in order of preference (as g_get_language_names gives them: "de_DE.UTF-8",
// "de_DE", "de", "C"): each language and region once ("de_DE"), without the
// encoding or modifier, a bare language ("de") only when no name with a
// region gave it, and never "C" or "POSIX".
std::vector<std::string> SpellingLanguages(const std::vector<std::string>& locale_names);

}  // namespace tarnwick
