#pragma once
#include "history/crash_note.h"
#include "history/history_database.h"
#include "history/history_store.h"
#include "platform/toolkit/message_box.h"

#include <memory>
#include <string>

namespace tarnwick {

// Where the history and the note of the page shown live in the
// application folder.
inline constexpr const char* kHistoryFile = "History/history.sqlite";
inline constexpr const char* kPageNoteFile = "History/last-page.txt";

// The warning for a history file set aside, naming both files.
std::string SetAsideWarning(const std::string& path, const HistoryDatabase::Opened& opened);

// The history and the crash note of a run that keeps them.
struct HistoryKeeping {
  std::unique_ptr<HistoryStore> store;
  std::unique_ptr<CrashNote> note;
};

// Opens the history in the application folder and reads the note the last
// run left; a history file set aside is told in a warning box once the
// main loop runs.
HistoryKeeping StartHistory(MessageBoxes& boxes);
// A clean exit: the note goes, and the writes queued are done.
void EndHistory(HistoryKeeping& keeping);

}  // namespace tarnwick
