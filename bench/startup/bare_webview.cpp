// The yardstick for start-up: a bare gtkmm window holding one WebKitWebView
// that opens the address given as its only argument, in the same rendering
// mode as Tarnwick (the DMA-BUF renderer off unless the environment says
// otherwise) and with the web process sandboxed as Tarnwick's is.
//
// With TARNWICK_STARTUP_TRACE set it writes the same stage lines as Tarnwick
// ("tarnwick-stage NAME MICROSECONDS", monotonic clock) to standard error.
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void Stage(const char* name) {
  static const bool enabled = g_getenv("TARNWICK_STARTUP_TRACE") != nullptr;
  if (enabled) std::fprintf(stderr, "tarnwick-stage %s %lld\n", name, static_cast<long long>(g_get_monotonic_time()));
}

}  // namespace

int main(int argc, char** argv) {
  Stage("main");
  if (argc < 2) return 2;
  const std::string uri = argv[1];
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // The toolkit started as Tarnwick starts it.
  const auto application = Gtk::Application::create("org.tarnwick.BareWebView", Gio::APPLICATION_NON_UNIQUE);
  Stage("gtk-init");
  Gtk::Window window;
  window.set_default_size(1024, 700);
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* view = webkit_web_view_new();
  Stage("view");
  gtk_container_add(GTK_CONTAINER(window.gobj()), view);
  g_signal_connect(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) {
    static bool painted = false;
    if (!painted) Stage("first-paint");
    painted = true;
    return FALSE;
  }), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED) Stage("committed");
    if (event == WEBKIT_LOAD_FINISHED) Stage("finished");
  }), nullptr);
  window.show_all();
  Stage("shown");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  Stage("navigate-returned");
  application->run(window);
  return 0;
}
