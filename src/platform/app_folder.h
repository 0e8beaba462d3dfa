#pragma once
#include <string>
#include <string_view>

namespace tarnwick {

// The folder that holds the program; TARNWICK_APP_DIR overrides it.
// Every data file of the program lies under it.
std::string AppFolder();

// AppFolder() joined with a fixed relative path such as "Favorites/Favorites.ini".
std::string AppPath(std::string_view relative);

}  // namespace tarnwick
