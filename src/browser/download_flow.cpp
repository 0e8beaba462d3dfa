/*
 * Takes each download from the web control's start event through a save dialog to the board, and
 * from there to its end. Until a file name is accepted, a download has just a proposed name and a
 * dialog; afterwards the board holds it, and progress and completion events for ids not on the
 * board change no status text. The status line and the bar are redrawn from the board, and the bar
 * gives way to a loading page. Closed dialogs are hidden and reused, not destroyed.
 */
#include "browser/download_flow.h"

#include "platform/files/download_target.h"

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>

namespace tarnwick {

DownloadFlow::DownloadFlow(Gtk::Window& owner, WebControl& web, MessageBoxes& boxes, Gtk::Label& status,
                           ProgressBar& bar)
    : owner_(owner), web_(web), boxes_(boxes), status_(status), bar_(bar) {
  // These handlers hold `this` and are not disconnected in the destructor. The browser window
  // therefore destroys the web control first, and the destructor must not touch web_.
  web.FileDownloadStart.connect([this](int id, const std::string& n) { FileDownloadStart(id, n); });
  web.FileDownloadProgress.connect([this](int id, int64_t r, int64_t t) { FileDownloadProgress(id, r, t); });
  web.FileDownloadDone.connect([this](int id, const std::string& p) { FileDownloadDone(id, p); });
  web.FileDownloadFailed.connect(
      [this](int id, const std::string& n, const std::string& r) { FileDownloadFailed(id, n, r); });
}

DownloadFlow::~DownloadFlow() {
  // The toolkit's file chooser finishes looking up its folders' icons after
  // it is hidden, and fails if it is destroyed under that work: the dialogs
  // go a while later (or with the program).
  auto* dialogs = new std::vector<std::unique_ptr<Gtk::FileChooserDialog>>(std::move(spare_));
  for (auto& [id, dialog] : dialogs_) {
    // The handler captures `this`, so it is cut off before the dialog is handed to the timer,
    // which outlives this object.
    dialog.response.disconnect();
    dialog.window->hide();
    dialogs->push_back(std::move(dialog.window));
  }
  Glib::signal_timeout().connect_once([dialogs] { delete dialogs; }, kDialogGraceMs);
}

void DownloadFlow::FileDownloadStart(int id, const std::string& file_name) {
  proposed_[id] = file_name;
  std::unique_ptr<Gtk::FileChooserDialog> dialog;
  if (!spare_.empty()) {
    dialog = std::move(spare_.back());
    spare_.pop_back();
  } else {
    dialog = std::make_unique<Gtk::FileChooserDialog>(owner_, "Save File", Gtk::FILE_CHOOSER_ACTION_SAVE);
    dialog->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog->add_button("_Save", Gtk::RESPONSE_ACCEPT);
    dialog->set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog->set_modal(true);
    dialog->set_do_overwrite_confirmation(false);  // asked below, through the program's own boxes
  }
  dialog->set_current_folder(DownloadFolder());
  dialog->set_current_name(file_name);
  Dialog& entry = dialogs_[id];
  // Connected anew for each download, since a reused dialog would otherwise answer for the id it
  // served before; CloseDialog drops the connection.
  entry.response = dialog->signal_response().connect([this, id](int response) { SaveDialog_Response(id, response); });
  dialog->show();
  entry.window = std::move(dialog);
}

void DownloadFlow::SaveDialog_Response(int id, int response) {
  Gtk::FileChooserDialog* dialog = SaveDialog(id);
  if (!dialog) return;
  if (response != Gtk::RESPONSE_ACCEPT) {
    CloseDialog(id);
    web_.CancelFileDownload(id);
    // The name is read before the next line erases it; afterwards NameOf would only find "the
    // file".
    status_.set_text("Download of " + NameOf(id) + " cancelled");
    proposed_.erase(id);
    return;
  }
  const std::string path = dialog->get_filename();
  if (path.empty() || Glib::file_test(path, Glib::FILE_TEST_IS_DIR)) return;  // the dialog stays
  if (Glib::file_test(path, Glib::FILE_TEST_EXISTS) &&
      boxes_.Show(*dialog, "A file named \"" + Glib::path_get_basename(path) + "\" already exists in " +
                      Glib::path_get_dirname(path) + ".\n\nDo you want to replace it?",
                  MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;  // the dialog stays for another name
  CloseDialog(id);
  // On the board before the engine starts saving, because events for an unlisted id are ignored.
  // The name is the one chosen in the dialog, which may differ from the one proposed.
  board_.Add(id, Glib::path_get_basename(path));
  Started();
  ShowProgress();
  web_.SaveFileDownload(id, path);
}

void DownloadFlow::FileDownloadProgress(int id, int64_t received, int64_t total) {
  if (!board_.Has(id)) return;
  board_.Progress(id, received, total);
  ShowProgress();
}

void DownloadFlow::FileDownloadDone(int id, const std::string& path) {
  proposed_.erase(id);
  if (!board_.Remove(id)) return;
  status_.set_text("Saved to " + path);
  Ended();
}

void DownloadFlow::FileDownloadFailed(int id, const std::string& file_name, const std::string& reason) {
  // Settled before the erasures below, which remove both places NameOf looks in.
  const std::string name = file_name.empty() ? NameOf(id) : file_name;
  CloseDialog(id);
  proposed_.erase(id);
  board_.Remove(id);
  status_.set_text("Could not save " + name);
  Ended();
  // Told on the next turn of the loop, outside the engine's own signal.
  MessageBoxes& boxes = boxes_;
  Gtk::Window& owner = owner_;
  // Tied to the owner window, so the box is not shown if that window is destroyed first. The
  // lambda uses local references instead of `this`, as this object may be gone by then.
  Glib::signal_idle().connect_once(sigc::track_obj([&boxes, &owner, name, reason] {
    boxes.Show(owner, name + " could not be saved.\n\n" + reason, MsgIcon::Warning, MsgButtons::OK);
  }, owner_));
}

Gtk::FileChooserDialog* DownloadFlow::SaveDialog(int id) const {
  const auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : it->second.window.get();
}

void DownloadFlow::CloseDialog(int id) {
  const auto it = dialogs_.find(id);
  if (it == dialogs_.end()) return;
  it->second.response.disconnect();
  it->second.window->hide();
  // Moved out before the erase, which would otherwise destroy the chooser along with its entry.
  spare_.push_back(std::move(it->second.window));
  dialogs_.erase(it);
}

void DownloadFlow::ShowProgress() {
  status_.set_text(board_.StatusText());
  // While a page loads the bar is the page's; the downloads have it back
  // once the page is done.
  if (web_.Busy()) return;
  bar_.show();
  // With no length known, the bar keeps its last value.
  if (const auto percent = board_.Percent()) bar_.SetValue(*percent);
}

void DownloadFlow::Started() {
  // Called just after Add, so a count of 1 means the board was empty before; a second download
  // raises nothing.
  if (board_.Ids().size() == 1) Running.emit(true);
}

void DownloadFlow::Ended() {
  if (!board_.Empty()) return;
  bar_.SetValue(100.0f);
  if (!web_.Busy()) bar_.hide();
  Running.emit(false);
}

void DownloadFlow::CancelDownloads() {
  // A copy, because downloads can end or begin while the question is up. Those begun meanwhile are
  // not in it and carry on.
  const std::vector<int> ids = board_.Ids();
  if (ids.empty()) return;
  std::string question;
  if (ids.size() == 1) {
    question = "Cancel the download of " + board_.Line(ids.front()) + "?";
  } else {
    question = "Cancel these " + std::to_string(ids.size()) + " downloads?\n";
    for (const int id : ids) question += "\n" + board_.Line(id);
  }
  if (boxes_.Show(question, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  // Those that ended while the question was up are already off the board.
  std::vector<std::string> names;
  for (const int id : ids) {
    if (!board_.Has(id)) continue;
    names.push_back(board_.Name(id));
    // Taken off the board before the engine is told, so a progress or done event that follows the
    // cancel is ignored.
    board_.Remove(id);
    proposed_.erase(id);
    web_.CancelFileDownload(id);
  }
  if (names.empty()) return;
  // Counts what was really cancelled: if three were asked about and one finished meanwhile, it
  // says 2.
  status_.set_text(names.size() == 1 ? "Download of " + names.front() + " cancelled"
                                     : std::to_string(names.size()) + " downloads cancelled");
  Ended();
}

std::string DownloadFlow::NameOf(int id) const {
  if (board_.Has(id)) return board_.Name(id);
  const auto it = proposed_.find(id);
  return it == proposed_.end() ? std::string("the file") : it->second;
}

}  // namespace tarnwick
