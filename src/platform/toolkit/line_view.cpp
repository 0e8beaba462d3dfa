/*
 * Draws and edits a text of many rows in a GTK 3 widget, laying out just the rows in view. Keys,
 * the mouse and the input method end in a change to lines_, after which the scroll adjustment, the
 * primary selection, the accessible object and the drawing are brought into step. A new text,
 * width or style only marks the wrapping as stale; EnsureWrapped cuts the rows again when they are
 * next needed, so code that reads rows must call it first. Positions are byte offsets in the whole
 * text, while the accessible functions at the top turn them into character offsets in the text in
 * view.
 */
#include "platform/toolkit/line_view.h"

#include <gtkmm/stylecontext.h>

#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>

#include <cmath>

namespace tarnwick {
namespace {

// ---- What the accessibility tree reads ----
// The view is a text to assistive technologies: an editable text of several
// lines whose text is the text in view, with the caret and the selection
// where they fall in it.

struct LineViewAccessible {
  // The parent instance must come first: GObject casts a pointer to this struct to its parent type
  // and back.
  GtkWidgetAccessible parent;
};
struct LineViewAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

// Null once the widget is gone while an assistive program still holds the accessible object, so
// each caller has an answer ready for that case.
LineView* ViewOf(gpointer accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  return widget ? dynamic_cast<LineView*>(Glib::wrap(widget)) : nullptr;
}

// The text in view, and where it starts in the whole text.
struct InView {
  // UTF-8 bytes, as from is a byte offset; the functions below convert to characters where ATK
  // wants them.
  std::string text;
  std::size_t from = 0;
};
InView TextInViewOf(gpointer accessible) {
  const LineView* view = ViewOf(accessible);
  if (!view) return {};
  // A braced list is evaluated from left to right, so TextInView wraps the rows before RowsInView
  // and RowAt are read. Taken the other way round, the start could come from rows cut to an old
  // width.
  return {view->TextInView(), view->lines().RowAt(view->RowsInView().first).from};
}

// The character offset in the text in view of a position of the whole text,
// or -1 outside it.
gint OffsetInView(const InView& in, std::size_t at) {
  // The end itself counts as inside, since a caret can stand after the last character. With from
  // 100 and 50 bytes in view, 150 is still given an offset and 151 gives -1.
  if (at < in.from || at > in.from + in.text.size()) return -1;
  // Bytes become characters here: in "aéb" the é takes two bytes, so three bytes past the start is
  // character offset 2.
  return static_cast<gint>(g_utf8_pointer_to_offset(in.text.data(), in.text.data() + (at - in.from)));
}

// A negative end means up to the end of the text, as ATK has it. The end is put right before the
// start is clamped to it, so a start beyond the end gives an empty string. The caller owns the
// copy and frees it.
gchar* AccessibleText(AtkText* text, gint start, gint end) {
  const InView in = TextInViewOf(text);
  const glong count = g_utf8_strlen(in.text.data(), static_cast<gssize>(in.text.size()));
  if (end < 0 || end > count) end = static_cast<gint>(count);
  start = std::clamp<gint>(start, 0, end);
  const char* from = g_utf8_offset_to_pointer(in.text.data(), start);
  const char* to = g_utf8_offset_to_pointer(in.text.data(), end);
  return g_strndup(from, static_cast<gsize>(to - from));
}

gint AccessibleCharacterCount(AtkText* text) {
  const InView in = TextInViewOf(text);
  return static_cast<gint>(g_utf8_strlen(in.text.data(), static_cast<gssize>(in.text.size())));
}

// Answers 0 for an offset outside the text in view; the offset just after the last character
// counts as outside, as no character stands there.
gunichar AccessibleCharacterAt(AtkText* text, gint offset) {
  const InView in = TextInViewOf(text);
  if (offset < 0 || offset >= g_utf8_strlen(in.text.data(), static_cast<gssize>(in.text.size()))) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(in.text.data(), offset));
}

gint AccessibleCaret(AtkText* text) {
  const LineView* view = ViewOf(text);
  return view ? OffsetInView(TextInViewOf(text), view->lines().Caret()) : -1;
}

// The answer is 0 or 1, as the view has a single selection. A selection that merely touches an
// edge of the text in view, sharing no byte with it, does not count.
gint AccessibleSelections(AtkText* text) {
  const LineView* view = ViewOf(text);
  if (!view || view->lines().SelectionStart() == view->lines().SelectionEnd()) return 0;
  const InView in = TextInViewOf(text);
  return view->lines().SelectionEnd() > in.from && view->lines().SelectionStart() < in.from + in.text.size();
}

gchar* AccessibleSelection(AtkText* text, gint n, gint* start, gint* end) {
  *start = *end = 0;
  const LineView* view = ViewOf(text);
  if (n != 0 || !view || AccessibleSelections(text) == 0) return nullptr;
  const InView in = TextInViewOf(text);
  // The selection is clipped to the view: with bytes 100 to 150 in view, a selection from 90 to
  // 120 is reported as 100 to 120. The check of AccessibleSelections above guarantees that from is
  // less than to, so the length cannot wrap round.
  const std::size_t from = std::max(view->lines().SelectionStart(), in.from);
  const std::size_t to = std::min(view->lines().SelectionEnd(), in.from + in.text.size());
  *start = OffsetInView(in, from);
  *end = OffsetInView(in, to);
  return g_strndup(in.text.data() + (from - in.from), to - from);
}

void InitText(AtkTextIface* iface) {
  iface->get_text = AccessibleText;
  iface->get_character_count = AccessibleCharacterCount;
  iface->get_character_at_offset = AccessibleCharacterAt;
  iface->get_caret_offset = AccessibleCaret;
  iface->get_n_selections = AccessibleSelections;
  iface->get_selection = AccessibleSelection;
}

// Declares the function that the macro below defines; the macro also provides
// line_view_accessible_parent_class, through which the overrides reach the parent's methods.
GType line_view_accessible_get_type();
G_DEFINE_TYPE_WITH_CODE(LineViewAccessible, line_view_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, InitText))

