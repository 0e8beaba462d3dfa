#pragma once
// The section and key pairs the profile-string targets read and write: the
// home page's own, the same in other case, and one of another section.
#include <array>

namespace tarnwick::fuzz {

struct ProfileKey {
  const char* section;
  const char* key;
  int entry;  // pairs with the same entry name the same key
};

inline constexpr std::array<ProfileKey, 4> kProfileKeys = {{
    {"DefaultPage", "HomePage", 0},
    {"DEFAULTPAGE", "homepage", 0},
    {"Other", "HomePage", 1},
    {"Other", "Key", 2},
}};

}  // namespace tarnwick::fuzz
