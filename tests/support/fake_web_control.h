#pragma once
#include "platform/engine/web_control.h"

#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick {

// A web control for tests of the windows: records every call and lets the
// test set what the control reports and raise its events.
class FakeWebControl : public WebControl {
 public:
  FakeWebControl();

  void Navigate(const std::string& address) override;
  bool GoBack() override;
  bool GoForward() override;
  void Refresh() override;
  void Stop() override;
  std::string LocationURL() const override { return url; }
  std::string LocationName() const override { return title; }
  bool Busy() const override { return busy; }
  void SetWidth(float twips) override { width = twips; }
  void Find(const std::string& text, bool again, bool backwards) override;
  void FindEnd() override {
    Record("FindEnd");
    find_text_.clear();
  }
  void SetZoom(double level) override { zoom = level; }
  double Zoom() const override { return zoom; }
  Gtk::Widget& widget() override { return view_; }
  void Print() override;
  void ShowInspector() override { Record("ShowInspector"); }
  void SaveFileDownload(int id, const std::string& path) override;
  void CancelFileDownload(int id) override;
  void SetBlocking(bool on, const std::set<std::string>& allowed_sites) override {
    blocking = on;
    allowed = allowed_sites;
    Record("SetBlocking");
  }

  // Every call in order: "Navigate:<address>", "GoBack", "GoForward",
  // "Refresh", "Stop", "Find:<text>", "FindNext:<text>",
  // "FindPrevious:<text>", "FindEnd", "Print", "ShowInspector", "SaveFileDownload:<id>:<path>",
  // "CancelFileDownload:<id>", "SetBlocking".
  std::vector<std::string> calls;
  // Runs at each call, once it is recorded (to see the state at that moment).
  std::function<void(const std::string& call)> on_call;
  std::vector<std::string> navigations() const;

  // What the control reports.
  std::string url;
  std::string title;
  bool busy = false;
  float width = 11880.0f;
  bool can_go_back = false;
  bool can_go_forward = false;
  double zoom = 1.0;
  // The last SetBlocking.
  bool blocking = true;
  std::set<std::string> allowed;
  // The matches Find reports at once for each text (none for a text not
  // listed); it steps round them as the engine does.
  std::function<unsigned(const std::string& text)> matches;

 private:
  void Record(std::string call);
  Gtk::Label view_;
  std::string find_text_;
  FindPosition find_at_;
};

}  // namespace tarnwick
