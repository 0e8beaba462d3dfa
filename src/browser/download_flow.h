#pragma once
#include "browser/download_board.h"
#include "platform/toolkit/message_box.h"
#include "platform/toolkit/progress_bar.h"
#include "platform/engine/web_control.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

// The main window's side of file downloads: a save dialog for each download
// the web control starts (in the desktop's download folder, with the file
// name proposed), the question before a file is replaced, and the status line
// and progress bar while files are saved; at the end the status line says
// where the file went, and a failure is told in a warning box.
class DownloadFlow {
 public:
  DownloadFlow(Gtk::Window& owner, WebControl& web, MessageBoxes& boxes, Gtk::Label& status, ProgressBar& bar);
  ~DownloadFlow();
  DownloadFlow(const DownloadFlow&) = delete;
  DownloadFlow& operator=(const DownloadFlow&) = delete;

  void FileDownloadStart(int id, const std::string& file_name);
  void FileDownloadProgress(int id, int64_t received, int64_t total);
  void FileDownloadDone(int id, const std::string& path);
  void FileDownloadFailed(int id, const std::string& file_name, const std::string& reason);
  void SaveDialog_Response(int id, int response);
  // Asks whether to cancel the downloads being saved, naming them, and
  // cancels them all on Yes: their partial files go and nothing is saved.
  void CancelDownloads();

  // Raised with true when the first download starts saving and with false
  // when the last one ends.
  sigc::signal<void(bool)> Running;

  // The save dialog open for download `id`, or null.
  Gtk::FileChooserDialog* SaveDialog(int id) const;
  const DownloadBoard& Board() const { return board_; }

  // How long closed save dialogs outlive the window.
  static constexpr unsigned kDialogGraceMs = 2000;

 private:
  void CloseDialog(int id);
  void ShowProgress();
  void Ended();
  void Started();
  std::string NameOf(int id) const;

  Gtk::Window& owner_;
  WebControl& web_;
  MessageBoxes& boxes_;
  Gtk::Label& status_;
  ProgressBar& bar_;
  DownloadBoard board_;                 // the downloads being saved
  std::map<int, std::string> proposed_;  // the file names proposed, by download
  struct Dialog {
    std::unique_ptr<Gtk::FileChooserDialog> window;
    sigc::connection response;
  };
  std::map<int, Dialog> dialogs_;
  // Dialogs closed, kept for the next downloads: the toolkit's file chooser
  // still finishes work of its own after it is hidden, and must not be
  // destroyed under it.
  std::vector<std::unique_ptr<Gtk::FileChooserDialog>> spare_;
};

}  // namespace tarnwick
