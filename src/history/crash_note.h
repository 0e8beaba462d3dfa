#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

// The note of the page shown, kept in the application folder while the
// program runs and removed when it ends cleanly: a start that finds it
// knows the last run crashed or was killed.
struct PageNote {
  std::string address;
  bool loaded = false;  // the page finished loading
  // How many starts before the one that wrote the note reopened this page
  // and ended without a clean exit before it finished loading.
  int strikes = 0;
};

std::string NoteText(const PageNote& note);
// Nothing for a text that holds no address.
std::optional<PageNote> ReadNote(const std::string& text);

// What a start does about the note it found.
enum class Recovery {
  None,      // no note: the last run ended cleanly
  Ask,       // offer the page again
  TellOnly,  // the page ended two starts in a row before it loaded: say so only
};
struct RecoveryChoice {
  Recovery what = Recovery::None;
  std::string address;
  int strikes = 0;  // the runs so far that ended on this page before it loaded
};
RecoveryChoice ChooseRecovery(const std::optional<PageNote>& found);

// The texts of the two boxes.
std::string RecoveryQuestion(const std::string& address);
std::string RecoveryRefused(const std::string& address);

class FileLock;

// Keeps the note up to date. The note is written through `background`,
// which runs each write in order off the user-interface thread. The run
// that keeps the note holds a lock beside it for as long as it lives: a
// program started while another runs finds the lock held, asks nothing (the
// note is the running one's) and keeps no note of its own.
class CrashNote {
 public:
  CrashNote(std::string path, std::function<void(std::function<void()>)> background);
  ~CrashNote();
  CrashNote(const CrashNote&) = delete;
  CrashNote& operator=(const CrashNote&) = delete;

  // What the start does, from the note found when the object was made.
  const RecoveryChoice& AtStart() const { return at_start_; }
  // The page is opened again: noted before it starts to load.
  void Reopening(const RecoveryChoice& choice);
  // A page is shown, or finished loading.
  void PageShown(const std::string& address);
  void PageLoaded(const std::string& address);
  // A clean exit: the note goes (after the writes queued before).
  void Remove();

  const PageNote& current() const { return current_; }
  // False when another running program keeps the note.
  bool keeps_note() const { return lock_ != nullptr; }

 private:
  void Write();

  std::unique_ptr<FileLock> lock_;

  std::string path_;
  std::function<void(std::function<void()>)> background_;
  RecoveryChoice at_start_;
  PageNote current_;
  bool written_ = false;
};

}  // namespace tarnwick
