// Entry of the tests that need a window manager: each run starts a virtual
// display of its own with openbox managing it, so that stacking, frames and
// outer sizes are the window manager's, and no other test shares the display.
#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <glib.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

GPid Spawn(std::vector<std::string> args, int* out_fd) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                            (out_fd ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL) | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &pid, nullptr, out_fd, nullptr, &error)) {
    std::fprintf(stderr, "cannot start %s: %s\n", args[0].c_str(), error->message);
    std::exit(1);
  }
  return pid;
}

void Stop(GPid pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// True once a window manager has announced itself on the display.
bool Managed(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                     &count, &after, &data);
  if (data) XFree(data);
  return count == 1;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  // The server picks a free display number and writes it to its output.
  int out = -1;
  const GPid xvfb = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                           "-noreset"}, &out);
  std::string number;
  char c = 0;
  while (read(out, &c, 1) == 1 && c != '\n') number += c;
  close(out);
  if (number.empty()) {
    std::fprintf(stderr, "the virtual display did not start\n");
    Stop(xvfb);
    return 1;
  }
  const std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  Display* display = XOpenDisplay(name.c_str());
  if (!display) {
    std::fprintf(stderr, "cannot open %s\n", name.c_str());
    Stop(xvfb);
    return 1;
  }
  const GPid openbox = Spawn({"openbox", "--sm-disable"}, nullptr);
  const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!Managed(display) && g_get_monotonic_time() < deadline) g_usleep(2000);
  const bool managed = Managed(display);
  XCloseDisplay(display);
  if (!managed) {
    std::fprintf(stderr, "openbox did not take the display\n");
    Stop(openbox);
    Stop(xvfb);
    return 1;
  }

  int result = 0;
  {
    Gtk::Main kit;
    result = RUN_ALL_TESTS();
  }
  Stop(openbox);
  Stop(xvfb);
  return result;
}
