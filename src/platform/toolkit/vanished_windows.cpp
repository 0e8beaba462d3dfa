#include "platform/toolkit/vanished_windows.h"

#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include <unordered_set>

namespace tarnwick {
namespace {

// Xlib has one error handler for the whole process and hands it no data of
// ours, so what it needs is kept here, for the whole process, once installed.
bool guarding = false;
XErrorHandler toolkit_handler = nullptr;  // the handler the toolkit set last
std::unordered_set<XID> vanished;          // our windows that another program destroyed

bool Ours(Display* xdisplay, XID xid) {
  if (vanished.count(xid)) return true;
  GdkDisplay* display = gdk_x11_lookup_xdisplay(xdisplay);
  return display && gdk_x11_window_lookup_for_display(display, xid);
}

// Makes no request of the server, as an error handler must not.
int PassVanished(Display* xdisplay, XErrorEvent* error) {
  if (guarding && (error->error_code == BadWindow || error->error_code == BadDrawable) &&
      Ours(xdisplay, error->resourceid))
    return 0;
  return toolkit_handler ? toolkit_handler(xdisplay, error) : 0;
}

// Sees each destruction before the toolkit forgets the window's number.
GdkFilterReturn NoteDestroyed(GdkXEvent* native, GdkEvent*, gpointer) {
  const auto* event = static_cast<XEvent*>(native);
  if (event->type == DestroyNotify) {
    const Window xid = event->xdestroywindow.window;
    GdkDisplay* display = gdk_x11_lookup_xdisplay(event->xdestroywindow.display);
    if (display && gdk_x11_window_lookup_for_display(display, xid)) vanished.insert(xid);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void PassErrorsOfVanishedWindows() {
  GdkDisplay* display = gdk_display_get_default();
  if (guarding || !display || !GDK_IS_X11_DISPLAY(display)) return;
  guarding = true;
  gdk_window_add_filter(nullptr, NoteDestroyed, nullptr);
}

}  // namespace tarnwick

// The toolkit sets its error handler anew around every stretch of requests
// whose errors it expects, and an error that arrives meanwhile about another
// request goes to that handler, which ends the program. So every handler it
// sets is wrapped: this program's definition stands in for the library's.
extern "C" XErrorHandler XSetErrorHandler(XErrorHandler handler) {
  using Setter = XErrorHandler (*)(XErrorHandler);
  static const auto library_setter = reinterpret_cast<Setter>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
  if (!library_setter) return nullptr;
  XErrorHandler previous = tarnwick::toolkit_handler;
  tarnwick::toolkit_handler = handler;
  XErrorHandler replaced = library_setter(handler ? tarnwick::PassVanished : nullptr);
  return replaced == tarnwick::PassVanished ? previous : replaced;
}