void line_view_accessible_init(LineViewAccessible*) {}

void line_view_accessible_class_init(LineViewAccessibleClass* klass) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  // The parent's initialize runs first, so that the role set after it is the one that stands.
  atk->initialize = [](AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(line_view_accessible_parent_class)->initialize(object, data);
    atk_object_set_role(object, ATK_ROLE_TEXT);
  };
  // The parent's set comes with a reference that passes on to the caller, so it is added to and
  // returned, not released here.
  atk->ref_state_set = [](AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(line_view_accessible_parent_class)->ref_state_set(object);
    if (ViewOf(object)) {
      atk_state_set_add_state(states, ATK_STATE_EDITABLE);
      atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
    }
    return states;
  };
}

constexpr int kTabSpaces = 8;

// Turns a channel from 0 to 1 into Pango's 16-bit range: 0.5 becomes 32768, and a value outside
// the range is clamped before the cast.
guint16 Channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// A theme need not define the name, so the fallback keeps the selection visible under such a
// theme.
Gdk::RGBA NamedColor(const Glib::RefPtr<Gtk::StyleContext>& style, const char* name, const char* fallback) {
  Gdk::RGBA color;
  if (!style->lookup_color(name, color)) color.set(fallback);
  return color;
}

}  // namespace

// The name given to ObjectBase makes a GType of its own for this widget. The accessible type set
// below belongs to a class, so without that name it would be set on the class of plain drawing
// areas.
LineView::LineView()
    : Glib::ObjectBase("TarnwickLineView"),
      vadjustment_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)),
      im_(gtk_im_multicontext_new()) {
  set_can_focus(true);
  // A drawing area receives just the input events it asks for. BUTTON1_MOTION_MASK brings pointer
  // moves only while the first button is held.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::SCROLL_MASK |
             Gdk::SMOOTH_SCROLL_MASK | Gdk::KEY_PRESS_MASK | Gdk::KEY_RELEASE_MASK | Gdk::FOCUS_CHANGE_MASK);
  get_style_context()->add_class("view");
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()), line_view_accessible_get_type());
  scrolled_ = vadjustment_->signal_value_changed().connect([this] {
    queue_draw();
    // Other rows in view: the accessible text is another.
    g_signal_emit_by_name(gtk_widget_get_accessible(GTK_WIDGET(gobj())), "visible-data-changed");
  });
  // A drag ends with its button's release, or when another program takes
  // the pointer.
  signal_grab_broken_event().connect([this](GdkEventGrabBroken*) {
    dragging_ = false;
    drag_scroll_.disconnect();
    return false;
  });
  // Text composed by the input method arrives here and takes the same way as other edits. The
  // destructor finds this handler by the data pointer, so that must stay this.
  g_signal_connect(im_, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer self) {
                     static_cast<LineView*>(self)->ReplaceSelection(text);
                   }), this);
  // Sets row_height_, which the row arithmetic divides by, and the widths the rows are cut from.
  Measure();
}

