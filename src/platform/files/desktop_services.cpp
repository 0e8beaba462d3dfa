#include "platform/files/desktop_services.h"

#include <gio/gio.h>

#include <initializer_list>

namespace tarnwick {

void StartDesktopServicesEarly() {
  GThread* thread = g_thread_try_new("desktop-services", +[](gpointer) -> gpointer {
    // The connection made here is the process's shared one, which the
    // toolkit and the engine take up later; the requests go out without
    // waiting for their answers. The reference is kept for the whole run:
    // the shared connection is only weakly held by GLib, and dropped here it
    // would close with the requests still unsent.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return nullptr;
    for (const char* name : {"org.freedesktop.portal.Desktop", "org.a11y.Bus"}) {
      g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "StartServiceByName", g_variant_new("(su)", name, 0u), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    g_dbus_connection_flush(bus, nullptr, nullptr, nullptr);
    return nullptr;
  }, nullptr, nullptr);
  if (thread) g_thread_unref(thread);
}

}  // namespace tarnwick
