// Tarnwick: starts the main window and runs until it is closed.
#include "app/app.h"
#include "browser/frm_browser.h"
#include "platform/gtk_message_boxes.h"
#include "platform/startup_trace.h"
#include "platform/webkit_control.h"

#include <gtkmm/application.h>
#include <gtkmm/main.h>

int main() {
  tarnwick::StartupStage("main");
  // The program reads no command-line arguments.
  Gtk::Main kit;
  tarnwick::StartupStage("gtk-init");
  tarnwick::GtkMessageBoxes boxes;
  tarnwick::App app(
      boxes, [&boxes] { return std::make_unique<tarnwick::WebKitControl>(&boxes); }, [] { Gtk::Main::quit(); });
  app.windows.get<tarnwick::frmBrowser>().Show();
  Gtk::Main::run();
  app.windows.clear();
  return 0;
}
