#pragma once
#include "app/new_window.h"
#include "app/window_registry.h"
#include "platform/toolkit/message_box.h"
#include "platform/engine/web_control.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

class HistoryStore;
class CrashNote;

// What every window reaches: the message boxes, the window registry, the way
// the main window gets its web control, the page it shows, the strings the
// program keeps for its whole run, and the end of the program.
struct App {
  App(MessageBoxes& message_boxes, std::function<std::unique_ptr<WebControl>()> web_control_maker,
      std::function<void()> ending)
      : boxes(message_boxes), make_web_control(std::move(web_control_maker)), end_program(std::move(ending)) {}

  MessageBoxes& boxes;
  std::function<std::unique_ptr<WebControl>()> make_web_control;
  // Ends the program at once (the main loop stops; no window handling runs).
  std::function<void()> end_program;
  // The history and the note of the page shown; null where nothing is kept
  // (a private run).
  HistoryStore* history = nullptr;
  CrashNote* crash_note = nullptr;
  // A run with the engine's ephemeral session: the caption says so.
  bool private_run = false;
  // What the main window opens first instead of the home page: the address
  // given on the command line.
  std::optional<std::string> start_address;
  // The address the web control was sent to before the main window was
  // built (empty when none): the window finds its first page on its way.
  std::string early_address;
  // Starts another Tarnwick on `address` (its home page when empty); false,
  // with the reason, when it could not. Tests put a stand-in here.
  std::function<bool(const std::string& address, std::string* reason)> new_window =
      [](const std::string& address, std::string* reason) { return StartNewWindow(address, false, reason); };
  // How long the source viewer's download may wait for the server.
  unsigned transfer_timeout_seconds = 30;
  // How long it may take in all.
  unsigned transfer_limit_seconds = 120;

  // The module shareini's program-wide strings (homepage/shareini.h): the
  // section and key of the home page file's next read or write, and the
  // value last read or next written. Empty at start, kept for the whole run.
  struct IniStrings {
    std::string IniSection;
    std::string IniKey;
    std::string IniValue;
  } shareini;
  // The module SystemPath's folder of the help viewer as last looked up
  // (info/system_path.h); empty until the first lookup.
  std::string WindowsPath;

  // The page the main window shows: the only way other windows reach it.
  // Null while no main window exists; the main window sets it for its life.
  WebControl* page() const { return page_; }
  void set_page(WebControl* page) { page_ = page; }

 private:
  WebControl* page_ = nullptr;

 public:
  WindowRegistry windows{*this};
};

}  // namespace tarnwick
