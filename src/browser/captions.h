#pragma once

namespace tarnwick {

// The main window's caption: the banner (with its own separator) while idle,
// the busy form while a page loads; each is followed by the page title.
inline constexpr const char* CaptionBanner = "Tarnwick Web Browser - ";
inline constexpr const char* CaptionBusy = "Tarnwick Searching For..... ";

}  // namespace tarnwick