LineView::~LineView() {
  // The handlers and the timer hold a bare this, so they are cut off before the members go.
  scrolled_.disconnect();
  drag_scroll_.disconnect();
  GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
  // The clipboard's callbacks are given this widget as owner. The owner is checked as well, so
  // that a selection another program or widget has since taken is not wiped.
  if (offering_ && gtk_clipboard_get_owner(primary) == G_OBJECT(gobj())) gtk_clipboard_clear(primary);
  if (tabs_) pango_tab_array_free(tabs_);
  // Disconnected before the reference is dropped, as someone else may still hold the input context
  // and it could outlive the view.
  g_signal_handlers_disconnect_by_data(im_, this);
  g_object_unref(im_);
}

// ---- The text ----

void LineView::SetText(std::string text) {
  TextLines lines;
  lines.Assign(std::move(text));
  TakeText(std::move(lines));
}

// The lines bring their own selection, so the old offer is looked at again. Wrapping is left
// pending, and with the value at 0 EnsureWrapped will keep the view at the top. Changed comes
// last, when a listener finds the new text in place.
void LineView::TakeText(TextLines&& lines) {
  lines_ = std::move(lines);
  wrap_pending_ = true;
  goal_x_ = -1;
  OfferSelection();
  vadjustment_->set_value(0);
  UpdateAdjustment();
  queue_draw();
  Changed.emit();
}

// Both typed text and deletions come through here; an empty text just removes the selection.
void LineView::ReplaceSelection(std::string_view text) {
  EnsureWrapped();
  lines_.ReplaceSelection(text);
  Edited();
}

// Tells assistive programs where the caret is, if it is in view. Offsets depend on what is
// scrolled into view, so callers that scroll to the caret must do so before this call, or a caret
// just outside would go unreported.
void LineView::CaretMoved() {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  const gint offset = OffsetInView(TextInViewOf(accessible), lines_.Caret());
  if (offset >= 0) g_signal_emit_by_name(accessible, "text-caret-moved", offset);
}

void LineView::Edited() {
  goal_x_ = -1;
  OfferSelection();
  // The range must grow before the scroll: ScrollToCaret clamps to the adjustment's upper end, and
  // with the old one a row just added at the bottom would stay out of reach.
  UpdateAdjustment();
  ScrollToCaret();
  CaretMoved();
  queue_draw();
  Changed.emit();
}

// Leaves the scroll position alone, unlike MoveTo: a double click or Ctrl+A does not make the view
// jump.
void LineView::Select(std::size_t anchor, std::size_t caret) {
  lines_.Select(anchor, caret);
  goal_x_ = -1;
  OfferSelection();
  CaretMoved();
  queue_draw();
}

void LineView::OfferSelection() {
  // The display's primary selection (the view may not be in a window yet).
  GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
  // offering_ says whether this view holds the primary selection. It is claimed once, when a
  // selection appears, and not again as it grows, because the text is read only when another
  // program asks for it.
  const bool selected = lines_.SelectionStart() != lines_.SelectionEnd();
  if (selected && !offering_) {
    static const GtkTargetEntry kText[] = {{const_cast<gchar*>("UTF8_STRING"), 0, 0},
                                           {const_cast<gchar*>("STRING"), 0, 0},
                                           {const_cast<gchar*>("TEXT"), 0, 0},
                                           {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 0}};
    // The result tells whether the claim succeeded; after a failure offering_ stays false and the
    // next change of the selection tries again.
    offering_ = gtk_clipboard_set_with_owner(
        primary, kText, G_N_ELEMENTS(kText),
        [](GtkClipboard*, GtkSelectionData* data, guint, gpointer owner) {
          auto* view = dynamic_cast<LineView*>(Glib::wrap(GTK_WIDGET(owner)));
          if (!view) return;
          const std::string_view text = view->lines().Selected();
          gtk_selection_data_set_text(data, text.data(), static_cast<gint>(text.size()));
        },
        [](GtkClipboard*, gpointer owner) {
          // Runs when another owner takes the primary selection or it is cleared. The text stays
          // selected here, and the next call of OfferSelection with a selection claims it anew.
          if (auto* view = dynamic_cast<LineView*>(Glib::wrap(GTK_WIDGET(owner)))) view->offering_ = false;
        },
        G_OBJECT(gobj()));
  } else if (!selected && offering_) {
    offering_ = false;
    gtk_clipboard_clear(primary);
  }
}

// ---- Measures ----

