#include "platform/toolkit/program_icon.h"

#include <gtkmm/icontheme.h>

#include <mutex>

// Generated from assets/tarnwick.gresource.xml; registered by hand, since a
// constructor in a static library's unreferenced object would be dropped.
void tarnwick_register_resource();

namespace tarnwick {

void RegisterResources() {
  static std::once_flag registered;
  std::call_once(registered, [] { tarnwick_register_resource(); });
}

void UseProgramIcon(Gtk::Window& window) {
  static std::once_flag themed;
  std::call_once(themed, [] {
    RegisterResources();
    // Sizes under <path>/<n>x<n>/apps/, as in the hicolor theme.
    Gtk::IconTheme::get_default()->add_resource_path("/org/tarnwick/Tarnwick/icons");
  });
  window.set_icon_name(kProgramIcon);
}

}  // namespace tarnwick
