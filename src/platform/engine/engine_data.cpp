#include "platform/engine/engine_data.h"

#include "platform/files/app_folder.h"
#include "platform/toolkit/message_box.h"

#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <sqlite3.h>
#include <webkit2/webkit2.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnwick {

EngineFolders EngineDataFolders() {
  EngineFolders folders{AppPath("Engine/Data"), AppPath("Engine/Cache"), {}};
  folders.cookies = folders.data + "/cookies.sqlite";
  return folders;
}

namespace {

// What NewEngineContext found, until it is told.
std::string& PendingProblem() {
  static std::string problem;
  return problem;
}

// A folder the engine can keep its files in: made when missing, and
// writable. Empty when so, else why not.
std::string WritableFolder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return g_strerror(errno);
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return "it is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return g_strerror(errno);
  return {};
}

// Whether the cookie store at `path` can be read as one: an SQLite database
// whose pages check out. A store another program holds open (a second
// Tarnwick) counts as readable.
bool ReadableStore(const std::string& path) {
  char header[16] = {};
  FILE* file = g_fopen(path.c_str(), "rbe");
  if (!file) return false;
  const size_t got = fread(header, 1, sizeof header, file);
  fclose(file);
  if (got == 0) return true;  // an empty file is a database with nothing in it yet
  if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  sqlite3* db = nullptr;
  bool readable = true;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW) {
        const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        readable = answer && std::strcmp(answer, "ok") == 0;
      }
    }
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) readable = false;
    sqlite3_finalize(check);
  } else {
    readable = false;
  }
  sqlite3_close(db);
  return readable;
}

// "cookies.unreadable-2026-12-25-174500.sqlite" beside the store.
std::string SetAsideName(const std::string& path) {
  GDateTime* now = g_date_time_new_now_local();
  gchar* stamp = g_date_time_format(now, "%Y-%m-%d-%H%M%S");
  g_date_time_unref(now);
  std::string base = path;
  const auto dot = base.rfind(".sqlite");
  if (dot != std::string::npos) base.erase(dot);
  std::string name = base + ".unreadable-" + stamp + ".sqlite";
  g_free(stamp);
  for (int n = 2; g_file_test(name.c_str(), G_FILE_TEST_EXISTS); ++n)
    name = name.substr(0, name.rfind(".sqlite")) + "-" + std::to_string(n) + ".sqlite";
  return name;
}

}  // namespace

EngineDataCheck PrepareEngineFolders(const EngineFolders& folders) {
  EngineDataCheck check;
  // The cookie store is made by the network process when it first needs it;
  // its folder must be there by then.
  for (const std::string& folder : {folders.data, folders.cache}) {
    const std::string why = WritableFolder(folder);
    if (why.empty()) continue;
    check.problem = "Tarnwick cannot write to its engine folder " + folder + " (" + why +
                    ").\n\nCookies, log-ins and what sites keep will not last after Tarnwick closes.";
    check.folders_usable = false;
    g_warning("%s", check.problem.c_str());
    return check;
  }
  GStatBuf info;
  if (g_stat(folders.cookies.c_str(), &info) != 0) return check;  // none yet: the engine makes it
  if (S_ISREG(info.st_mode) && ReadableStore(folders.cookies)) return check;
  const std::string aside = SetAsideName(folders.cookies);
  if (g_rename(folders.cookies.c_str(), aside.c_str()) != 0) {
    check.problem = "The cookie store " + folders.cookies + " cannot be read, and it could not be set aside (" +
                    g_strerror(errno) + ").\n\nCookies and log-ins will not last after Tarnwick closes.";
  } else {
    // Its journal belongs to it, not to the new store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      const std::string part = folders.cookies + suffix;
      if (g_file_test(part.c_str(), G_FILE_TEST_EXISTS)) g_rename(part.c_str(), (aside + suffix).c_str());
    }
    check.problem = "The cookie store " + folders.cookies + " could not be read. It was set aside as " + aside +
                    " and a new one was started.\n\nSites you were logged in to will ask you to log in again.";
  }
  g_warning("%s", check.problem.c_str());
  return check;
}

void TellEngineDataProblem(MessageBoxes* boxes) {
  if (!boxes || PendingProblem().empty()) return;
  const std::string problem = std::move(PendingProblem());
  PendingProblem().clear();
  Glib::signal_idle().connect_once([boxes, problem] { boxes->Show(problem, MsgIcon::Warning, MsgButtons::OK); });
}

WebKitWebContext* NewEngineContext(unsigned memory_limit_mib, bool ephemeral) {
  const EngineFolders folders = EngineDataFolders();
  // A private run keeps nothing on disk: its folders are neither made nor checked.
  const EngineDataCheck check = ephemeral ? EngineDataCheck{} : PrepareEngineFolders(folders);
  PendingProblem() = check.problem;
  // Every other folder the engine uses (local storage, IndexedDB, HSTS,
  // service workers, the disk cache...) is derived from these two.
  WebKitWebsiteDataManager* manager =
      check.folders_usable && !ephemeral
          ? webkit_website_data_manager_new("base-data-directory", folders.data.c_str(), "base-cache-directory",
                                            folders.cache.c_str(), nullptr)
          : webkit_website_data_manager_new_ephemeral();
  // The engine checks the process's memory every ten seconds and releases
  // caches as it nears the limit; at the limit it ends the process. Each
  // check reads the process's whole memory map (about 10 ms of processor
  // time), so it is not made more often: a page that sits still costs next
  // to nothing.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, memory_limit_mib);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 10.0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  if (check.folders_usable && !ephemeral)
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 folders.cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(manager);  // the context holds it
  return context;
}

}  // namespace tarnwick
