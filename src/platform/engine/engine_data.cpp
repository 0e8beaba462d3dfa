#include "platform/engine/engine_data.h"

#include "platform/files/app_folder.h"

#include <webkit2/webkit2.h>

namespace tarnwick {

EngineFolders EngineDataFolders() {
  EngineFolders folders{AppPath("Engine/Data"), AppPath("Engine/Cache"), {}};
  folders.cookies = folders.data + "/cookies.sqlite";
  return folders;
}

WebKitWebContext* NewEngineContext(unsigned memory_limit_mib) {
  const EngineFolders folders = EngineDataFolders();
  // Every other folder the engine uses (local storage, IndexedDB, HSTS,
  // service workers, the disk cache...) is derived from these two.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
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
  // The cookie store is made by the network process when it first needs it;
  // its folder must be there by then.
  g_mkdir_with_parents(folders.data.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               folders.cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(manager);  // the context holds it
  return context;
}

}  // namespace tarnwick
