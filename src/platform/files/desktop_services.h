#pragma once

namespace tarnwick {

// Asks the session bus, from a thread of its own, to start the desktop
// services the toolkit's start waits for (the desktop portal, which the
// application's registration looks for when no session manager runs, and
// the accessibility bus), and returns at once. Started early, they are
// running by the time the toolkit asks; otherwise the first window waits the
// 50 to 150 ms a portal takes to start. Nothing is asked when there is no
// session bus, and a service the bus does not know is let be.
void StartDesktopServicesEarly();

}  // namespace tarnwick
