#pragma once

namespace tarnwick {

struct App;

// Starts the help viewer on the program's help file, not waiting for it; a
// viewer that is missing or cannot be started is explained in a warning box.
// Looks the viewer's folder up again into App::WindowsPath.
void ShowHelp(App& app);

}  // namespace tarnwick
