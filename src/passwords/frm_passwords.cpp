/*
 * Lists the keyring's logins and form passwords and works on the selected one. Showing the window
 * starts two keyring searches; their answers gather in reading_, and the second one sorts them
 * into entries_, refills the list and raises Listed. Row n of the list is entries_[n], which the
 * show and delete handlers rely on. Keyring answers arrive through callbacks, which first check
 * that the window still exists and, where they depend on the rows, that no newer read has begun.
 */
#include "passwords/frm_passwords.h"

#include "app/app.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"

#include <algorithm>

namespace tarnwick {
namespace {

constexpr const char* kHidden = "••••••••";
// Also serves as the mark of an entry without a password: the code compares kind with this text.
// Other kinds start with "Login (" or "Form (", so they cannot match it.
constexpr const char* kNeverKind = "Never saved";

}  // namespace

frmPasswords::frmPasswords(App& program) : Form(program), store_(Gtk::ListStore::create(columns_)) {
  set_title("Passwords");
  set_default_size(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
  layout.set_border_width(TwipsToPixels(120));
  layout.set_spacing(TwipsToPixels(120));
  lblNote.set_text("Logins and passwords kept in the desktop's keyring.");
  lblNote.set_xalign(0.0f);
  lstPasswords.set_model(store_);
  lstPasswords.append_column("Host", columns_.host);
  lstPasswords.append_column("User", columns_.user);
  lstPasswords.append_column("Kind", columns_.kind);
  lstPasswords.append_column("Password", columns_.password);
  lstPasswords.get_accessible()->set_name("Passwords");
  scroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller.set_shadow_type(Gtk::SHADOW_IN);
  scroller.add(lstPasswords);
  buttons.set_spacing(TwipsToPixels(120));
  buttons.pack_start(cmdShow, Gtk::PACK_SHRINK);
  buttons.pack_start(cmdDelete, Gtk::PACK_SHRINK);
  buttons.pack_end(cmdClose, Gtk::PACK_SHRINK);
  layout.pack_start(lblNote, Gtk::PACK_SHRINK);
  layout.pack_start(scroller, Gtk::PACK_EXPAND_WIDGET);
  layout.pack_start(buttons, Gtk::PACK_SHRINK);
  add(layout);
  layout.show_all();
  cmdShow.signal_clicked().connect([this] { cmdShow_Click(); });
  cmdDelete.signal_clicked().connect([this] { cmdDelete_Click(); });
  cmdClose.signal_clicked().connect([this] { hide(); });
  CloseOnEscape();
}

// Callbacks still waiting hold their own share of this flag, so they can read it after the window
// is gone.
frmPasswords::~frmPasswords() { *alive_ = false; }

void frmPasswords::Load() {
  UseProgramIcon(*this);
  CentreOnScreen(kWidth, kHeight);
}

void frmPasswords::Show() {
  Refresh();
  present();
}

// Each call takes a new number, which makes answers to earlier reads stale. If read 2 starts while
// read 1 has one answer in, that answer is cleared here and the other is dropped on arrival, so
// two reads never mix. The old rows stay until both new answers are in.
void frmPasswords::Refresh() {
  const unsigned read = ++read_;
  reading_.clear();
  auto alive = alive_;
  // One count shared by both callbacks, since each holds a copy of take: 2 for the two searches, 0
  // once both have answered.
  auto pending = std::make_shared<int>(2);
  const auto take = [this, alive, read, pending](keyring::Schema schema, std::vector<keyring::Attributes> found) {
    // alive must be tested first, because read_ belongs to the window.
    if (!*alive || read != read_) return;
    for (auto& attributes : found) {
      // Braces are evaluated left to right, so the entry copies the attributes as found, before
      // the lookups by key. Show and Delete hand that copy back to the keyring.
      Entry entry{schema, attributes, attributes["host"], attributes["user"], {}};
      if (schema == keyring::Schema::Login) {
        entry.kind = "Login (" + attributes["realm"] + ")";
      } else if (attributes["scheme"] == "never") {
        entry.kind = kNeverKind;
      } else {
        entry.kind = "Form (" + attributes["scheme"] + ")";
      }
      reading_.push_back(std::move(entry));
    }
    if (--*pending == 0) {
      entries_ = std::move(reading_);
      reading_.clear();
      // Host decides first, then user; entries equal in both keep the order in which they arrived.
      std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.host != b.host ? a.host < b.host : a.user < b.user;
      });
      Fill();
      Listed.emit();
    }
  };
  keyring::Search(keyring::Schema::Login, {},
                  [take](std::vector<keyring::Attributes> found) { take(keyring::Schema::Login, std::move(found)); });
  keyring::Search(keyring::Schema::FormPassword, {}, [take](std::vector<keyring::Attributes> found) {
    take(keyring::Schema::FormPassword, std::move(found));
  });
}

