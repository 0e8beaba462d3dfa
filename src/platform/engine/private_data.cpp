/*
 * Gathers the chosen kinds of site data into one set of WebKit type flags and has the data manager
 * of the engine's context clear them in one asynchronous call. Permission answers have no flag
 * there, so they are dropped directly, before the engine is asked.
 */
#include "platform/engine/private_data.h"

#include "platform/engine/webkit_control.h"

#include <webkit2/webkit2.h>

namespace tarnwick {

void ClearEngineData(const EngineDataToClear& what, std::function<void(const std::string& error)> done) {
  if (what.permission_answers) WebKitControl::ForgetPermissionAnswers();
  unsigned types = 0;
  if (what.cookies_and_site_data)
    types |= WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_SESSION_STORAGE | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
             WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES |
             WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_PLUGIN_DATA |
             WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE |
             WEBKIT_WEBSITE_DATA_DEVICE_ID_HASH_SALT | WEBKIT_WEBSITE_DATA_ITP;
  if (what.cache) types |= WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_HSTS_CACHE;
  if (types == 0) {
    // With no flag set the engine is not called, and `done` runs before this function returns.
    if (done) done("");
    return;
  }
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(WebKitControl::Context());
  // The C callback carries a single pointer, so `done` moves to the heap to outlive this call.
  auto* callback = new std::function<void(const std::string&)>(std::move(done));
  // A time span of 0 clears everything, whenever it was stored.
  webkit_website_data_manager_clear(
      manager, static_cast<WebKitWebsiteDataTypes>(types), 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes the function back, so it is freed when the callback ends, whether or not clearing
        // failed.
        std::unique_ptr<std::function<void(const std::string&)>> finished(
            static_cast<std::function<void(const std::string&)>*>(data));
        GError* error = nullptr;
        std::string reason;
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
          // Copied because the message goes with `error`, freed below; on success `reason` stays
          // empty.
          reason = error && error->message ? error->message : "Unknown error";
          g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "Clearing site data failed: %s", reason.c_str());
        }
        if (error) g_error_free(error);
        if (*finished) (*finished)(reason);
      },
      callback);
}

}  // namespace tarnwick
