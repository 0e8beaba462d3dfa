#pragma once
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarnwick {

// Where the engine keeps what it stores for sites: the folder Engine/ of the
// application folder. Data/ holds cookies (an SQLite store, kept across
// runs), local storage, IndexedDB and the rest of the site data; Cache/
// holds the page cache and the HSTS list. Nothing goes to the home folder.
struct EngineFolders {
  std::string data;     // AppPath("Engine/Data")
  std::string cache;    // AppPath("Engine/Cache")
  std::string cookies;  // the cookie store inside `data`
};
EngineFolders EngineDataFolders();

// A new engine context whose site data and cache live in EngineDataFolders(),
// and whose web processes are ended by the engine when they use more than
// `memory_limit_mib`. The caller owns the returned reference.
WebKitWebContext* NewEngineContext(unsigned memory_limit_mib);

}  // namespace tarnwick
