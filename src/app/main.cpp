// Tarnwick: starts the main window and runs until the program ends itself.
#include "app/app.h"
#include "browser/frm_browser.h"
#include "platform/toolkit/gtk_message_boxes.h"
#include "platform/files/startup_trace.h"
#include "platform/toolkit/vanished_windows.h"
#include "platform/engine/webkit_control.h"

#include <gtkmm/application.h>

#include <optional>

int main() {
  tarnwick::StartupStage("main");
  // Every start is a program of its own, as it always was: no start hands
  // its work to one already running. The program reads no command-line
  // arguments.
  tarnwick::WebKitControl::BeforeToolkitStarts();
  const auto application = Gtk::Application::create("org.tarnwick.Tarnwick", Gio::APPLICATION_NON_UNIQUE);
  tarnwick::WebKitControl::ToolkitStarted();
  tarnwick::StartupStage("gtk-init");
  tarnwick::GtkMessageBoxes boxes;
  // The engine starts its processes with the first web control. Made now,
  // before the application registers and the main window is built, they
  // start while all that runs; the main window takes this control.
  std::unique_ptr<tarnwick::WebControl> first_control = std::make_unique<tarnwick::WebKitControl>(&boxes);
  std::optional<tarnwick::App> app;
  application->signal_activate().connect([&] {
    tarnwick::PassErrorsOfVanishedWindows();
    // The program ends when it says so (closing the main window), not when
    // its last window is gone.
    application->hold();
    app.emplace(
        boxes,
        [&boxes, &first_control]() -> std::unique_ptr<tarnwick::WebControl> {
          if (first_control) return std::move(first_control);
          return std::make_unique<tarnwick::WebKitControl>(&boxes);
        },
        [&application] { application->quit(); });
    app->windows.get<tarnwick::frmBrowser>().Show();
  });
  const int status = application->run();
  if (app) app->windows.clear();
  return status;
}