void LineView::Measure() {
  // Every character's width as a row of that character alone lays out; the
  // rows are cut from their sums, a little short of the room, since a row
  // laid out whole can come out a little wider (kerning).
  measure_ = create_pango_layout("");
  // Keeps a line break character on the one row, where it would otherwise start a second
  // paragraph.
  pango_layout_set_single_paragraph_mode(measure_->gobj(), TRUE);
  PangoLayout* layout = measure_->gobj();
  // Widths are in Pango units, PANGO_SCALE to a pixel. The lambda holds a bare pointer to the
  // layout that measure_ keeps alive, so the layout and widths_ are replaced together. The buffer
  // gets no closing zero, hence the explicit length.
  const auto measure = [layout](char32_t c) {
    char utf8[8];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(c), utf8);
    pango_layout_set_text(layout, utf8, n);
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    return width;
  };
  const int space = measure(' ');
  widths_ = CharWidths(measure, kTabSpaces * space);
  if (tabs_) pango_tab_array_free(tabs_);
  // Two stops are enough: Pango repeats the distance between the last two for the tabs beyond
  // them. RowLayout sets the same stops, so a drawn tab agrees with the measured one.
  tabs_ = pango_tab_array_new_with_positions(2, FALSE, PANGO_TAB_LEFT, widths_.tab(), PANGO_TAB_LEFT, 2 * widths_.tab());
  pango_layout_set_text(layout, "Ag", 2);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  // At least 1, since row_height_ is a divisor throughout. "Ag" has both a tall letter and one
  // that goes below the baseline.
  row_height_ = std::max(1, height);
}

// In Pango units, like the measured widths. It is 0 until a width has been allocated, and a view
// narrower than its margins still gets one pixel.
int LineView::WrapWidth() const {
  // Kept a little short of the room: a row laid out whole can come out a
  // little wider than its characters' widths add up to (kerning).
  return width_ > 0 ? std::max(1, width_ - 2 * kMargin - 2) * PANGO_SCALE : 0;
}

void LineView::EnsureWrapped() const {
  if (!wrap_pending_) return;
  // Cleared before the work, not after: moving the adjustment below emits signals, and a listener
  // that reads the text in view comes back into this function.
  wrap_pending_ = false;
  auto& self = *const_cast<LineView*>(this);
  // The text at the top stays at the top. If the first row in view starts at byte 600 and that
  // byte falls in row 15 after the new cut, the value becomes 15 row heights. The range is updated
  // before the value is set, or the old upper end could hold it back.
  const std::size_t top = lines_.RowAt(RowsInView().first).from;
  self.lines_.SetWrap(&self.widths_, WrapWidth());
  self.UpdateAdjustment();
  self.vadjustment_->set_value(top > 0 ? static_cast<double>(lines_.RowOf(top)) * row_height_ : 0.0);
  self.queue_draw();
}

void LineView::UpdateAdjustment() {
  const double page = std::max(1, get_allocated_height());
  // Never less than the page, so the clamp below always has a valid range. 100 rows of 20 pixels
  // in a page of 400 give an upper end of 2000 and a value of at most 1600; 5 such rows give 400
  // and 0.
  const double upper = std::max(page, static_cast<double>(lines_.RowCount()) * row_height_);
  const double value = std::clamp(vadjustment_->get_value(), 0.0, upper - page);
  vadjustment_->configure(value, 0, upper, row_height_, std::max<double>(row_height_, page - row_height_), page);
}

void LineView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // Only a new width changes where rows are cut; a new height just changes the page.
  if (allocation.get_width() != width_) {
    width_ = allocation.get_width();
    wrap_pending_ = true;
  }
  UpdateAdjustment();
}

void LineView::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  // A new style can bring another font, so the old character widths and the rows cut from them no
  // longer hold.
  Measure();
  wrap_pending_ = true;
  queue_draw();
}

void LineView::on_realize() {
  Gtk::DrawingArea::on_realize();
  // The GDK window exists only once the base class has realized the widget; on_unrealize goes the
  // other way and detaches the input method while the window is still there.
  get_window()->set_cursor(Gdk::Cursor::create(get_display(), "text"));
  gtk_im_context_set_client_window(im_, get_window()->gobj());
}

void LineView::on_unrealize() {
  gtk_im_context_set_client_window(im_, nullptr);
  Gtk::DrawingArea::on_unrealize();
}

std::pair<std::size_t, std::size_t> LineView::RowsInView() const {
  const double top = vadjustment_->get_value();
  // Both ends are included, as are rows partly shown. With rows of 20 pixels, a top of 30 and a
  // height of 100, first is 1 and last is ceil(6.5) - 1 = 6. At least one row must exist, or rows
  // - 1 would wrap round.
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top / row_height_)));
  const auto last = static_cast<std::size_t>(std::max(0.0, std::ceil((top + get_allocated_height()) / row_height_) - 1));
  const std::size_t rows = lines_.RowCount();
  return {std::min(first, rows - 1), std::min(last, rows - 1)};
}

