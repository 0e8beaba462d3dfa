/*
 * Starts the history store together with the crash note that runs its jobs through it, warns the
 * user when the old history file could not be read, and takes both down again in a fixed order.
 */
#include "history/history_keeping.h"

#include "platform/files/app_folder.h"

namespace tarnwick {

std::string SetAsideWarning(const std::string& path, const HistoryDatabase::Opened& opened) {
  if (opened.set_aside_as.empty())
    return "The history file " + path + " could not be read (" + opened.reason +
           ") and could not be set aside. The history of this run is not kept.";
  return "The history file " + path + " could not be read (" + opened.reason + "). It was set aside as " +
         opened.set_aside_as + " and a new history was started.";
}

HistoryKeeping StartHistory(MessageBoxes& boxes) {
  HistoryKeeping keeping;
  keeping.store = std::make_unique<HistoryStore>();
  const std::string path = AppPath(kHistoryFile);
  // The path is copied into the callback, but boxes is held by reference and must live until the
  // callback has run.
  keeping.store->Open(path, [&boxes, path](const HistoryDatabase::Opened& opened) {
    if (opened.set_aside) boxes.Show(SetAsideWarning(path, opened), MsgIcon::Warning, MsgButtons::OK);
  });
  // A plain pointer stays valid when keeping is moved to the caller, since the store itself does
  // not move. The note must not be given jobs once the store is destroyed.
  HistoryStore* store = keeping.store.get();
  keeping.note = std::make_unique<CrashNote>(AppPath(kPageNoteFile),
                                             [store](std::function<void()> job) { store->Run(std::move(job)); });
  return keeping;
}

void EndHistory(HistoryKeeping& keeping) {
  if (keeping.note) keeping.note->Remove();
  // The writes done, the note removed, and only then the lock let go: a
  // program starting meanwhile never finds the note without its holder.
  keeping.store.reset();
  keeping.note.reset();
}

}  // namespace tarnwick
