#include "info/info_pictures.h"

#include "platform/centring.h"
#include "platform/twips.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gdkmm/screen.h>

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

Origin CentreOnScreen(Gtk::Window& window, int width_twips, int height_twips) {
  // The screen is the primary monitor, where a window opens by default.
  Gdk::Rectangle area(0, 0, 0, 0);
  const auto display = Gdk::Display::get_default();
  auto monitor = display ? display->get_primary_monitor() : Glib::RefPtr<Gdk::Monitor>();
  if (!monitor && display && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_geometry(area);
  else if (auto screen = Gdk::Screen::get_default()) area = Gdk::Rectangle(0, 0, screen->get_width(), screen->get_height());
  const Origin origin{CentredOrigin(PixelsToTwips(area.get_width()), width_twips),
                      CentredOrigin(PixelsToTwips(area.get_height()), height_twips)};
  window.move(area.get_x() + TwipsToPixels(origin.Left), area.get_y() + TwipsToPixels(origin.Top));
  return origin;
}

}  // namespace tarnwick::info
