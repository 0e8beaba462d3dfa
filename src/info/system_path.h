#pragma once
#include <string>

namespace tarnwick::SystemPath {

// The help viewer that the Help command starts, and the longest folder text
// that GetWindowsPath gives back.
inline constexpr const char* kHelpViewer = "xchm";
inline constexpr std::size_t kMaxFolderLength = 144;

// Looks the folder that holds the help viewer up afresh: the folder of the
// first xchm on the PATH, or the empty text when there is none or its folder
// is longer than 144 characters (a cut folder would name another place).
// Stores the result in `WindowsPath` (the program's, App::WindowsPath; named
// for the system folder the viewer is in elsewhere, it is xchm's folder
// here) and returns it.
std::string GetWindowsPath(std::string& WindowsPath);

}  // namespace tarnwick::SystemPath
