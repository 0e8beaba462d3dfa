#pragma once
#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

namespace tarnwick::info {

// One of the pictures compiled into the program, by file name ("logo.png").
Glib::RefPtr<Gdk::Pixbuf> Picture(const char* name);

// Places a window of the given outer size (twips) centred on the screen:
// CentredOrigin on each axis. Returns the position in twips.
struct Origin { int Left, Top; };
Origin CentreOnScreen(Gtk::Window& window, int width_twips, int height_twips);

}  // namespace tarnwick::info
