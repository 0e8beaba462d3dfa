#include "app/form.h"

#include "app/app.h"
#include "platform/centring.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

namespace tarnwick {

// Drops the keyboard focus while the window is whole: the toolkit would
// otherwise report the change from inside the base class's destructor.
Form::~Form() { unset_focus(); }

Gdk::Rectangle Form::ScreenArea() {
  Gdk::Rectangle area(0, 0, 1024, 768);
  if (auto display = Gdk::Display::get_default()) {
    auto monitor = display->get_primary_monitor();
    if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
    if (monitor) monitor->get_geometry(area);
  }
  return area;
}

Origin Form::CentreOnScreen(double width_twips, double height_twips) {
  const Gdk::Rectangle area = ScreenArea();
  const Origin origin{CentredOrigin(PixelsToTwips(area.get_width()), width_twips),
                      CentredOrigin(PixelsToTwips(area.get_height()), height_twips)};
  move(area.get_x() + TwipsToPixels(origin.Left), area.get_y() + TwipsToPixels(origin.Top));
  return origin;
}

void Form::SetWindowFunctions(Gdk::WMFunction functions, Gdk::WMDecoration decorations) {
  functions_ = functions;
  decorations_ = decorations;
  if (!realize_connected_) {
    realize_connected_ = true;
    signal_realize().connect([this] {
      get_window()->set_functions(functions_);
      get_window()->set_decorations(decorations_);
    });
  }
  if (auto window = get_window()) {
    window->set_functions(functions_);
    window->set_decorations(decorations_);
  }
}

bool Form::on_delete_event(GdkEventAny*) {
  app.windows.unload(*this);
  return true;
}

}  // namespace tarnwick
