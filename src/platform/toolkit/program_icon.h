#pragma once
#include <gtkmm/window.h>

namespace tarnwick {

// The program's icon, named as the installed icon theme and the desktop entry
// name it; the program carries its own copy, so it shows also when run from
// the build folder.
inline constexpr const char* kProgramIcon = "org.tarnwick.Tarnwick";

// Registers the pictures and icons compiled into the program (once).
void RegisterResources();

// Gives the window the program's icon.
void UseProgramIcon(Gtk::Window& window);

}  // namespace tarnwick
