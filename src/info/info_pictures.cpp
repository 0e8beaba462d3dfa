/*
 * Registers the compiled-in resources before each lookup, so a picture can be loaded at any time.
 */
#include "info/info_pictures.h"

#include "platform/toolkit/program_icon.h"

#include <string>

namespace tarnwick::info {

Glib::RefPtr<Gdk::Pixbuf> Picture(const char* name) {
  RegisterResources();
  return Gdk::Pixbuf::create_from_resource(std::string("/org/tarnwick/pictures/") + name);
}

}  // namespace tarnwick::info