std::string LineView::TextInView() const {
  EnsureWrapped();
  const auto [first, last] = RowsInView();
  const std::size_t from = lines_.RowAt(first).from, to = lines_.RowAt(last).to;
  return lines_.Text().substr(from, to - from);
}

// ---- Drawing ----

Glib::RefPtr<Pango::Layout> LineView::RowLayout(const TextLines::Row& row, bool with_selection) const {
  auto layout = const_cast<LineView*>(this)->create_pango_layout("");
  pango_layout_set_single_paragraph_mode(layout->gobj(), TRUE);
  pango_layout_set_tabs(layout->gobj(), tabs_);
  std::string text = lines_.Text().substr(row.from, row.to - row.from);
  // A line separator would start a second line inside the row: it shows as
  // the symbol for a newline, of the same length.
  for (std::size_t at = text.find("\xE2\x80\xA8"); at != std::string::npos; at = text.find("\xE2\x80\xA8", at + 3))
    text.replace(at, 3, "\xE2\x90\xA4");
  // The text is laid out without its surroundings, so indexes into this layout are bytes from
  // row.from. The replacement above keeps the length, and with it these indexes.
  pango_layout_set_text(layout->gobj(), text.data(), static_cast<int>(text.size()));
  // The part of the selection inside this row. For a row from 100 to 150 and a selection from 120
  // to 170 the colours cover bytes 20 to 50 of the row; a selection wholly outside gives from >=
  // to and no colours.
  const std::size_t from = std::max(lines_.SelectionStart(), row.from);
  const std::size_t to = std::min(lines_.SelectionEnd(), row.to);
  if (with_selection && from < to) {
    const auto style = get_style_context();
    const Gdk::RGBA bg = NamedColor(style, "theme_selected_bg_color", "#3584e4");
    const Gdk::RGBA fg = NamedColor(style, "theme_selected_fg_color", "#ffffff");
    Pango::AttrList attrs;
    auto back = Pango::Attribute::create_attr_background(Channel(bg.get_red()), Channel(bg.get_green()), Channel(bg.get_blue()));
    auto fore = Pango::Attribute::create_attr_foreground(Channel(fg.get_red()), Channel(fg.get_green()), Channel(fg.get_blue()));
    for (Pango::Attribute* a : {static_cast<Pango::Attribute*>(&back), static_cast<Pango::Attribute*>(&fore)}) {
      a->set_start_index(static_cast<unsigned>(from - row.from));
      a->set_end_index(static_cast<unsigned>(to - row.from));
      attrs.insert(*a);
    }
    layout->set_attributes(attrs);
  }
  return layout;
}

bool LineView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  EnsureWrapped();
  const int width = get_allocated_width(), height = get_allocated_height();
  const auto style = get_style_context();
  style->render_background(cr, 0, 0, width, height);
  const Gdk::RGBA fg = style->get_color(style->get_state());
  const Gdk::RGBA selected = NamedColor(style, "theme_selected_bg_color", "#3584e4");
  const double top = vadjustment_->get_value();
  const auto [first, last] = RowsInView();
  // Looked up once, after the wrapping, and compared with each row drawn below.
  const std::size_t caret_row = lines_.RowOf(lines_.Caret());
  for (std::size_t r = first; r <= last; ++r) {
    const TextLines::Row row = lines_.RowAt(r);
    const double y = static_cast<double>(r) * row_height_ - top;
    auto layout = RowLayout(row, true);
    // A selection that goes on past the row's end shows to the edge.
    if (lines_.SelectionStart() <= row.to && lines_.SelectionEnd() > row.to) {
      int w = 0, h = 0;
      layout->get_pixel_size(w, h);
      cr->set_source_rgba(selected.get_red(), selected.get_green(), selected.get_blue(), selected.get_alpha());
      cr->rectangle(kMargin + w, y, std::max(0, width - kMargin - w), row_height_);
      cr->fill();
    }
    cr->set_source_rgba(fg.get_red(), fg.get_green(), fg.get_blue(), fg.get_alpha());
    cr->move_to(kMargin, y);
    layout->show_in_cairo_context(cr);
    // The caret shows only with the focus, which is why the focus handlers ask for a redraw.
    if (r == caret_row && has_focus()) {
      const Pango::Rectangle at = layout->index_to_pos(static_cast<int>(lines_.Caret() - row.from));
      cr->rectangle(kMargin + at.get_x() / PANGO_SCALE, y, 1, row_height_);
      cr->fill();
    }
    if (y + row_height_ >= height) break;
  }
  return true;
}

