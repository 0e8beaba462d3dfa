/*
 * Fills an entry's completion drop-down in two passes. Each edit first offers the matching
 * addresses from the typed callback at once, then asks the history, whose answer runs a second
 * pass over both sources. The model's rows are the sole record of what is offered, so they are
 * read back to tell whether anything changed. The entry is held by reference and must outlive this
 * object.
 */
#include "browser/address_suggestions.h"

#include "history/history_store.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace tarnwick {
namespace {

// Case folding does not normalise, so a precomposed é and an e with a combining accent stay
// different. An empty part is held by every text; Offer rules that out beforehand.
bool HoldsCaseless(const std::string& text, const std::string& part) {
  gchar* a = g_utf8_casefold(text.c_str(), -1);
  gchar* b = g_utf8_casefold(part.c_str(), -1);
  const bool holds = std::strstr(a, b) != nullptr;
  g_free(a);
  g_free(b);
  return holds;
}

}  // namespace

AddressSuggestions::AddressSuggestions(Gtk::Entry& entry, HistoryStore* history,
                                       std::function<std::vector<std::string>()> typed,
                                       std::function<void(const std::string&)> chosen)
    : entry_(entry), history_(history), typed_(std::move(typed)) {
  model_ = Gtk::ListStore::create(columns_);
  completion_ = Gtk::EntryCompletion::create();
  completion_->set_model(model_);
  completion_->set_text_column(columns_.address);
  // The list holds only what is offered: every row matches.
  completion_->set_match_func([](const Glib::ustring&, const Gtk::TreeModel::const_iterator&) { return true; });
  completion_->set_inline_completion(false);
  completion_->set_inline_selection(false);
  completion_->set_popup_single_match(true);
  completion_->set_minimum_key_length(1);
  completion_->signal_match_selected().connect([this, chosen](const Gtk::TreeModel::iterator& row) {
    const std::string address = Glib::ustring((*row)[columns_.address]).raw();
    entry_.set_text(address);
    entry_.set_position(-1);
    chosen(address);
    // True ends the signal here. Being connected ahead of the default handler (the false below),
    // this keeps GTK from setting the entry's text itself.
    return true;
  }, false);
  entry_.set_completion(completion_);
}

void AddressSuggestions::TextEdited() {
  const std::string text = entry_.get_text().raw();
  Offer(text, {});
  if (!history_ || text.empty()) return;
  const std::weak_ptr<bool> alive = alive_;
  history_->Suggest(text, kFromHistory, [this, alive, text](std::vector<std::string> found) {
    // The order matters: alive is tested before any member is touched, as the answer may come
    // after destruction. An answer for text since edited is dropped.
    if (alive.expired() || entry_.get_text().raw() != text) return;
    Offer(text, found);
    // The drop-down takes in the history's matches if it is showing.
    completion_->complete();
  });
}

void AddressSuggestions::Offer(const std::string& text, const std::vector<std::string>& from_history) {
  std::vector<std::string> offered;
  // The text itself is not offered: choosing it would change nothing.
  const auto offer = [&](const std::string& address) {
    // Typed addresses go first, so one also found in the history keeps its earlier place.
    if (address != text && std::find(offered.begin(), offered.end(), address) == offered.end())
      offered.push_back(address);
  };
  if (!text.empty()) {
    for (const std::string& address : typed_())
      if (HoldsCaseless(address, text)) offer(address);
    for (const std::string& address : from_history) offer(address);
  }
  // An unchanged list keeps its rows, sparing the drop-down a needless rebuild.
  if (offered == Offered()) return;
  model_->clear();
  for (const std::string& address : offered) (*model_->append())[columns_.address] = address;
}

std::vector<std::string> AddressSuggestions::Offered() const {
  std::vector<std::string> offered;
  for (const auto& row : model_->children()) offered.push_back(Glib::ustring(row[columns_.address]).raw());
  return offered;
}

}  // namespace tarnwick
