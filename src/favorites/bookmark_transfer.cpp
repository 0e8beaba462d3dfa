/*
 * Carries favorites to and from bookmark files without holding up the interface. A chooser hands
 * the accepted path to Import or Export, and each of these gives InBackground two functions: one
 * does the file work on a worker thread from copied values, the other reports back on the
 * interface thread through a message box, with a log entry on failure. The flag alive_ is shared
 * with every pending chooser and job; the destructor clears it, so an answer or result that
 * arrives later never reaches the destroyed object.
 */
#include "favorites/bookmark_transfer.h"

#include "favorites/bookmark_file.h"
#include "favorites/favorites_file.h"
#include "platform/files/safe_file.h"

#include <gio/gio.h>
#include <glibmm/main.h>
#include <glib.h>
#include <gtkmm/filechooserdialog.h>

#include <utility>

namespace tarnwick {
namespace {

// Runs `work` on a worker thread and then `done` with its result on the
// user-interface thread, unless `alive` is false by then.
template <typename Result>
void InBackground(std::function<Result()> work, std::function<void(Result)> done, std::shared_ptr<bool> alive) {
  // Everything both threads need, owned by the task. Result must be default-constructible, since
  // it exists before the work has run.
  struct Job {
    std::function<Result()> work;
    std::function<void(Result)> done;
    std::shared_ptr<bool> alive;
    Result result{};
  };
  auto* job = new Job{std::move(work), std::move(done), std::move(alive)};
  // GTask calls this back in the main context that was the thread default when the task was made,
  // so InBackground has to be called on the interface thread. The flag is then read and cleared on
  // that one thread, and a plain bool is enough.
  GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    auto* finished = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    if (*finished->alive) finished->done(std::move(finished->result));
  }, nullptr);
  g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* running = static_cast<Job*>(data);
    // The result is stored before the task returns; the callback runs only after that, so the two
    // threads never use it at once.
    running->result = running->work();
    g_task_return_boolean(t, TRUE);
  });
  // The running task holds its own reference, so this one can go; the job is deleted with the
  // last.
  g_object_unref(task);
}

// The number comes first: 1 gives "1 favorite was added", while 0 and 3 take the plural.
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void LogFailure(const std::string& what) {
  // The text goes through "%s" because a path may hold a percent sign, which must not be read as a
  // format.
  g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "%s", what.c_str());
}

// Shows the chooser, modal and not waiting; `chosen` gets the file accepted
// (unless the caller has gone by then). The chooser goes once answered.
void RunChooser(Gtk::FileChooserDialog* dialog, std::shared_ptr<bool> alive,
                std::function<void(const std::string&)> chosen) {
  dialog->set_modal(true);
  dialog->signal_response().connect([dialog, alive, chosen](int response) {
    // Cancelling or closing the chooser leaves the path empty, which counts as no choice.
    const std::string path = response == Gtk::RESPONSE_ACCEPT ? dialog->get_filename() : std::string();
    // The dialog is still emitting this signal, so deleting it here would pull it from under its
    // own handler; the idle callback deletes it afterwards, even when the caller has gone.
    Glib::signal_idle().connect_once([dialog] { delete dialog; });
    if (*alive && !path.empty()) chosen(path);
  });
  dialog->show();
}

struct ExportDone {
  bool written = false;
  bool read = false;
  std::size_t count = 0;
};

}  // namespace

BookmarkTransfer::BookmarkTransfer(Gtk::Window& parent, MessageBoxes& boxes) : parent_(parent), boxes_(boxes) {}

// Work already started is not cancelled: an import may still change the favorites file after this,
// only its report is dropped.
BookmarkTransfer::~BookmarkTransfer() { *alive_ = false; }

void BookmarkTransfer::ChooseImport() {
  auto* dialog = new Gtk::FileChooserDialog(parent_, "Import Favorites", Gtk::FILE_CHOOSER_ACTION_OPEN);
  dialog->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog->add_button("_Import", Gtk::RESPONSE_ACCEPT);
  dialog->set_default_response(Gtk::RESPONSE_ACCEPT);
  auto files = Gtk::FileFilter::create();
  files->set_name("Bookmark files (HTML, places.sqlite)");
  for (const char* pattern : {"*.html", "*.htm", "*.HTML", "*.HTM", "*.sqlite"}) files->add_pattern(pattern);
  dialog->add_filter(files);
  auto all = Gtk::FileFilter::create();
  all->set_name("All files");
  all->add_pattern("*");
  dialog->add_filter(all);
  RunChooser(dialog, alive_, [this](const std::string& path) { Import(path); });
}

