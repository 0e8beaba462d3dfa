#pragma once
#include <string>

namespace tarnwick::SystemPath {

// The help viewer that the Help command starts, and the longest folder text
// that GetWindowsPath gives back.
inline constexpr const char* kHelpViewer = "xchm";
inline constexpr std::size_t kMaxFolderLength = 144;

// The system folder that holds the help viewer, as last looked up; empty
// until the first lookup.
extern std::string WindowsPath;

// Looks the folder up afresh: the folder of the first xchm on the PATH, or
// the empty text when there is none or its folder is longer than 144
// characters (a cut folder would name another place). Stores the result in
// WindowsPath and returns it.
std::string GetWindowsPath();

}  // namespace tarnwick::SystemPath
