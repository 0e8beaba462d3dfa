// The toolkit's accessibility bridge, the screen reader's way into the
// program, started by the program itself rather than by the toolkit's start.
// Starting, the bridge asks the session bus for the accessibility bus, which
// the bus may first have to launch: the program asks for its first page
// before that wait, and starts the bridge before its first window shows, so
// a screen reader still hears every window from the first.
#pragma once

namespace tarnwick {

// Before the toolkit starts, while this is the only thread: the toolkit's
// start leaves the bridge to StartAccessibilityBridge(). Nothing changes
// when the user's environment already says whether to start it.
void HoldAccessibilityBridge();

// Starts the bridge HoldAccessibilityBridge() held back; once only.
void StartAccessibilityBridge();

}  // namespace tarnwick
