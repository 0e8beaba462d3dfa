// Find in page on the engine's find controller.
#include "platform/webkit_control.h"

#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

// More matches than this are counted as this many; the engine highlights
// them all, which on a huge page would take long.
constexpr guint kMaxMatches = 9999;

WebKitFindController* Finder(WebKitWebView* view) { return webkit_web_view_get_find_controller(view); }

}  // namespace

void WebKitControl::ConnectFind() {
  WebKitFindController* finder = Finder(view_);
  // The number of matches of a new text; a step to the next or previous
  // match finds one of those (the engine's own count for a step is not the
  // page's).
  g_signal_connect(finder, "counted-matches", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer self) {
    auto* control = static_cast<WebKitControl*>(self);
    control->find_matches_ = n;
    control->FindResult.emit(n);
  }), this);
  g_signal_connect(finder, "found-text", G_CALLBACK(+[](WebKitFindController*, guint, gpointer self) {
    auto* control = static_cast<WebKitControl*>(self);
    if (control->find_matches_) control->FindResult.emit(control->find_matches_);
  }), this);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer self) {
    auto* control = static_cast<WebKitControl*>(self);
    control->find_matches_ = 0;
    control->FindResult.emit(0);
  }), this);
}

void WebKitControl::Find(const std::string& text, bool again, bool backwards) {
  WebKitFindController* finder = Finder(view_);
  if (text.empty()) {
    FindEnd();
    FindResult.emit(0);
    return;
  }
  if (again && text == find_text_) {
    if (backwards) webkit_find_controller_search_previous(finder);
    else webkit_find_controller_search_next(finder);
    return;
  }
  find_text_ = text;
  find_matches_ = 0;
  const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND |
                          (backwards ? WEBKIT_FIND_OPTIONS_BACKWARDS : 0);
  webkit_find_controller_count_matches(finder, text.c_str(), options, kMaxMatches);
  webkit_find_controller_search(finder, text.c_str(), options, kMaxMatches);
}

void WebKitControl::FindEnd() {
  find_text_.clear();
  find_matches_ = 0;
  webkit_find_controller_search_finish(Finder(view_));
}

}  // namespace tarnwick
