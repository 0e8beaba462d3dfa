// The yardstick for start-up: a bare gtkmm window holding one WebKitWebView
// that opens the address given as its only argument.
#include <gtkmm.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string uri = argv[1];
  int no_args = 1;
  Gtk::Main kit(no_args, argv);
  Gtk::Window window;
  window.set_default_size(1024, 700);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window.gobj()), view);
  window.show_all();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  Gtk::Main::run(window);
  return 0;
}
