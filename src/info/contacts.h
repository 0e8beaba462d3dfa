#pragma once

// The two contacts of the about window. Their e-mail lines are drawn on the
// contact card pictures by assets/pictures/make_pictures.py, which reads them
// from here; change them here and run it again.
namespace tarnwick::contacts {

// Behind Image10, over the first contact card (Image2).
inline constexpr const char* kFirstContactAddress = "author@tarnwick.example";
// Behind Image9, over the second contact card (Image1).
inline constexpr const char* kSecondContactAddress = "help@tarnwick.example";

}  // namespace tarnwick::contacts
