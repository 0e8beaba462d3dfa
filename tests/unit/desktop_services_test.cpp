// The desktop services the toolkit and the engine wait for are asked for as
// the program begins, on a session bus of the test's own whose services
// only leave a mark that they were started.
#include "platform/files/desktop_services.h"

#include "support/temp_app_dir.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>
#include <string>

namespace tarnwick {
namespace {

// Waits until `done`, for at most `timeout_ms`.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    g_usleep(10 * 1000);
  }
  return true;
}

TEST(DesktopServices, ThePortalAndTheAccessibilityBusAreStartedWithoutAnyoneWaiting) {
  test::TempAppDir dir;
  const std::string folder = dir.path() + "/bus";
  g_mkdir_with_parents((folder + "/services").c_str(), 0700);
  for (const char* name : {"org.freedesktop.portal.Desktop", "org.a11y.Bus"})
    dir.write(std::string("bus/services/") + name + ".service",
              std::string("[D-BUS Service]\nName=") + name + "\nExec=/bin/sh -c 'touch " + folder + "/" + name +
                  ".started'\n");
  dir.write("bus/bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" + folder + "</listen>"
            "<auth>EXTERNAL</auth><servicedir>" + folder + "/services</servicedir>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  const std::string config = "--config-file=" + folder + "/bus.conf";
  const char* argv[] = {"dbus-daemon", "--nofork", "--print-address=1", config.c_str(), nullptr};
  GPid daemon = 0;
  int address_out = -1;
  GError* error = nullptr;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                       nullptr, &daemon, nullptr, &address_out, nullptr, &error))
      << (error ? error->message : "");
  GIOChannel* channel = g_io_channel_unix_new(address_out);
  gchar* line = nullptr;
  g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  ASSERT_NE(line, nullptr);
  g_strchomp(line);
  // This process talks to no bus before this point, so the shared
  // connection the program makes is to this bus.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", line, TRUE);
  g_free(line);

  StartDesktopServicesEarly();

  // Nothing else in this process holds the connection or waits for an
  // answer: the requests must still reach the bus.
  const auto started = [&](const char* name) {
    return g_file_test((folder + "/" + name + ".started").c_str(), G_FILE_TEST_EXISTS);
  };
  EXPECT_TRUE(WaitUntil([&] { return started("org.freedesktop.portal.Desktop"); }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return started("org.a11y.Bus"); }, 10000));

  kill(daemon, SIGTERM);
  g_spawn_close_pid(daemon);
  g_io_channel_unref(channel);
  close(address_out);
}

}  // namespace
}  // namespace tarnwick
