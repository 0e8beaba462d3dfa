#include "app/window_registry.h"

#include "app/app.h"
#include "platform/centring.h"
#include "platform/twips.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

namespace tarnwick {

Gdk::Rectangle Form::ScreenArea() {
  Gdk::Rectangle area(0, 0, 1024, 768);
  if (auto display = Gdk::Display::get_default()) {
    auto monitor = display->get_primary_monitor();
    if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
    if (monitor) monitor->get_geometry(area);
  }
  return area;
}

Form::Origin Form::CentreOnScreen(double width_twips, double height_twips) {
  const Gdk::Rectangle area = ScreenArea();
  const Origin origin{CentredOrigin(PixelsToTwips(area.get_width()), width_twips),
                      CentredOrigin(PixelsToTwips(area.get_height()), height_twips)};
  move(area.get_x() + TwipsToPixels(origin.Left), area.get_y() + TwipsToPixels(origin.Top));
  return origin;
}

bool Form::on_delete_event(GdkEventAny*) {
  app.windows.unload(*this);
  return true;
}

void WindowRegistry::unload(const Form& window) {
  for (const auto& [key, owned] : windows_)
    if (owned.get() == &window) {
      unload(key);
      return;
    }
}

void WindowRegistry::unload(std::type_index key) {
  auto it = windows_.find(key);
  if (it == windows_.end()) return;
  std::unique_ptr<Form> window = std::move(it->second);
  windows_.erase(it);
  window->hide();
  unloaded_.push_back(std::move(window));
  if (!reaper_.connected())
    reaper_ = Glib::signal_idle().connect([this] { reap(); return false; });
}

void WindowRegistry::reap() {
  // A window going may unload another, which then goes in the next round.
  while (!unloaded_.empty()) {
    auto dead = std::move(unloaded_);
    unloaded_.clear();
  }
}

void WindowRegistry::clear() {
  reaper_.disconnect();
  unloaded_.clear();
  // Windows may look each other up while they go; take them out first.
  auto windows = std::move(windows_);
  windows_.clear();
  windows.clear();
}

}  // namespace tarnwick