void BookmarkTransfer::ChooseExport() {
  auto* dialog = new Gtk::FileChooserDialog(parent_, "Export Favorites", Gtk::FILE_CHOOSER_ACTION_SAVE);
  dialog->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog->add_button("_Export", Gtk::RESPONSE_ACCEPT);
  dialog->set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog->set_do_overwrite_confirmation(true);
  dialog->set_current_name("bookmarks.html");
  RunChooser(dialog, alive_, [this](const std::string& path) { Export(path); });
}

void BookmarkTransfer::Import(const std::string& path) {
  struct Done {
    BookmarkRead read;
    ImportCount count;
  };
  InBackground<Done>(
      [path] {
        // Captures the path alone and not `this`, as the object may be destroyed while the worker
        // runs.
        Done done;
        done.read = ReadBookmarkFile(path);
        // After a failed read the count keeps its defaults, so the report must test read.ok before
        // count.ok.
        if (done.read.ok) done.count = ImportBookmarks(done.read);
        return done;
      },
      [this, path](Done done) {
        if (!done.read.ok) {
          LogFailure("Import of " + path + " failed: " + done.read.error);
          boxes_.Show(parent_, "No favorites could be read from " + path + ".\n\n" + done.read.error, MsgIcon::Warning,
                      MsgButtons::OK, "Import Favorites");
          return;
        }
        if (!done.count.ok) {
          const AppendResult written = done.count.written;
          const std::string why =
              written == AppendResult::InUse || written == AppendResult::CannotLock
                  ? LockProblemText(written == AppendResult::InUse ? LockState::InUse : LockState::CannotLock,
                                    FavoritesPath())
                  : "the favorites file " + FavoritesPath() + " could not be written.";
          LogFailure("Import of " + path + ": " + why);
          boxes_.Show(parent_, "Nothing was imported: " + why, MsgIcon::Warning, MsgButtons::OK, "Import Favorites");
          return;
        }
        // Runs before the box is shown, and also when every link was skipped and nothing was
        // added.
        if (imported) imported();
        std::string text = Plural(done.count.added, "favorite was added", "favorites were added") + ", " +
                           Plural(done.count.skipped, "was skipped.", "were skipped.");
        if (done.count.full) text += "\n\nThe favorites list is full.";
        boxes_.Show(parent_, text, MsgIcon::Information, MsgButtons::OK, "Import Favorites");
      },
      alive_);
}

void BookmarkTransfer::Export(const std::string& path) {
  // Copied on the interface thread so that the worker never reaches into the object.
  auto titles_of_copy = titles_of;
  InBackground<ExportDone>(
      [path, titles_of_copy] {
        ExportDone done;
        const FavoritesRead favorites = ReadFavorites();
        done.read = favorites.ok;
        if (!favorites.ok) return done;
        // The addresses first, then their titles in one look at the history.
        std::set<std::string> addresses;
        // This first pass is only for the addresses; the titles it yields are dropped, and the set
        // merges duplicates.
        for (const Bookmark& b : BookmarksOfFavorites(favorites.entries, nullptr)) addresses.insert(b.address);
        const auto titles = titles_of_copy ? titles_of_copy(addresses) : std::map<std::string, std::string>();
        const auto bookmarks = BookmarksOfFavorites(favorites.entries, [&titles](const std::string& address) {
          const auto found = titles.find(address);
          // An empty title makes BookmarksOfFavorites fall back to the address.
          return found == titles.end() ? std::string() : found->second;
        });
        // Counts what is exported, not the entries read: with five entries of which one opens no
        // web or file address, this is 4.
        done.count = bookmarks.size();
        done.written = ReplaceFileContents(path, BookmarkHtml(bookmarks));
        return done;
      },
      [this, path](ExportDone done) {
        if (!done.read || !done.written) {
          // An unread favorites file leaves `written` false as well, so the read is tested first
          // to name the right cause.
          const std::string why = !done.read ? "The favorites file could not be read." : path + " could not be written.";
          LogFailure("Export of the favorites failed: " + why);
          boxes_.Show(parent_, "The favorites were not exported.\n\n" + why, MsgIcon::Warning, MsgButtons::OK,
                      "Export Favorites");
          return;
        }
        boxes_.Show(parent_, Plural(done.count, "favorite was", "favorites were") + " exported to " + path + ".",
                    MsgIcon::Information, MsgButtons::OK, "Export Favorites");
      },
      alive_);
}

}  // namespace tarnwick
