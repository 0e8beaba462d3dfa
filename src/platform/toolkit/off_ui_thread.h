#pragma once
#include <functional>

namespace tarnwick {

// Runs `work` on a thread of its own and returns once it has finished,
// while the user-interface thread goes on drawing the windows and running
// their timers and the page; the user's input waits meanwhile, as under a
// message box. For work that may wait on something outside the program, such
// as the lock of a file another program holds. `work` touches no window.
void RunOffUiThread(const std::function<void()>& work);

}  // namespace tarnwick
