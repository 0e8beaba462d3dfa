#pragma once
#include <gdkmm/pixbuf.h>

namespace tarnwick::info {

// One of the pictures compiled into the program, by file name ("logo.png").
Glib::RefPtr<Gdk::Pixbuf> Picture(const char* name);

}  // namespace tarnwick::info
