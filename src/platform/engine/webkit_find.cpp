// Find in page on the engine's find controller.
#include "platform/engine/webkit_control.h"

#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

// More matches than this are counted as this many; the engine highlights
// them all, which on a huge page would take long.
constexpr guint kMaxMatches = 9999;
// How long an answer of the engine's may take before it is given up as lost.
constexpr gint64 kFindAnswerWaitUs = 3 * G_USEC_PER_SEC;

WebKitFindController* Finder(WebKitWebView* view) { return webkit_web_view_get_find_controller(view); }

}  // namespace

// The engine answers each count with counted-matches, and each search and
// each step with found-text or failed-to-find-text, in the order asked; on a
// long page it takes its time. It is asked one thing at a time: a new text
// typed meanwhile waits for the answers (only the last one typed is asked),
// and so do the steps to the next or previous match, one by one. Steps sent
// on without waiting could leave the engine at another match than the one
// the find bar names.
void WebKitControl::ConnectFind() {
  WebKitFindController* finder = Finder(view_);
  g_signal_connect(finder, "counted-matches", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer self) {
    static_cast<WebKitControl*>(self)->FindCounted(n);
  }), this);
  // The number of matches is the count's; the engine's own number for a step
  // is not the page's.
  g_signal_connect(finder, "found-text", G_CALLBACK(+[](WebKitFindController*, guint, gpointer self) {
    static_cast<WebKitControl*>(self)->FindSearched(true);
  }), this);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer self) {
    static_cast<WebKitControl*>(self)->FindSearched(false);
  }), this);
}

bool WebKitControl::FindWaitsForEngine() {
  if (find_counting_ == 0 && find_searching_ == 0) return false;
  if (g_get_monotonic_time() - find_asked_at_ < kFindAnswerWaitUs) return true;
  find_counting_ = find_searching_ = 0;  // answers so late are not coming
  return false;
}

void WebKitControl::Find(const std::string& text, bool again, bool backwards) {
  if (text.empty()) {
    FindEnd();
    FindResult.emit(0);
    return;
  }
  const std::string& asked = find_next_ ? *find_next_ : find_text_;
  if (again && text == asked) {
    if (find_next_ || FindWaitsForEngine()) find_steps_.push_back(backwards);
    else FindStep(backwards);
    return;
  }
  find_steps_.clear();
  if (FindWaitsForEngine()) {
    find_next_ = text;
    return;
  }
  FindNew(text, again && backwards);
}

void WebKitControl::FindNew(const std::string& text, bool backwards) {
  WebKitFindController* finder = Finder(view_);
  find_text_ = text;
  find_matches_ = 0;
  find_next_.reset();
  const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND |
                          (backwards ? WEBKIT_FIND_OPTIONS_BACKWARDS : 0);
  // The engine looks on from the page's selection (a click in the page
  // leaves one, and so does the last find): without it, it looks from the
  // top, and the match it shows is the first of those it counts. The script
  // runs in a world of its own, out of the page's reach, and before the
  // search, as the engine takes what it is asked in turn.
  webkit_web_view_evaluate_javascript(view_, "getSelection().removeAllRanges()", -1, "tarnwick-find", nullptr,
                                      nullptr, nullptr, nullptr);
  webkit_find_controller_count_matches(finder, text.c_str(), options, kMaxMatches);
  webkit_find_controller_search(finder, text.c_str(), options, kMaxMatches);
  ++find_counting_;
  ++find_searching_;
  find_asked_at_ = g_get_monotonic_time();
}

void WebKitControl::FindStep(bool backwards) {
  if (backwards) webkit_find_controller_search_previous(Finder(view_));
  else webkit_find_controller_search_next(Finder(view_));
  ++find_searching_;
  find_asked_at_ = g_get_monotonic_time();
}

void WebKitControl::FindAskNext() {
  if (FindWaitsForEngine()) return;
  if (find_next_) {
    FindNew(*find_next_, false);
  } else if (!find_steps_.empty() && !find_text_.empty()) {
    const bool backwards = find_steps_.front();
    find_steps_.erase(find_steps_.begin());
    FindStep(backwards);
  }
}

void WebKitControl::FindCounted(unsigned matches) {
  if (find_counting_) --find_counting_;
  // The answer for the text the engine holds, unless another waits.
  if (find_counting_ == 0 && !find_next_ && !find_text_.empty()) {
    find_matches_ = matches;
    FindResult.emit(matches);
  }
  FindAskNext();
}

void WebKitControl::FindSearched(bool found) {
  if (find_searching_) --find_searching_;
  if (find_counting_ == 0 && !find_next_ && !find_text_.empty()) {
    if (!found) find_matches_ = 0;
    if (!found || find_matches_) FindResult.emit(find_matches_);
  }
  FindAskNext();
}

void WebKitControl::FindEnd() {
  find_text_.clear();
  find_matches_ = 0;
  find_next_.reset();
  find_steps_.clear();
  webkit_find_controller_search_finish(Finder(view_));
}

}  // namespace tarnwick
