/*
 * Drives the program's windows from inside the test process: the pumps turn the default main loop,
 * the senders build GDK events by hand and feed them to the toolkit, and a log writer keeps what
 * the toolkit and the program report. TestApp joins an App to scripted message boxes and, unless
 * given another factory, a fake web control. A test usually acts, then pumps until the effect
 * shows. CollectToolkitWarnings has to run first, or the lists behind ToolkitWarnings and
 * ProgramLogged stay empty.
 */
#include "support/gui.h"

#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "source/frm_source.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

namespace tarnwick::test {

bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms) {
  // The monotonic clock counts microseconds, so 10000 ms becomes 10000000. The condition is tested
  // before the clock: one that already holds gives true even with a timeout of 0.
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    // The iteration does not block, so a condition that changes without a main loop event is still
    // noticed; the 1 ms sleep keeps an idle wait from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void PumpPending() {
  const gint64 deadline = g_get_monotonic_time() + 1000 * 1000;
  while (g_main_context_iteration(nullptr, FALSE) && g_get_monotonic_time() < deadline) {
  }
}

GtkWindow* FindToplevel(const std::function<bool(GtkWindow*)>& which) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  // There is no early exit, so the last match wins. Only the list is ours to free, not the windows
  // in it.
  for (GList* l = windows; l; l = l->next)
    if (which(GTK_WINDOW(l->data))) found = GTK_WINDOW(l->data);
  g_list_free(windows);
  return found;
}

namespace {
void SendKeyEvent(GdkEventType type, GtkWidget* widget, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(type);
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  // gdk_event_free releases the event's window, so the event needs a reference of its own.
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  // GTK looks at the hardware keycode and group as well as the keyval when it matches shortcuts,
  // so the first key that yields this keyval is filled in. If there is none, both stay 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), keyval, &keys, &n) &&
      n > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}
}  // namespace

void SendKey(GtkWidget* widget, guint keyval, GdkModifierType state) {
  SendKeyEvent(GDK_KEY_PRESS, widget, keyval, state);
}

void SendKeyRelease(GtkWidget* widget, guint keyval, GdkModifierType state) {
  SendKeyEvent(GDK_KEY_RELEASE, widget, keyval, state);
}

void SendKeyTo(GtkWidget* widget, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(widget))));
  event->key.send_event = TRUE;
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  // No keycode, group or device was filled in, so the widget's handler has to go by keyval and
  // state.
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void FocusWindow(GtkWidget* window) {
  GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  focus->focus_change.in = TRUE;
  gtk_widget_send_focus_change(window, focus);
  gdk_event_free(focus);
}

namespace {
std::string UserDirsFile() { return std::string(g_get_user_config_dir()) + "/user-dirs.dirs"; }
}  // namespace

DownloadFolderAt::DownloadFolderAt(const std::string& folder) {
  g_mkdir_with_parents(g_get_user_config_dir(), 0700);
  // GLib caches the special folders it reads from this file, so the file must be written before
  // the reload.
  const std::string line = "XDG_DOWNLOAD_DIR=\"" + folder + "\"\n";
  g_file_set_contents(UserDirsFile().c_str(), line.c_str(), -1, nullptr);
  g_reload_user_special_dirs_cache();
}

DownloadFolderAt::~DownloadFolderAt() {
  g_unlink(UserDirsFile().c_str());
  g_reload_user_special_dirs_cache();
}

