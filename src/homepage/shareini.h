#pragma once
#include <string>

namespace tarnwick::shareini {

// The home page store's strings IniSection, IniKey and IniValue are the
// program's, kept in App::shareini: callers set the section and key, then
// read into or write from IniValue. They live for the whole run and start
// empty; a failed read leaves IniValue as it was.

// Where the home page is kept, under the application folder.
inline constexpr const char* kHomePageFile = "HomePage/HomePage.ini";
// The home page when the file, its section or its key is missing.
inline constexpr const char* kNoHomePage = "about:blank";
// The warning of a failed read or write.
inline constexpr const char* kApiError = "An error has occurred while calling the API function";

}  // namespace tarnwick::shareini