// ---- Positions ----

std::size_t LineView::PositionInRow(std::size_t row, int x) const {
  const TextLines::Row r = lines_.RowAt(row);
  auto layout = RowLayout(r, false);
  int index = 0, trailing = 0;
  // Pango gives the byte where the character under x starts, and how many characters to step on
  // when x is in its trailing half. In "abc", a click on the right half of b gives index 1 and
  // trailing 1, so the caret goes to byte 2 of the row.
  layout->xy_to_index((x - kMargin) * PANGO_SCALE, 0, index, trailing);
  std::size_t at = r.from + static_cast<std::size_t>(std::max(0, index));
  for (; trailing > 0 && at < r.to; --trailing) at = lines_.NextChar(at);
  at = std::min(at, r.to);
  // The end of a row cut inside its line is the start of the next row: the
  // caret stays on this row, before its last character.
  if (at == r.to && r.to < lines_.LineEnd(r.line) && at > r.from) at = lines_.PreviousChar(at);
  return at;
}

std::size_t LineView::PositionAt(double x, double y) const {
  EnsureWrapped();
  // Compared as a double before any cast: a pointer dragged above the view gives a negative row,
  // which means the start of the text, and one below the last row means its end.
  const double row = std::floor((y + vadjustment_->get_value()) / row_height_);
  if (row < 0) return 0;
  if (row >= static_cast<double>(lines_.RowCount())) return lines_.Bytes();
  return PositionInRow(static_cast<std::size_t>(row), static_cast<int>(x));
}

// The left edge of the character, in the widget's pixels with the margin included, so it can be
// handed back to PositionInRow as a goal. The rows must already be wrapped.
int LineView::XOf(std::size_t at) const {
  const TextLines::Row row = lines_.RowAt(lines_.RowOf(at));
  auto layout = RowLayout(row, false);
  return kMargin + layout->index_to_pos(static_cast<int>(at - row.from)).get_x() / PANGO_SCALE;
}

void LineView::ScrollToCaret(double align) {
  EnsureWrapped();
  const double y = static_cast<double>(lines_.RowOf(lines_.Caret())) * row_height_;
  const double page = vadjustment_->get_page_size();
  double value = vadjustment_->get_value();
  // An align of 0.5 puts the caret's row half a page down. A negative one scrolls no further than
  // needed: with rows of 20 pixels, a page of 100 and a value of 0, a caret in row 7 ends at 160,
  // so the value becomes 60.
  if (align >= 0) value = y - align * page;
  else if (y < value) value = y;
  else if (y + row_height_ > value + page) value = y + row_height_ - page;
  vadjustment_->set_value(std::clamp(value, 0.0, vadjustment_->get_upper() - page));
}

// Any move but a vertical one forgets the goal column. The scroll comes before CaretMoved, which
// reports only a caret in view.
void LineView::MoveTo(std::size_t at, bool extend, bool keep_goal) {
  if (!keep_goal) goal_x_ = -1;
  lines_.MoveCaret(at, extend);
  OfferSelection();
  ScrollToCaret();
  CaretMoved();
  queue_draw();
}

// ---- The mouse ----

bool LineView::on_button_press_event(GdkEventButton* event) {
  if (!has_focus()) grab_focus();
  if (event->button != 1) return false;
  const std::size_t at = PositionAt(event->x, event->y);
  // GDK sends a plain press ahead of the double or triple one, so the caret has already been
  // placed and dragging_ is already set when these branches run.
  if (event->type == GDK_2BUTTON_PRESS) {
    const auto [from, to] = lines_.WordAround(at);
    Select(from, to);
  } else if (event->type == GDK_3BUTTON_PRESS) {
    const std::size_t line = lines_.LineOf(at);
    // Takes the line break too, by going to the start of the next line; the last line has no next
    // one and ends with the text.
    Select(lines_.LineStart(line), line + 1 < lines_.LineCount() ? lines_.LineStart(line + 1) : lines_.Bytes());
  } else {
    MoveTo(at, (event->state & GDK_SHIFT_MASK) != 0);
    dragging_ = true;
  }
  return true;
}

bool LineView::on_motion_notify_event(GdkEventMotion* event) {
  if (!dragging_) return false;
  // Remembered for DragScroll, which goes on selecting while the pointer rests outside the view
  // and sends no more moves.
  drag_x_ = event->x;
  drag_y_ = event->y;
  MoveTo(PositionAt(drag_x_, drag_y_), true);
  const bool outside = drag_y_ < 0 || drag_y_ >= get_allocated_height();
  // One timer at a time: further moves outside the view only change the place it reads.
  if (outside && !drag_scroll_.connected())
    drag_scroll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &LineView::DragScroll), 50);
  return true;
}

