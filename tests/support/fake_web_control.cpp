/*
 * Stands in for the page control in window tests: commands pass through Record, which logs the
 * call and then runs the test's hook, before the control gives its answer or raises an event.
 */
#include "support/fake_web_control.h"

namespace tarnwick {

FakeWebControl::FakeWebControl() : view_("(page)") {
  // Focusable, as the real page takes the keyboard.
  view_.set_selectable(true);
  view_.set_hexpand(true);
  view_.set_vexpand(true);
}

void FakeWebControl::Record(std::string call) {
  calls.push_back(std::move(call));
  if (on_call) on_call(calls.back());
}

void FakeWebControl::Navigate(const std::string& address) { Record("Navigate:" + address); }
// The flag is read after the hook has run, so on_call can still change the answer to this call.
bool FakeWebControl::GoBack() { Record("GoBack"); return can_go_back; }
bool FakeWebControl::GoForward() { Record("GoForward"); return can_go_forward; }
void FakeWebControl::Refresh() { Record("Refresh"); }
void FakeWebControl::Stop() { Record("Stop"); }
void FakeWebControl::Print() { Record("Print"); }
void FakeWebControl::SaveFileDownload(int id, const std::string& path) {
  Record("SaveFileDownload:" + std::to_string(id) + ":" + path);
}
void FakeWebControl::CancelFileDownload(int id) { Record("CancelFileDownload:" + std::to_string(id)); }

void FakeWebControl::Find(const std::string& text, bool again, bool backwards) {
  Record((again ? (backwards ? "FindPrevious:" : "FindNext:") : "Find:") + text);
  // Only a repeat of the same text steps; anything else counts the matches afresh. FindEnd clears
  // the kept text, so a following "FindNext:cat" starts over.
  if (!again || text != find_text_) {
    find_text_ = text;
    find_at_.Reset(matches ? matches(text) : 0);
  } else if (backwards) {
    find_at_.Previous();
  } else {
    find_at_.Next();
  }
  FindResult.emit(PageFindResult{find_at_.current(), find_at_.total(), PageFindResult::Count::Exact});
}

std::vector<std::string> FakeWebControl::navigations() const {
  std::vector<std::string> out;
  const std::string prefix = "Navigate:";
  // rfind from position 0 matches only at the start, so "Find:Navigate:x" is not taken for a
  // navigation.
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
  return out;
}

}  // namespace tarnwick
