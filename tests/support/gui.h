#pragma once
#include "app/app.h"
#include "support/fake_web_control.h"
#include "platform/toolkit/message_box.h"
#include "support/temp_app_dir.h"

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
class frmSource;
}  // namespace tarnwick

namespace tarnwick::test {

// Runs the main loop until `done` holds or `timeout_ms` passed; returns
// whether it holds.
bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms = 10000);
// Handles what the main loop has ready now, without waiting for more (for
// at most a second, should something keep it ready).
void PumpPending();

// The last of the program's top-level windows for which `which` holds, or
// null: a dialog or a menu the toolkit opened by itself.
GtkWindow* FindToplevel(const std::function<bool(GtkWindow*)>& which);

// Delivers a key press to the window that holds `widget` as one from the
// keyboard arrives: through the toolkit's main event handling (grabs, the
// window's access keys and shortcuts, then its focus widget).
void SendKey(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0));
// The key's release, delivered the same way.
void SendKeyRelease(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0));
// Hands a key press straight to `widget`'s own event handling, past the
// window's shortcuts and focus: the keys of one control, or of a window's
// own key handler.
void SendKeyTo(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0));
// Gives `window` the keyboard focus as the window manager would give it.
void FocusWindow(GtkWidget* window);

// Delivers a pointer event (GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS or
// GDK_BUTTON_RELEASE of `button`) at (x, y) of `window` as the display would,
// through the toolkit's main event handling, from this process only: tests
// that share the display never take each other's clicks.
void SendPointer(GdkWindow* window, GdkEventType type, double x, double y, guint button = 1);
// A press and a release of `button` at (x, y) of `window`.
void ClickAt(GdkWindow* window, double x, double y, guint button = 1);

struct TestApp;

// "View Source" as the user chooses it from the main window, then the main
// loop until the viewer is up or a box was shown; the viewer, if any.
frmSource* ViewSource(TestApp& t, unsigned timeout_ms = 10000);

struct AskedBox {
  std::string text;
  std::string title;
  MsgIcon icon;
  MsgButtons buttons;
  Gtk::Widget* asking = nullptr;  // what the box was asked for by, if named
};

// Message boxes that answer from a script and record what was asked. An OK
// box needs no answer; a question with no scripted answer fails the test and
// is answered No.
class ScriptedMessageBoxes : public MessageBoxes {
 public:
  void Answer(MsgAnswer answer) { answers.push_back(answer); }
  std::deque<MsgAnswer> answers;
  std::vector<AskedBox> asked;
  // Called while a box is up, before it is answered.
  std::function<void(const AskedBox&)> on_ask;

 protected:
  MsgAnswer Ask(Gtk::Widget* asking, const std::string& text, MsgIcon icon, MsgButtons buttons,
                const std::string& title) override;
};

// Makes `folder` the desktop's download folder while it lives.
class DownloadFolderAt {
 public:
  explicit DownloadFolderAt(const std::string& folder);
  ~DownloadFolderAt();
  DownloadFolderAt(const DownloadFolderAt&) = delete;
  DownloadFolderAt& operator=(const DownloadFolderAt&) = delete;
};

// A program around scripted boxes, in a fresh application folder, whose
// main window gets a FakeWebControl (or the control that `make_web` makes).
struct TestApp {
  explicit TestApp(std::function<std::unique_ptr<WebControl>()> make_web = {});
  ~TestApp();

  TempAppDir dir;
  ScriptedMessageBoxes boxes;
  bool ended = false;
  FakeWebControl* web = nullptr;  // the last fake control made
  App app;
};

// The warnings and critical messages the toolkit (GTK and GDK) gave since
// the program started, oldest first; each is also printed as usual.
const std::vector<std::string>& ToolkitWarnings();
// Starts collecting them, and the program's own log; the tests' entry calls
// it once, first.
void CollectToolkitWarnings();
// Whether the program logged, under its log domain and at `level`, a line
// holding `part`, since the test began.
bool ProgramLogged(GLogLevelFlags level, const std::string& part);

}  // namespace tarnwick::test
