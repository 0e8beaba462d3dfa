/*
 * Records each browser command as text in calls, in the order made, and loads nothing; going back
 * or forward only reports what can_go_back or can_go_forward holds.
 */
#include "platform/fake_web_control.h"

namespace tarnwick {

FakeWebControl::FakeWebControl() : view_("(page)") {
  view_.set_hexpand(true);
  view_.set_vexpand(true);
}

void FakeWebControl::Navigate(const std::string& address) { calls.push_back("Navigate:" + address); }
bool FakeWebControl::GoBack() { calls.emplace_back("GoBack"); return can_go_back; }
bool FakeWebControl::GoForward() { calls.emplace_back("GoForward"); return can_go_forward; }
void FakeWebControl::Refresh() { calls.emplace_back("Refresh"); }
void FakeWebControl::Stop() { calls.emplace_back("Stop"); }

// Calls of "Navigate:a", "Stop", "Navigate:a" give "a", "a": order and repeats are kept.
std::vector<std::string> FakeWebControl::navigations() const {
  std::vector<std::string> out;
  const std::string prefix = "Navigate:";
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
  return out;
}

}  // namespace tarnwick
