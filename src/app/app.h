#pragma once
#include "app/window_registry.h"
#include "platform/message_box.h"
#include "platform/web_control.h"

#include <functional>
#include <memory>

namespace tarnwick {

// What every window reaches: the message boxes, the window registry, the way
// the main window gets its web control, and the end of the program.
struct App {
  App(MessageBoxes& boxes, std::function<std::unique_ptr<WebControl>()> make_web_control,
      std::function<void()> end_program)
      : boxes(boxes), make_web_control(std::move(make_web_control)), end_program(std::move(end_program)) {}

  MessageBoxes& boxes;
  std::function<std::unique_ptr<WebControl>()> make_web_control;
  // Ends the program at once (the main loop stops; no window handling runs).
  std::function<void()> end_program;
  // How long the source viewer's download may wait for the server.
  unsigned transfer_timeout_seconds = 30;

  WindowRegistry windows{*this};
};

}  // namespace tarnwick
