#pragma once
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarnwick { class MessageBoxes; }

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

// A new engine context whose site data and cache live in EngineDataFolders()
// (or, when `ephemeral`, in memory only: nothing of it reaches the disk),
// and whose web processes are ended by the engine when they use more than
// `memory_limit_mib`. The caller owns the returned reference. Before the
// engine opens it (an ephemeral context touches no folder), a cookie store that cannot be read is set aside under a
// dated name so that a new one starts (the engine would otherwise keep no
// cookie for good). When its folders cannot be made or written, the engine
// keeps its data in memory for the run (a sandbox given a missing folder
// would not start at all). Either is kept to be told by TellEngineDataProblem.
WebKitWebContext* NewEngineContext(unsigned memory_limit_mib, bool ephemeral = false);

// The problem found making the engine's folders ready, empty when none.
struct EngineDataCheck {
  std::string problem;
  bool folders_usable = true;  // false: the engine keeps nothing on disk this run
};
// Makes the folders ready and checks the cookie store (the work of
// NewEngineContext before the engine starts), for `folders`.
EngineDataCheck PrepareEngineFolders(const EngineFolders& folders);

// Tells the problem NewEngineContext found, once per run, in a warning box
// on the next turn of the main loop; nothing when there was none.
void TellEngineDataProblem(MessageBoxes* boxes);

}  // namespace tarnwick
