#include "platform/toolkit/window_frame.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace tarnwick {
namespace {

// The frame seen last, standing in for one not yet known.
FrameExtents last_seen;

std::optional<FrameExtents> ReadExtents(Display* display, Window xid, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, xid, property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                        &after, &data);
  std::optional<FrameExtents> extents;
  if (status == Success && type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);  // 32-bit items arrive as longs
    extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                           static_cast<int>(values[3])};
  }
  if (data) XFree(data);
  return extents;
}

}  // namespace

FrameExtents WindowFrame(Gtk::Window& window) {
  if (!window.get_realized()) gtk_widget_realize(GTK_WIDGET(window.gobj()));
  GdkWindow* gdk_window = window.get_window() ? window.get_window()->gobj() : nullptr;
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return last_seen;
  GdkDisplay* gdk_display = gdk_window_get_display(gdk_window);
  GdkScreen* screen = gdk_window_get_screen(gdk_window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Window xid = GDK_WINDOW_XID(gdk_window);
  const Atom property = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_FRAME_EXTENTS");

  if (auto extents = ReadExtents(display, xid, property)) return last_seen = *extents;
  if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    // No window manager that frames windows (or none at all): nothing to
    // go by but what was seen.
    return gdk_x11_screen_get_window_manager_name(screen) == std::string("unknown") ? FrameExtents{} : last_seen;
  }

  // Ask the window manager for the frame it would put around this window,
  // as it stands (its type and decorations are set on realising). It answers
  // by setting the property; the wait ends at the answer, or after a short
  // deadline for a manager that never does.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  do {
    if (auto extents = ReadExtents(display, xid, property)) return last_seen = *extents;
    g_usleep(500);
  } while (g_get_monotonic_time() < deadline);
  return last_seen;
}

}  // namespace tarnwick
