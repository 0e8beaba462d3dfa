#include "app/form.h"

#include "app/app.h"
#include "platform/toolkit/centring.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace tarnwick {

Form::Form(App& program) : app(program) {
  // The toolkit would destroy the widget under this object; instead the
  // window lets go of its vanished X window at once and closes as after its
  // close box.
  const auto destroyed_elsewhere = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
    auto* form = static_cast<Form*>(self);
    form->hide();
    form->unrealize();
    form->ClosedElsewhere();
    return TRUE;
  };
  g_signal_connect(gobj(), "destroy-event", G_CALLBACK(destroyed_elsewhere), this);
}

void Form::ClosedElsewhere() { app.windows.unload(*this); }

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

Origin Form::CentreOnScreen(double width_twips, double height_twips, SizeOf size_of) {
  centring_ = Centring{width_twips, height_twips, size_of, WindowFrame(*this)};
  return Centre(*centring_);
}

Origin Form::Centre(const Centring& c) {
  const double frame_width = PixelsToTwips(c.frame.Width()), frame_height = PixelsToTwips(c.frame.Height());
  double whole_width = c.Width, whole_height = c.Height;
  if (c.size_of == SizeOf::Whole) {
    const int client_width = std::max(1, TwipsToPixels(c.Width - frame_width));
    const int client_height = std::max(1, TwipsToPixels(c.Height - frame_height));
    set_default_size(client_width, client_height);
    resize(client_width, client_height);
  } else {
    whole_width += frame_width;
    whole_height += frame_height;
  }
  const Gdk::Rectangle area = ScreenArea();
  const Origin origin{CentredOrigin(PixelsToTwips(area.get_width()), whole_width),
                      CentredOrigin(PixelsToTwips(area.get_height()), whole_height)};
  // With the usual north-west gravity this is where the frame's corner goes.
  const int x = area.get_x() + TwipsToPixels(origin.Left), y = area.get_y() + TwipsToPixels(origin.Top);
  move(x, y);
  // A shown window is asked of the window manager directly: the toolkit
  // skips a move to the place it asked for last.
  if (get_mapped()) get_window()->move(x, y);
  return origin;
}

void Form::on_realize() {
  Gtk::Window::on_realize();
  // Windows of one group count as one program's to a window manager, which
  // keeps dialogs and tool windows above the rest of their group; a group
  // of its own leaves each window to be stacked by use.
  get_window()->set_group(get_window());
}

bool Form::on_map_event(GdkEventAny* event) {
  if (centring_) {
    const Centring foreseen = *centring_;
    Centring shown = foreseen;
    centring_.reset();
    shown.frame = WindowFrame(*this);
    if (!(shown.frame == foreseen.frame)) Centre(shown);
  }
  return Gtk::Window::on_map_event(event);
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

void Form::CloseOnEscape() { CloseOnKey(GDK_KEY_Escape, 0); }

void Form::CloseOnKey(guint keyval, guint modifiers) {
  // Connected after the window's own handling, so the control with the focus
  // (an open list, a find bar) has the key first.
  signal_key_press_event().connect([this, keyval, modifiers](GdkEventKey* e) {
    const auto mods = e->state & gtk_accelerator_get_default_mod_mask();
    if (gdk_keyval_to_lower(e->keyval) != keyval || mods != modifiers) return false;
    // The close box's way: a delete request, handled once this key is done.
    close();
    return true;
  }, true);
}

bool Form::on_delete_event(GdkEventAny*) {
  app.windows.unload(*this);
  return true;
}

}  // namespace tarnwick