bool LineView::DragScroll() {
  const double height = get_allocated_height();
  // Returning false ends the timer and leaves drag_scroll_ unconnected, so the next move outside
  // can start it again.
  if (!dragging_ || (drag_y_ >= 0 && drag_y_ < height)) return false;
  // Faster the further the pointer is from the view.
  const double beyond = drag_y_ < 0 ? drag_y_ : drag_y_ - height;
  const double rows = std::clamp(beyond / row_height_, -20.0, 20.0);
  // At least one row a tick and at most 20. With rows of 20 pixels, a pointer 50 pixels below
  // scrolls 2.5 rows, and one 5 pixels below a whole row.
  const double step = (rows < 0 ? std::min(-1.0, rows) : std::max(1.0, rows)) * row_height_;
  const double page = vadjustment_->get_page_size();
  vadjustment_->set_value(std::clamp(vadjustment_->get_value() + step, 0.0, vadjustment_->get_upper() - page));
  // The caret goes to the edge row nearest the pointer. It is moved in lines_ directly, because
  // MoveTo would scroll once more to bring a partly shown row fully into view.
  lines_.MoveCaret(PositionAt(drag_x_, std::clamp(drag_y_, 0.0, height - 1)), true);
  OfferSelection();
  queue_draw();
  return true;
}

bool LineView::on_button_release_event(GdkEventButton* event) {
  if (event->button == 1) {
    dragging_ = false;
    drag_scroll_.disconnect();
  }
  return false;
}

bool LineView::on_scroll_event(GdkEventScroll* event) {
  double dy = 0;
  if (event->direction == GDK_SCROLL_UP) dy = -1;
  else if (event->direction == GDK_SCROLL_DOWN) dy = 1;
  else if (event->direction == GDK_SCROLL_SMOOTH) dy = event->delta_y;
  // A purely sideways scroll is not handled here and goes on to the widgets around the view.
  if (dy == 0) return false;
  const double page = vadjustment_->get_page_size();
  // A page of 1000 pixels moves 100 for each notch; smooth scrolling multiplies the step by its
  // fractional delta.
  const double step = std::pow(page, 2.0 / 3.0);  // as the toolkit's scrolled windows step
  vadjustment_->set_value(std::clamp(vadjustment_->get_value() + dy * step, 0.0, vadjustment_->get_upper() - page));
  return true;
}

// ---- The keyboard ----

bool LineView::on_focus_in_event(GdkEventFocus* event) {
  gtk_im_context_focus_in(im_);
  queue_draw();
  return Gtk::DrawingArea::on_focus_in_event(event);
}

bool LineView::on_focus_out_event(GdkEventFocus* event) {
  gtk_im_context_focus_out(im_);
  queue_draw();
  return Gtk::DrawingArea::on_focus_out_event(event);
}

bool LineView::on_key_release_event(GdkEventKey* event) {
  // The input method sees releases as well as presses, as some follow both.
  return gtk_im_context_filter_keypress(im_, event) || Gtk::DrawingArea::on_key_release_event(event);
}

bool LineView::on_key_press_event(GdkEventKey* event) {
  // Drops Caps Lock and Num Lock from the state, which would otherwise make Key refuse every key
  // while one of them is on.
  const auto mods = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  if (Key(event->keyval, mods)) return true;
  // Keys with Ctrl or Alt that Key has not taken skip the input method, so they can still serve as
  // shortcuts elsewhere.
  if (!(mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) && gtk_im_context_filter_keypress(im_, event)) return true;
  return Gtk::DrawingArea::on_key_press_event(event);
}

