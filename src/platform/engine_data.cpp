#include "platform/engine_data.h"

#include "platform/app_folder.h"

#include <webkit2/webkit2.h>

namespace tarnwick {

EngineFolders EngineDataFolders() {
  EngineFolders folders{AppPath("Engine/Data"), AppPath("Engine/Cache"), {}};
  folders.cookies = folders.data + "/cookies.sqlite";
  return folders;
}

WebKitWebContext* NewEngineContext() {
  const EngineFolders folders = EngineDataFolders();
  // Every other folder the engine uses (local storage, IndexedDB, HSTS,
  // service workers, the disk cache...) is derived from these two.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The cookie store is made by the network process when it first needs it;
  // its folder must be there by then.
  g_mkdir_with_parents(folders.data.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               folders.cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(manager);  // the context holds it
  return context;
}

}  // namespace tarnwick