// Must add rows in the order of entries_, as a row number is used as an index into it. Refilling
// also hides any password shown before.
void frmPasswords::Fill() {
  store_->clear();
  for (const Entry& entry : entries_) {
    auto row = *store_->append();
    row[columns_.host] = entry.host;
    row[columns_.user] = entry.user;
    row[columns_.kind] = entry.kind;
    row[columns_.password] = entry.kind == kNeverKind ? "" : kHidden;
  }
  const bool any = !entries_.empty();
  // Show and Delete have an entry to act on from the start.
  if (any) Select(0);
  cmdShow.set_sensitive(any);
  cmdDelete.set_sensitive(any);
  lblNote.set_text(any ? "Logins and passwords kept in the desktop's keyring."
                       : "No passwords are kept (or the desktop's keyring cannot be reached).");
}

int frmPasswords::Selected() const {
  auto iter = const_cast<Gtk::TreeView&>(lstPasswords).get_selection()->get_selected();
  if (!iter) return -1;
  return store_->get_path(iter)[0];
}

void frmPasswords::Select(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  lstPasswords.get_selection()->select(Gtk::TreePath(std::to_string(row)));
}

std::string frmPasswords::PasswordShown(int row) const {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return {};
  Gtk::TreeRow r = *store_->get_iter(Gtk::TreePath(std::to_string(row)));
  return Glib::ustring(r[columns_.password]);
}

void frmPasswords::cmdShow_Click() {
  const int row = Selected();
  if (row < 0) return;
  // The password is asked for by the entry's attributes, while the answer is placed by row number.
  // A Refresh in between may reorder the rows, so the callback drops an answer from before it.
  const Entry entry = entries_[row];
  if (entry.kind == kNeverKind) return;  // no password is kept for it
  const unsigned read = read_;
  auto alive = alive_;
  keyring::Lookup(entry.schema, entry.attributes, [this, alive, read, row](std::optional<std::string> password) {
    if (!*alive || read != read_ || !password) return;
    Gtk::TreeRow r = *store_->get_iter(Gtk::TreePath(std::to_string(row)));
    r[columns_.password] = *password;
  });
}

void frmPasswords::cmdDelete_Click() {
  const int row = Selected();
  if (row < 0) return;
  // A copy, so that what gets deleted is the entry named in the question, whatever happens to
  // entries_ meanwhile.
  const Entry entry = entries_[row];
  const std::string what = entry.user.empty() ? entry.host : entry.user + " at " + entry.host;
  if (app.boxes.Show(*this, "Delete the password for " + what + " from the keyring?", MsgIcon::Information,
                     MsgButtons::YesNoDefaultNo, "Passwords") != MsgAnswer::Yes)
    return;
  auto alive = alive_;
  // The list is read again whether or not the removal succeeded, so it shows what the keyring
  // really holds.
  keyring::Clear(entry.schema, entry.attributes, [this, alive](bool) {
    if (*alive) Refresh();
  });
}

}  // namespace tarnwick