void SendPointer(GdkWindow* window, GdkEventType type, double x, double y, guint button) {
  GdkEvent* event = gdk_event_new(type);
  int left = 0, top = 0;
  gdk_window_get_origin(window, &left, &top);
  const auto place = [&](auto& at) {
    at.window = GDK_WINDOW(g_object_ref(window));
    at.send_event = TRUE;
    at.time = GDK_CURRENT_TIME;
    at.x = x;
    at.y = y;
    // Root coordinates count from the screen: a window at (100, 50) clicked at (10, 5) gives (110,
    // 55).
    at.x_root = left + x;
    at.y_root = top + y;
  };
  if (type == GDK_MOTION_NOTIFY) {
    place(event->motion);
  } else {
    place(event->button);
    event->button.button = button;
    // A release reports the button that was down until then: button 3 shifts the mask by 2, which
    // is GDK_BUTTON3_MASK. Button numbers start at 1.
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK << (button - 1);
  }
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void ClickAt(GdkWindow* window, double x, double y, guint button) {
  SendPointer(window, GDK_BUTTON_PRESS, x, y, button);
  SendPointer(window, GDK_BUTTON_RELEASE, x, y, button);
}

frmSource* ViewSource(TestApp& t, unsigned timeout_ms) {
  // Boxes shown earlier are counted first, so only a new one ends the wait.
  const std::size_t boxes = t.boxes.asked.size();
  t.app.windows.get<frmBrowser>().mnuSource_Click();
  EXPECT_TRUE(PumpUntil([&] {
    frmSource* w = t.app.windows.existing<frmSource>();
    return (w && w->get_mapped()) || t.boxes.asked.size() > boxes;
  }, timeout_ms));
  return t.app.windows.existing<frmSource>();
}

MsgAnswer ScriptedMessageBoxes::Ask(Gtk::Widget* asking, const std::string& text, MsgIcon icon,
                                    MsgButtons buttons, const std::string& title) {
  asked.push_back({text, title, icon, buttons, asking});
  if (on_ask) on_ask(asked.back());
  if (buttons == MsgButtons::OK) return MsgAnswer::OK;
  if (answers.empty()) {
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets an
    // answer and the test runs on.
    ADD_FAILURE() << "unexpected question: " << text;
    return MsgAnswer::No;
  }
  const MsgAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

// The members are built in declaration order with app last, so boxes, ended and web exist before
// App can use them, and app is destroyed before them. The caller of the factory owns the fake; web
// only points at it and is valid no longer than that owner keeps it.
TestApp::TestApp(std::function<std::unique_ptr<WebControl>()> make_web)
    : app(boxes,
          make_web ? std::move(make_web)
                   : std::function<std::unique_ptr<WebControl>()>([this] {
                       auto fake = std::make_unique<FakeWebControl>();
                       web = fake.get();
                       return fake;
                     }),
          [this] { ended = true; }) {}

TestApp::~TestApp() {
  app.windows.clear();
  // Let the toolkit finish with the windows before the folder goes.
  PumpPending();
  // The engine's cookies, caches, answers and trusted certificates were
  // this test's; the next test starts a session of its own.
  WebKitControl::EndSession();
}

namespace {
std::vector<std::string> toolkit_warnings;
std::vector<std::pair<GLogLevelFlags, std::string>> program_log;

GLogWriterOutput KeepToolkitWarning(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
  std::string domain, message;
  for (gsize i = 0; i < n; ++i) {
    if (fields[i].length >= 0) continue;  // only texts ending in NUL
    const auto* value = static_cast<const char*>(fields[i].value);
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) domain = value;
    if (g_strcmp0(fields[i].key, "MESSAGE") == 0) message = value;
  }
  // The program's lines are kept at whatever level, the toolkit's only as warnings or criticals.
  if (domain == "Tarnwick") program_log.emplace_back(level, message);
  if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) && (domain == "Gtk" || domain == "Gdk"))
    toolkit_warnings.push_back(domain + ": " + message);
  return g_log_writer_default(level, fields, n, nullptr);
}
}  // namespace

const std::vector<std::string>& ToolkitWarnings() { return toolkit_warnings; }

bool ProgramLogged(GLogLevelFlags level, const std::string& part) {
  // The level may combine flags; a line counts when it shares one of them.
  for (const auto& [logged_level, message] : program_log)
    if ((logged_level & level) && message.find(part) != std::string::npos) return true;
  return false;
}

void CollectToolkitWarnings() { g_log_set_writer_func(KeepToolkitWarning, nullptr, nullptr); }

}  // namespace tarnwick::test
