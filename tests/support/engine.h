#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace tarnwick::test {

// Asks the page in `view` for the value of a script and runs the main loop
// until the answer is back and the view is idle; false when that took longer
// than `timeout_ms`. The engine handles what it is asked in order, so by then
// it has handled and reported all it was asked before: a load, a script
// address, an error page, a window a page script asked for.
bool EngineCaughtUp(WebKitWebView* view, unsigned timeout_ms = 10000);

}  // namespace tarnwick::test
