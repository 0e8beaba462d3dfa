// The engine's site data lives in the application folder and lasts across
// program runs; the home folder gets nothing of ours.
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder under `root`, as paths relative to it.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    out.push_back(fs::relative(it->path(), root).string());
  return out;
}

// Runs the real program with `home` as its home folder and no desktop
// folders, as from a plain shell, until `done` holds, then ends it.
void RunProgram(const std::string& home, const std::function<bool()>& done) {
  char** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
  for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
    env = g_environ_unsetenv(env, name);
  const char* argv[] = {TARNWICK_EXE, nullptr};
  GPid pid = 0;
  GError* error = nullptr;
  const bool started = g_spawn_async(nullptr, const_cast<char**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                     nullptr, &pid, &error);
  g_strfreev(env);
  ASSERT_TRUE(started) << (error ? error->message : "");
  bool exited = false;
  g_child_watch_add(pid, [](GPid, gint, gpointer flag) { *static_cast<bool*>(flag) = true; }, &exited);
  EXPECT_TRUE(PumpUntil(done, 20000));
  kill(pid, SIGTERM);
  EXPECT_TRUE(PumpUntil([&] { return exited; }, 10000));
  g_spawn_close_pid(pid);
}

TEST(EngineDataE2E, ACookieSetInOneRunIsSentInTheNextAndTheHomeFolderGetsNothingOfOurs) {
  LocalServer server;
  LocalServer::Response home{200, LocalServer::Page("Signed In", "<img src=\"/seen.png\">")};
  home.headers["Set-Cookie"] = "session=k3y; Max-Age=3600; Path=/";
  server.route("/", home);
  server.route("/seen.png", {200, "x", "image/png"});
  // Made first: each of these folders names itself the application folder,
  // and the one made last holds the name.
  TempAppDir home_folder(false, "tarnwick-home-");
  TempAppDir dir;
  dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));

  const auto sent = [&](const std::string& request, const std::string& cookie, size_t from) {
    return [&, request, cookie, from] {
      for (size_t i = from; i < server.requests.size(); ++i)
        if (server.requests[i] == request && server.cookies[i] == cookie) return true;
      return false;
    };
  };
  // The picture's request carries the cookie: the engine took it.
  RunProgram(home_folder.path(), sent("GET " + server.url("/seen.png"), "session=k3y", 0));
  EXPECT_TRUE(dir.exists("Engine/Data/cookies.sqlite"));

  const size_t first_run = server.requests.size();
  RunProgram(home_folder.path(), sent("GET " + server.url("/"), "session=k3y", first_run));

  // What others make there is not ours: the engine's sandbox notes its
  // set-up under .cache/.flatpak and, when an accessibility bus runs, puts
  // its proxy's socket under .cache/webkitgtk; the desktop's settings library
  // keeps its cache under .cache/dconf.
  const std::vector<std::string> not_ours = {".cache/.flatpak", ".cache/webkitgtk", ".cache/dconf"};
  for (const std::string& path : Tree(home_folder.path())) {
    const bool theirs = path == ".cache" || std::any_of(not_ours.begin(), not_ours.end(), [&](const std::string& p) {
                          return path == p || path.rfind(p + "/", 0) == 0;
                        });
    EXPECT_TRUE(theirs) << "written under the home folder: " << path;
  }
  const std::vector<std::string> engine = Tree(dir.file("Engine"));
  EXPECT_NE(std::find(engine.begin(), engine.end(), "Cache"), engine.end());
}

}  // namespace
}  // namespace tarnwick::test
