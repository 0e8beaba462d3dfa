#include "history/crash_note.h"

#include "platform/files/safe_file.h"

#include <glib/gstdio.h>

#include <sstream>

namespace tarnwick {

std::string NoteText(const PageNote& note) {
  return "address=" + note.address + "\nloaded=" + (note.loaded ? "1" : "0") +
         "\nstrikes=" + std::to_string(note.strikes) + "\n";
}

std::optional<PageNote> ReadNote(const std::string& text) {
  PageNote note;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "address") note.address = value;
    else if (key == "loaded") note.loaded = value == "1";
    else if (key == "strikes") note.strikes = static_cast<int>(g_ascii_strtoll(value.c_str(), nullptr, 10));
  }
  if (note.address.empty()) return std::nullopt;
  if (note.strikes < 0) note.strikes = 0;
  return note;
}

RecoveryChoice ChooseRecovery(const std::optional<PageNote>& found) {
  if (!found) return {};
  // The run that wrote the note ended without a clean exit; it counts as a
  // strike when its page had not finished loading.
  const int strikes = found->loaded ? 0 : found->strikes + 1;
  return {strikes >= 2 ? Recovery::TellOnly : Recovery::Ask, found->address, strikes};
}

std::string RecoveryQuestion(const std::string& address) {
  return "Tarnwick was not closed properly. Open the page you were reading? " + address;
}

std::string RecoveryRefused(const std::string& address) {
  return "Tarnwick was not closed properly, twice in a row while it was loading " + address +
         ". That page is not opened again.";
}

CrashNote::CrashNote(std::string path, std::function<void(std::function<void()>)> background)
    : path_(std::move(path)), background_(std::move(background)) {
  char* folder = g_path_get_dirname(path_.c_str());
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  // Taken at once or not at all: a holder is a program running now.
  lock_ = std::make_unique<FileLock>(path_, 0);
  if (!lock_->held()) {
    lock_.reset();
    return;
  }
  if (const auto text = ReadFileBytes(path_)) at_start_ = ChooseRecovery(ReadNote(*text));
}

CrashNote::~CrashNote() = default;

void CrashNote::Reopening(const RecoveryChoice& choice) {
  if (!lock_) return;
  current_ = {choice.address, false, choice.strikes};
  Write();
}

void CrashNote::PageShown(const std::string& address) {
  if (address.empty() || !lock_) return;
  // The same page shown again keeps its strikes: it has still not loaded.
  if (written_ && address == current_.address) return;
  current_ = {address, false, 0};
  Write();
}

void CrashNote::PageLoaded(const std::string& address) {
  if (address.empty() || !lock_) return;
  // The engine may say a page finished before it is reported shown.
  if (written_ && address == current_.address && current_.loaded) return;
  current_ = {address, true, 0};
  Write();
}

void CrashNote::Remove() {
  if (!lock_) return;
  const std::string path = path_;
  written_ = false;
  background_([path] { g_remove(path.c_str()); });
}

void CrashNote::Write() {
  written_ = true;
  const std::string path = path_, text = NoteText(current_);
  background_([path, text] {
    char* folder = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    ReplaceFileContents(path, text);
  });
}

}  // namespace tarnwick
