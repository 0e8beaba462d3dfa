#pragma once
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace tarnwick::test {

// Runs `script` in the page `view` shows, without waiting for its result.
void RunInPage(WebKitWebView* view, const std::string& script);
// Runs `script` in the page `view` shows and the main loop until its result
// comes; the result as text (empty when the script failed).
std::string PageAnswer(WebKitWebView* view, const std::string& script);
// Asks the page for a script's answer, then runs the main loop until the
// view is idle; false when either did not come. The engine handles what it
// is asked in order, so by then it has handled and reported all it was asked
// before: a load, a script address, an error page, a window a page script
// asked for.
bool EngineCaughtUp(WebKitWebView* view);

}  // namespace tarnwick::test
