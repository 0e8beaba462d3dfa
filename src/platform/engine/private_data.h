#pragma once
#include <functional>
#include <string>

namespace tarnwick {

// What the engine keeps of the sites visited that the user may clear.
struct EngineDataToClear {
  bool cookies_and_site_data = false;  // cookies, local storage, IndexedDB, service workers...
  bool cache = false;                  // the page cache in memory and on disk, the HSTS list
  bool permission_answers = false;     // the answers given to sites' requests
};

// Clears it through the engine's own website-data manager; `done` hears,
// on the main loop, an empty text or the reason of a failure.
void ClearEngineData(const EngineDataToClear& what, std::function<void(const std::string& error)> done);

}  // namespace tarnwick
