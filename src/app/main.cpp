// Tarnwick: starts the main window and runs until the program ends itself.
#include "app/app.h"
#include "browser/frm_browser.h"
#include "history/crash_note.h"
#include "history/history_keeping.h"
#include "homepage/shareini.h"
#include "platform/files/app_folder.h"
#include "platform/files/profile.h"
#include "platform/toolkit/accessibility_bridge.h"
#include "platform/toolkit/gtk_message_boxes.h"
#include "platform/files/desktop_services.h"
#include "platform/files/startup_trace.h"
#include "platform/toolkit/vanished_windows.h"
#include "platform/engine/webkit_control.h"

#include <glib-unix.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <csignal>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  tarnwick::StartupStage("main");
  // Every start is a program of its own, as it always was: no start hands
  // its work to one already running. The one argument read is --private:
  // the engine's ephemeral session, no history and no crash note. The
  // toolkit is given no arguments.
  bool private_run = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--private") == 0) private_run = true;
  tarnwick::WebKitControl::UsePrivateSession(private_run);
  // An address on the command line opens in place of the home page.
  const std::optional<std::string> start_address = tarnwick::StartAddress(std::vector<std::string>(argv, argv + argc));
  // The environment is set while this is the only thread.
  tarnwick::WebKitControl::BeforeToolkitStarts();
  tarnwick::WebKitControl::KeepSpellingWordsWithTheEngine();
  tarnwick::HoldAccessibilityBridge();
  tarnwick::StartDesktopServicesEarly();
  // The toolkit starts without an application object: that would register
  // the program on the session bus and, with no session manager, wait for
  // the desktop portal to start before the first window, while a program
  // that never hands its work to another has nothing to offer on the bus.
  // The program's name gives its windows their class, as desktops match
  // them to the program's desktop file.
  g_set_prgname("tarnwick");
  gtk_init(nullptr, nullptr);
  Gtk::Main::init_gtkmm_internals();
  tarnwick::WebKitControl::ToolkitStarted();
  // The program's main loop. An end asked for before it runs (while a
  // question of the start-up is up) is kept, and the loop then never runs.
  struct Running {
    Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
    bool ended = false;
    void End() {
      ended = true;
      loop->quit();
    }
  } running;
  // From here on, a request to end (the session ending, kill's default
  // signal, Ctrl+C in a terminal) ends the program as closing it does: the
  // next start asks nothing. Only a crash or a kill that cannot be caught
  // leaves the note of the page shown.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, [](gpointer run) -> gboolean {
      static_cast<Running*>(run)->End();
      // A dialog waiting for its answer runs a loop of its own, which the
      // quit does not end: each is closed as its close box would.
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
      g_list_free(windows);
      return G_SOURCE_CONTINUE;
    }, &running);
  tarnwick::StartupStage("gtk-init");
  tarnwick::GtkMessageBoxes boxes;
  tarnwick::HistoryKeeping history;
  if (!private_run) history = tarnwick::StartHistory(boxes);
  // The engine starts its processes with the first web control. Made now,
  // before the main window is built, they start while it is built; the
  // main window takes this control.
  std::unique_ptr<tarnwick::WebControl> first_control = std::make_unique<tarnwick::WebKitControl>(&boxes);
  // The first page is asked for now, before the main window is built: the
  // page is on its way meanwhile. The main window, built later, asks
  // for its first page as ever and finds this one on its way; when it asks
  // for another (the crash question's answer, a home page that reads
  // differently), that one goes instead.
  std::string early_address;
  if (start_address) {
    early_address = *start_address;
  } else if (!history.note || history.note->AtStart().what == tarnwick::Recovery::None) {
    std::string home;
    if (tarnwick::GetPrivateProfileString("DefaultPage", "HomePage", tarnwick::shareini::kNoHomePage, home,
                                          tarnwick::AppPath(tarnwick::shareini::kHomePageFile)) != 0)
      early_address = home;
  }
  if (!early_address.empty()) first_control->Navigate(early_address);
  // Before the first window shows (a box shown earlier starts it itself).
  tarnwick::StartAccessibilityBridge();
  // Process-wide, as Xlib keeps one error handler for a whole process: from
  // here to the end of the run, BadWindow and BadDrawable errors about our
  // own windows (those another program destroyed outright among them) are
  // let pass; any other X error still ends the program as the toolkit
  // decides. The only state kept outside App, since Xlib's handler takes
  // no data of ours.
  tarnwick::PassErrorsOfVanishedWindows();
  tarnwick::App app(
      boxes,
      [&boxes, &first_control]() -> std::unique_ptr<tarnwick::WebControl> {
        if (first_control) return std::move(first_control);
        return std::make_unique<tarnwick::WebKitControl>(&boxes);
      },
      [&running] { running.End(); });
  app.history = history.store.get();
  app.crash_note = history.note.get();
  app.private_run = private_run;
  app.start_address = start_address;
  app.early_address = early_address;
  // A new window of a private run is private too.
  app.new_window = [private_run](const std::string& address, std::string* reason) {
    return tarnwick::StartNewWindow(address, private_run, reason);
  };
  app.windows.get<tarnwick::frmBrowser>().Show();
  // The run ends when the program says so (closing the main window, or a
  // request to end), not when its last window is gone.
  if (!running.ended) running.loop->run();
  app.windows.clear();
  // A clean exit: the next start asks nothing.
  tarnwick::EndHistory(history);
  return 0;
}
