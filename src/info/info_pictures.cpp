#include "info/info_pictures.h"



#include <mutex>
#include <string>

// Generated from assets/tarnwick.gresource.xml; registered by hand, since a
// constructor in a static library's unreferenced object would be dropped.
void tarnwick_register_resource();

namespace tarnwick::info {

Glib::RefPtr<Gdk::Pixbuf> Picture(const char* name) {
  static std::once_flag registered;
  std::call_once(registered, [] { tarnwick_register_resource(); });
  return Gdk::Pixbuf::create_from_resource(std::string("/org/tarnwick/pictures/") + name);
}

}  // namespace tarnwick::info
