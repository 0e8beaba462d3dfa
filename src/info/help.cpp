#include "info/help.h"

#include "app/app.h"
#include "info/system_path.h"
#include "platform/files/app_folder.h"

#include <glibmm/spawn.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

const char* const kViewerMissing =
    "The help viewer xchm could not be started, so the help cannot be shown.\n\n"
    "Install it with the package xchm (for example: sudo apt-get install xchm) and choose Help again.";

}  // namespace

void ShowHelp(App& app) {
  const std::string folder = SystemPath::GetWindowsPath(app.WindowsPath);
  // The viewer gets the help file's path as one argument of its own, so an
  // application folder with spaces stays whole; no shell reads it.
  const std::vector<std::string> argv{folder + "/" + SystemPath::kHelpViewer,
                                      ProgramFilePath("Help.chm")};
  bool started = false;
  if (!folder.empty()) {
    try {
      Glib::spawn_async("", argv, Glib::SPAWN_DEFAULT);
      started = true;
    } catch (const Glib::SpawnError&) {
    }
  }
  if (!started) app.boxes.Show(kViewerMissing, MsgIcon::Warning, MsgButtons::OK);
}

}  // namespace tarnwick
