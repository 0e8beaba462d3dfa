#pragma once
#include "platform/files/text_lines.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>
#include <pangomm/layout.h>

#include <sigc++/sigc++.h>

#include <string>
#include <string_view>

namespace tarnwick {

// An editable plain text of any size, drawn in rows of one height: a line
// too wide for the view is shown in several rows, cut after a space where
// one fits. Only the rows in view are laid out, so a text of tens of
// megabytes, or one line of a megabyte, costs no more to show or scroll
// through than a short one, and nothing runs once it is drawn. The rows are
// counted from the characters' widths, so the scroll bar (the vertical
// adjustment) always spans the whole text.
//
// The mouse places the caret and selects (a double click a word, a triple
// click a line, Shift+click and dragging extend); the keys move and select
// as in a text field (arrows, Home, End, Page Up and Down, with Ctrl by words
// and to the ends of the text, with Shift extending; Ctrl+A selects all),
// and typing, Enter, Tab, Backspace and Delete edit. The clipboard keys
// (Ctrl+X, Ctrl+C, Ctrl+V, Shift+Delete, Ctrl+Insert, Shift+Insert) only
// raise their signals: the window that holds the view does the copying.
class LineView : public Gtk::DrawingArea {
 public:
  LineView();
  ~LineView() override;

  const TextLines& lines() const { return lines_; }
  const std::string& Text() const { return lines_.Text(); }
  // Replacing the whole text: caret at the start, in view at the top.
  void SetText(std::string text);
  void TakeText(TextLines&& lines);
  // Replaces the selection (the caret, when nothing is selected) by `text`
  // and brings the caret into view.
  void ReplaceSelection(std::string_view text);
  // Selects the bytes from `anchor` to `caret` (either way round).
  void Select(std::size_t anchor, std::size_t caret);
  // Scrolls so that the caret's row is in view: where it already is when
  // `align` is below 0, else at that fraction of the height from the top.
  void ScrollToCaret(double align = -1);

  Glib::RefPtr<Gtk::Adjustment> vadjustment() const { return vadjustment_; }
  int RowHeight() const { return row_height_; }
  // The first and the last row in view, and their text (what the
  // accessibility tree reads as the control's text).
  std::pair<std::size_t, std::size_t> RowsInView() const;
  std::string TextInView() const;

  // The text changed: an edit, or a whole new text.
  sigc::signal<void()> Changed;
  sigc::signal<void()> CutClipboard, CopyClipboard, PasteClipboard;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  void on_style_updated() override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_key_release_event(GdkEventKey* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  static constexpr int kMargin = 2;  // pixels left and right of the text

  void Measure();
  // Cuts the rows again for the width now, once the width has changed
  // (however often it changed since); the row at the top stays there.
  void EnsureWrapped() const;
  int WrapWidth() const;
  void UpdateAdjustment();
  Glib::RefPtr<Pango::Layout> RowLayout(const TextLines::Row& row, bool with_selection) const;
  // The text position under a point of the view.
  std::size_t PositionAt(double x, double y) const;
  // The caret's x in the view, and the position at an x in a row.
  int XOf(std::size_t at) const;
  std::size_t PositionInRow(std::size_t row, int x) const;
  void MoveTo(std::size_t at, bool extend, bool keep_goal = false);
  void Edited();
  // Tells assistive technologies where the caret is now.
  void CaretMoved();
  // The selection is the desktop's primary selection while it holds text
  // (the text is handed over only when another program asks for it).
  void OfferSelection();
  // While the pointer is dragged above or below the view, the view scrolls
  // and the selection follows.
  bool DragScroll();
  bool Key(guint keyval, GdkModifierType mods);

  TextLines lines_;
  CharWidths widths_;
  int row_height_ = 1;
  int width_ = 0;     // the allocated width the rows are to be cut for
  mutable bool wrap_pending_ = false;
  int goal_x_ = -1;   // the x Up and Down keep to
  bool dragging_ = false;
  double drag_x_ = 0, drag_y_ = 0;  // the pointer while dragging
  sigc::connection drag_scroll_;
  sigc::connection scrolled_;  // to the vertical adjustment
  bool offering_ = false;  // the primary selection is ours
  Glib::RefPtr<Gtk::Adjustment> vadjustment_;
  GtkIMContext* im_;  // typing, through the desktop's input method
  Glib::RefPtr<Pango::Layout> measure_;
  PangoTabArray* tabs_ = nullptr;
};

}  // namespace tarnwick
