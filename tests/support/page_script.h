#pragma once
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace tarnwick::test {

// Runs `script` in the page `view` shows, without waiting for its result.
void RunInPage(WebKitWebView* view, const std::string& script);
// Runs `script` in the page `view` shows and the main loop until its result
// comes; the result as text (empty when the script failed).
std::string PageAnswer(WebKitWebView* view, const std::string& script);

}  // namespace tarnwick::test