// Returns true when the key was used. A false sends it on to the input method or the base class,
// which is how ordinary letters get typed.
bool LineView::Key(guint keyval, GdkModifierType mods) {
  EnsureWrapped();
  const bool shift = mods & GDK_SHIFT_MASK, ctrl = mods & GDK_CONTROL_MASK;
  if (mods & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK)) return false;
  const std::size_t caret = lines_.Caret();
  const bool selection = lines_.SelectionStart() != lines_.SelectionEnd();
  const auto vertical = [&](long rows) {
    // The column is taken at the first vertical move and kept through the following ones: going
    // down from x 200 across a short row, the caret returns to 200 on the next long one. Rows are
    // signed here, as one up from row 0 is -1.
    if (goal_x_ < 0) goal_x_ = XOf(caret);
    const long row = static_cast<long>(lines_.RowOf(caret)) + rows;
    const long last = static_cast<long>(lines_.RowCount()) - 1;
    std::size_t at;
    if (row < 0) at = 0;
    else if (row > last) at = lines_.Bytes();
    else at = PositionInRow(static_cast<std::size_t>(row), goal_x_);
    MoveTo(at, shift, true);
  };
  // One row fewer than fit, so that a row of the old page stays in sight: a page of 410 with rows
  // of 20 moves 19. A tiny view still moves one.
  const long page_rows = std::max(1L, static_cast<long>(vadjustment_->get_page_size() / row_height_) - 1);
  switch (keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left:
      if (selection && !shift) MoveTo(lines_.SelectionStart(), false);
      else MoveTo(ctrl ? lines_.WordStart(caret) : lines_.PreviousChar(caret), shift);
      return true;
    case GDK_KEY_Right: case GDK_KEY_KP_Right:
      if (selection && !shift) MoveTo(lines_.SelectionEnd(), false);
      else MoveTo(ctrl ? lines_.WordEnd(caret) : lines_.NextChar(caret), shift);
      return true;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: vertical(-1); return true;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: vertical(1); return true;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: {
      // Read before the caret moves, since MoveTo scrolls by itself. The view then moves by as
      // many rows as the caret, which keeps its height on the screen except near the ends of the
      // text.
      const double value = vadjustment_->get_value();
      vertical(-page_rows);
      vadjustment_->set_value(std::max(0.0, value - page_rows * row_height_));
      ScrollToCaret();
      return true;
    }
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: {
      const double value = vadjustment_->get_value();
      vertical(page_rows);
      vadjustment_->set_value(std::min(vadjustment_->get_upper() - vadjustment_->get_page_size(),
                                       value + page_rows * row_height_));
      ScrollToCaret();
      return true;
    }
    case GDK_KEY_Home: case GDK_KEY_KP_Home:
      MoveTo(ctrl ? 0 : lines_.RowAt(lines_.RowOf(caret)).from, shift);
      return true;
    case GDK_KEY_End: case GDK_KEY_KP_End: {
      if (ctrl) {
        MoveTo(lines_.Bytes(), shift);
      } else {
        const TextLines::Row row = lines_.RowAt(lines_.RowOf(caret));
        // The end of a row cut inside its line is also the start of the next row, where the caret
        // would be drawn. For a row from 0 to 80 in a longer line of one-byte characters, End goes
        // to 79, as PositionInRow does for a click.
        const bool cut = row.to < lines_.LineEnd(row.line) && row.to > row.from;
        MoveTo(cut ? lines_.PreviousChar(row.to) : row.to, shift);
      }
      return true;
    }
    case GDK_KEY_a: case GDK_KEY_A:
      if (!ctrl || shift) return false;
      Select(0, lines_.Bytes());
      return true;
    // The clipboard keys only emit signals; whoever is connected does the work. Both cases are
    // listed because Shift or Caps Lock changes the key value.
    case GDK_KEY_x: case GDK_KEY_X: if (!ctrl) return false; CutClipboard.emit(); return true;
    case GDK_KEY_c: case GDK_KEY_C: if (!ctrl) return false; CopyClipboard.emit(); return true;
    case GDK_KEY_v: case GDK_KEY_V: if (!ctrl) return false; PasteClipboard.emit(); return true;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert:
      if (ctrl && !shift) CopyClipboard.emit();
      else if (shift && !ctrl) PasteClipboard.emit();
      else return false;
      return true;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete:
      if (shift && !ctrl) {
        CutClipboard.emit();
        return true;
      }
      // With nothing selected, the character or word to delete is selected first and then replaced
      // by nothing. Going through lines_ and not Select keeps this passing selection from being
      // offered as the primary one.
      if (!selection) lines_.Select(caret, ctrl ? lines_.WordEnd(caret) : lines_.NextChar(caret));
      ReplaceSelection("");
      return true;
    case GDK_KEY_BackSpace:
      if (!selection) lines_.Select(ctrl ? lines_.WordStart(caret) : lines_.PreviousChar(caret), caret);
      ReplaceSelection("");
      return true;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter:
      if (ctrl) return false;
      ReplaceSelection("\n");
      return true;
    case GDK_KEY_Tab:
      // With Shift or Ctrl, Tab is left to the toolkit, which can move the focus out of the view.
      if (ctrl || shift) return false;
      ReplaceSelection("\t");
      return true;
    default:
      return false;
  }
}

}  // namespace tarnwick
