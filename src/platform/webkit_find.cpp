// Find in page on the engine's find controller.
#include "platform/webkit_control.h"

#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

// More matches than this are counted as this many; the engine highlights
// them all, which on a huge page would take long.
constexpr guint kMaxMatches = 9999;
// How long an answer to a count may take before it is given up as lost.
constexpr gint64 kFindAnswerWaitUs = 3 * G_USEC_PER_SEC;

WebKitFindController* Finder(WebKitWebView* view) { return webkit_web_view_get_find_controller(view); }

}  // namespace

void WebKitControl::ConnectFind() {
  WebKitFindController* finder = Finder(view_);
  // The number of matches of a new text; a step to the next or previous
  // match finds one of those (the engine's own count for a step is not the
  // page's).
  g_signal_connect(finder, "counted-matches", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer self) {
    static_cast<WebKitControl*>(self)->FindCounted(n);
  }), this);
  g_signal_connect(finder, "found-text", G_CALLBACK(+[](WebKitFindController*, guint, gpointer self) {
    auto* control = static_cast<WebKitControl*>(self);
    if (control->FindAnswerIsCurrent() && control->find_matches_) control->FindResult.emit(control->find_matches_);
  }), this);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer self) {
    auto* control = static_cast<WebKitControl*>(self);
    if (!control->FindAnswerIsCurrent()) return;
    control->find_matches_ = 0;
    control->FindResult.emit(0);
  }), this);
}

void WebKitControl::Find(const std::string& text, bool again, bool backwards) {
  if (text.empty()) {
    FindEnd();
    FindResult.emit(0);
    return;
  }
  if (again && find_next_ && text == *find_next_) {
    find_steps_.push_back(backwards);  // taken once the new text is asked for
    return;
  }
  if (again && !find_next_ && text == find_text_) {
    FindStep(backwards);
    return;
  }
  // Each key typed is a new text. While the engine still counts an earlier
  // one, only the latest waits; the texts typed in between are never asked.
  if (find_counting_ && g_get_monotonic_time() - find_asked_at_ < kFindAnswerWaitUs) {
    find_next_ = text;
    find_steps_.clear();
    return;
  }
  find_counting_ = 0;  // an answer so late is not coming
  FindNew(text, again && backwards);
}

void WebKitControl::FindNew(const std::string& text, bool backwards) {
  WebKitFindController* finder = Finder(view_);
  find_text_ = text;
  find_matches_ = 0;
  find_next_.reset();
  const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND |
                          (backwards ? WEBKIT_FIND_OPTIONS_BACKWARDS : 0);
  webkit_find_controller_count_matches(finder, text.c_str(), options, kMaxMatches);
  webkit_find_controller_search(finder, text.c_str(), options, kMaxMatches);
  ++find_counting_;
  find_asked_at_ = g_get_monotonic_time();
}

void WebKitControl::FindStep(bool backwards) {
  if (backwards) webkit_find_controller_search_previous(Finder(view_));
  else webkit_find_controller_search_next(Finder(view_));
}

void WebKitControl::FindCounted(unsigned matches) {
  if (find_counting_) --find_counting_;
  if (find_counting_) return;  // the answer to an earlier text
  if (find_next_) {
    const std::string text = *find_next_;
    const std::vector<bool> steps = std::move(find_steps_);
    find_steps_.clear();
    FindNew(text, false);
    for (const bool backwards : steps) FindStep(backwards);
    return;
  }
  if (find_text_.empty()) return;  // the find ended meanwhile
  find_matches_ = matches;
  FindResult.emit(matches);
}

void WebKitControl::FindEnd() {
  find_text_.clear();
  find_matches_ = 0;
  find_next_.reset();
  find_steps_.clear();
  webkit_find_controller_search_finish(Finder(view_));
}

}  // namespace tarnwick
