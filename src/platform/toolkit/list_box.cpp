#include "platform/toolkit/list_box.h"

#include "platform/toolkit/accessible.h"

#include <glib.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace tarnwick {
namespace {

// A text cell's accessible named by the entry's whole text, which the cell
// copies when the list hands it an entry, rather than the shortened text drawn.
const char* const kWholeText = "tarnwick-whole-text";
AtkObjectClass* cell_parent = nullptr;

const gchar* WholeTextName(AtkObject* object) {
  if (const auto* whole = static_cast<const char*>(g_object_get_data(G_OBJECT(object), kWholeText))) return whole;
  return cell_parent->get_name(object);
}

void TakeWholeText(GtkCellAccessible* cell, gboolean emit_signal) {
  GTK_CELL_ACCESSIBLE_CLASS(cell_parent)->update_cache(cell, emit_signal);
  GtkCellRenderer* renderer = nullptr;
  g_object_get(cell, "renderer", &renderer, nullptr);
  if (!renderer) return;
  if (const auto* whole = static_cast<const std::string*>(g_object_get_data(G_OBJECT(renderer), kWholeText)))
    g_object_set_data_full(G_OBJECT(cell), kWholeText, g_strdup(whole->c_str()), g_free);
  g_object_unref(renderer);
}

void WholeTextCellClassInit(gpointer klass, gpointer) {
  cell_parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->get_name = WholeTextName;
  GTK_CELL_ACCESSIBLE_CLASS(klass)->update_cache = TakeWholeText;
}

void EntryRendererClassInit(gpointer klass, gpointer) {
  static const GType type =
      DerivedType(GTK_TYPE_TEXT_CELL_ACCESSIBLE, "TarnwickWholeTextCellAccessible", WholeTextCellClassInit);
  gtk_cell_renderer_class_set_accessible_type(GTK_CELL_RENDERER_CLASS(klass), type);
}

}  // namespace

EntryRenderer::EntryRenderer()
    : Glib::ObjectBase("TarnwickListEntryRenderer"), Glib::ExtraClassInit(EntryRendererClassInit) {
  g_object_set_data(G_OBJECT(gobj()), kWholeText, &whole);
}

ListBox::ListBox() : store_(Gtk::ListStore::create(columns_)), view_(store_) {
  column_ = Gtk::make_managed<Gtk::TreeViewColumn>("");
  column_->pack_start(cell_, true);
  column_->set_cell_data_func(cell_, [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) { ShowEntry(row); });
  column_->set_expand(true);
  // Rows are one line each: only the rows in view are measured and drawn,
  // however long the list.
  column_->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  view_.append_column(*column_);
  view_.set_fixed_height_mode(true);
  view_.set_headers_visible(false);
  view_.set_activate_on_single_click(false);
  view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  add(view_);
  view_.signal_row_activated().connect([this](const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
    // Enter on the keyboard's cursor chooses that entry first.
    if (!view_.get_selection()->is_selected(path)) view_.get_selection()->select(path);
    DblClick.emit();
  });
  view_.get_selection()->signal_changed().connect([this] {
    if (ListIndex() >= 0) Click.emit();
  });
  view_.signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button == 1) Click.emit();
    return false;
  }, false);
}

void ListBox::Clear() {
  store_->clear();
  shown_.clear();
}

void ListBox::ShortenWideEntries(Shorten shorten) {
  shorten_ = std::move(shorten);
  cell_.property_ellipsize() = Pango::ELLIPSIZE_MIDDLE;
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  view_.queue_resize();
}

void ListBox::ShowEntry(const Gtk::TreeModel::iterator& row) {
  std::string text = Glib::ustring((*row)[columns_.text]).raw();
  // Taken over once the text shown is chosen: an entry may be megabytes.
  struct Whole {
    EntryRenderer& cell;
    std::string& text;
    ~Whole() { cell.whole = std::move(text); }
  } whole{cell_, text};
  int separator = 0;
  view_.get_style_property("horizontal-separator", separator);
  const int available = column_->get_width() - 2 * cell_.property_xpad() - separator;
  if (!shorten_ || available <= 0) {
    cell_.property_text() = text;
    return;
  }
  // The list is drawn and measured often: each entry is shortened once for
  // each width of the list, with one layout for all the measuring.
  if (available != shown_for_) {
    shown_.clear();
    shown_for_ = available;
  }
  auto it = shown_.find(text);
  if (it == shown_.end()) {
    if (!measure_) measure_ = view_.create_pango_layout("");
    const Width width = [this](const std::string& piece) {
      int w = 0, h = 0;
      measure_->set_text(piece);
      measure_->get_pixel_size(w, h);
      return w;
    };
    it = shown_.emplace(text, shorten_(text, available, width)).first;
  }
  cell_.property_text() = it->second;
}

std::string ListBox::Shown(int index) {
  auto it = At(index);
  if (!it) return {};
  ShowEntry(it);
  return cell_.property_text().get_value().raw();
}

void ListBox::AddItem(const std::string& text) { (*store_->append())[columns_.text] = text; }

int ListBox::ListCount() const { return static_cast<int>(store_->children().size()); }

Gtk::TreeModel::iterator ListBox::At(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return store_->children()[static_cast<unsigned>(index)];
}

std::string ListBox::List(int index) const {
  auto it = At(index);
  return it ? Glib::ustring((*it)[columns_.text]).raw() : std::string();
}

void ListBox::SetList(int index, const std::string& text) {
  if (auto it = At(index)) (*it)[columns_.text] = text;
}

int ListBox::ListIndex() const {
  auto it = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
  if (!it) return -1;
  return store_->get_path(it)[0];
}

void ListBox::SetListIndex(int index) {
  auto it = At(index);
  if (it) view_.get_selection()->select(it);
  else view_.get_selection()->unselect_all();
}

void ListBox::TakeFocus() {
  // Focused without a cursor, the view would choose its first entry; in this
  // mode it only puts the cursor there.
  const auto selection = view_.get_selection();
  const bool chosen = ListIndex() >= 0;
  if (!chosen) selection->set_mode(Gtk::SELECTION_MULTIPLE);
  view_.grab_focus();
  if (!chosen) selection->set_mode(Gtk::SELECTION_SINGLE);
}

std::string ListBox::Text() const { return List(ListIndex()); }

// An empty text removes the tooltip.
void ListBox::SetToolTipText(const std::string& text) {
  tooltip_ = text;
  // Wrapped at the tooltip's width, this many characters already fill much
  // of a screen.
  constexpr std::size_t kShownCharacters = 2000;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  const char* cut = begin;
  for (std::size_t n = 0; n < kShownCharacters && cut < end; ++n)
    cut = std::min<const char*>(g_utf8_next_char(cut), end);
  if (cut >= end) view_.set_tooltip_text(text);
  else view_.set_tooltip_text(std::string(begin, cut) + "…");
}

std::string ListBox::ToolTipText() const { return tooltip_; }

}  // namespace tarnwick
