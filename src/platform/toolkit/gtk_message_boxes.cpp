#include "platform/toolkit/gtk_message_boxes.h"

#include "platform/toolkit/accessibility_bridge.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/twips.h"
#include "platform/toolkit/window_frame.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

#include <optional>

namespace tarnwick {
namespace {

// The program's window that has the focus, for a box that names no owner.
Gtk::Window* FocusedWindow() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (window->get_mapped() && window->is_active()) return window;
  return nullptr;
}

TwipsRect InTwips(const Gdk::Rectangle& pixels) {
  return {static_cast<int>(PixelsToTwips(pixels.get_x())), static_cast<int>(PixelsToTwips(pixels.get_y())),
          static_cast<int>(PixelsToTwips(pixels.get_width())), static_cast<int>(PixelsToTwips(pixels.get_height()))};
}

// The screen a box is kept on: the monitor that shows most of its owner, or
// the primary monitor (the first when none is marked).
Gdk::Rectangle ScreenOf(Gtk::Window* owner) {
  Gdk::Rectangle area(0, 0, 1024, 768);
  auto display = Gdk::Display::get_default();
  if (!display) return area;
  Glib::RefPtr<Gdk::Monitor> monitor;
  if (owner && owner->get_window()) monitor = display->get_monitor_at_window(owner->get_window());
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_geometry(area);
  return area;
}

// What the place of a box was worked out from.
struct Placing {
  Gtk::Window* owner;
  FrameExtents frame;  // the box's frame
  int width, height;   // the box's client area, in pixels
};

// Moves the box so that its whole window stands centred on its owner's
// whole window (or on the screen, without an owner).
void Place(Gtk::MessageDialog& dialog, const Placing& placing) {
  const Gdk::Rectangle screen = ScreenOf(placing.owner);
  Gdk::Rectangle owner_outer = screen;
  if (placing.owner) placing.owner->get_window()->get_frame_extents(owner_outer);
  const Size box{static_cast<int>(PixelsToTwips(placing.width + placing.frame.Width())),
                 static_cast<int>(PixelsToTwips(placing.height + placing.frame.Height()))};
  const Origin origin = CentredOnOwner(InTwips(owner_outer), box, InTwips(screen));
  // With the usual north-west gravity this is where the frame's corner goes.
  const int x = TwipsToPixels(origin.Left), y = TwipsToPixels(origin.Top);
  dialog.move(x, y);
  // A shown box is asked of the window manager directly: the toolkit skips
  // a move to the place it asked for last.
  if (dialog.get_mapped()) dialog.get_window()->move(x, y);
}

}  // namespace

MsgAnswer GtkMessageBoxes::Ask(Gtk::Widget* asking, const std::string& text, MsgIcon icon, MsgButtons buttons,
                               const std::string& title) {
  // A box can come before the first window, as the program starts: the
  // screen reader must be able to read it.
  StartAccessibilityBridge();
  Gtk::Window* owner = asking ? dynamic_cast<Gtk::Window*>(asking->get_toplevel()) : nullptr;
  // A window not on the screen (one that asks as it loads, hidden) has no
  // place to stand on: the box then belongs to the window with the focus.
  if (!owner || !owner->get_mapped()) owner = FocusedWindow();
  Gtk::MessageDialog dialog(text, false,
                            icon == MsgIcon::Warning ? Gtk::MESSAGE_WARNING : Gtk::MESSAGE_INFO,
                            buttons == MsgButtons::OK ? Gtk::BUTTONS_OK : Gtk::BUTTONS_YES_NO, true);
  dialog.set_title(title);
  // GTK 3 message dialogs no longer draw their type's icon; boxes here say
  // with a picture whether they inform or warn.
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon == MsgIcon::Warning ? "dialog-warning" : "dialog-information", Gtk::ICON_SIZE_DIALOG);
  image->show();
  dialog.set_image(*image);
  // A text with a long unbroken word (an address of thousands of characters)
  // would widen the box past the screen and push its buttons out of sight:
  // such a word breaks between characters, and a very long text shows its
  // start and end with "…" between them, so the box always fits.
  for (Gtk::Widget* child : dialog.get_message_area()->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
      label->set_line_wrap(true);
      label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      label->set_max_width_chars(60);
      label->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
      label->set_lines(12);
    }
  }
  // The default button holds the focus, so Enter answers it: Yes (or OK),
  // except No in a question whose Yes gives something away. Esc closes the
  // box, which answers No.
  const int default_response = buttons == MsgButtons::OK       ? Gtk::RESPONSE_OK
                               : buttons == MsgButtons::YesNo ? Gtk::RESPONSE_YES
                                                              : Gtk::RESPONSE_NO;
  dialog.set_default_response(default_response);
  if (Gtk::Widget* button = dialog.get_widget_for_response(default_response)) button->grab_focus();
  // The box belongs to the window that asks: the window manager keeps it
  // above that window (not above every window), and, the dialog being
  // modal, the program's windows take no input while it is up.
  if (owner) dialog.set_transient_for(*owner);
  dialog.set_position(Gtk::WIN_POS_NONE);
  Gtk::Requisition least, natural;
  dialog.get_preferred_size(least, natural);
  Placing placing{owner, WindowFrame(dialog), natural.width, natural.height};
  Place(dialog, placing);
  // Placed again once shown, should its frame or its size differ from the
  // ones foreseen.
  std::optional<Placing> foreseen = placing;
  dialog.signal_map_event().connect([&](GdkEventAny*) {
    if (!foreseen) return false;
    Placing shown{owner, WindowFrame(dialog), dialog.get_width(), dialog.get_height()};
    if (!(shown.frame == foreseen->frame) || shown.width != foreseen->width || shown.height != foreseen->height)
      Place(dialog, shown);
    foreseen.reset();
    return false;
  });
  const int response = dialog.run();
  if (buttons == MsgButtons::OK) return MsgAnswer::OK;
  return response == Gtk::RESPONSE_YES ? MsgAnswer::Yes : MsgAnswer::No;
}

}  // namespace tarnwick
