#pragma once
#include "platform/toolkit/message_box.h"

#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

namespace tarnwick {

// Favorites > Import Favorites… and Export Favorites…: a file chooser, then
// the file's work on a thread of its own (a file may sit on a slow disk or a
// network share), then a message box saying what was done.
class BookmarkTransfer {
 public:
  BookmarkTransfer(Gtk::Window& parent, MessageBoxes& boxes);
  ~BookmarkTransfer();
  BookmarkTransfer(const BookmarkTransfer&) = delete;
  BookmarkTransfer& operator=(const BookmarkTransfer&) = delete;

  // Ask for the file, then Import or Export it.
  void ChooseImport();
  void ChooseExport();
  // Reads a Netscape bookmark file or a places.sqlite and appends its new
  // addresses to the favorites; the box says how many were added and skipped.
  void Import(const std::string& path);
  // Writes the favorites as a Netscape bookmark file.
  void Export(const std::string& path);

  // The titles history knows for the addresses (those it knows), for
  // Export; called on the export's own thread.
  std::function<std::map<std::string, std::string>(const std::set<std::string>&)> titles_of;
  // Raised once the favorites file may have changed (after an import).
  std::function<void()> imported;

 private:
  Gtk::Window& parent_;
  MessageBoxes& boxes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
