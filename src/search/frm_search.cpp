#include "search/frm_search.h"

#include "app/app.h"
#include "platform/toolkit/accessible.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"
#include "search/search_services.h"

#include <gtkmm/entry.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

// A control and its designed place on the window.
struct Slot {
  Gtk::Widget* control;
  TwipsRect place;
};

// The least size the toolkit's theme and font allow a control, in pixels.
Gtk::Requisition LeastSize(Gtk::Widget& control) {
  Gtk::Requisition minimum, natural;
  control.get_preferred_size(minimum, natural);
  return minimum;
}

// Moves a column of controls of `fixed` to their designed places. Where the
// toolkit's font or theme needs more room than the design gives, a control
// grows and the controls under it move down by as much, keeping the designed
// gaps. Returns the column's right and bottom edges, in pixels.
// `below_px` is where the column may start at the earliest (under a caption).
std::pair<int, int> PlaceColumn(Gtk::Fixed& fixed, const std::vector<Slot>& column, int shift_px,
                                int below_px = 0) {
  int bottom = below_px, design_bottom = 0, right = 0;
  for (const Slot& slot : column) {
    const Gtk::Requisition least = LeastSize(*slot.control);
    const TwipsRect& place = slot.place;
    const int width = std::max(TwipsToPixels(place.Width), least.width);
    const int height = std::max(TwipsToPixels(place.Height), least.height);
    const int left = TwipsToPixels(place.Left) + shift_px;
    const int top = std::max(TwipsToPixels(place.Top), bottom + TwipsToPixels(place.Top - design_bottom));
    slot.control->set_size_request(width, height);
    fixed.move(*slot.control, left, top);
    bottom = top + height;
    design_bottom = place.Top + place.Height;
    right = std::max(right, left + width);
  }
  return {right, bottom};
}

// MS Sans Serif 9.75 pt bold; the desktop's sans face stands in for the family.
void MakeBold(Gtk::Label& label) {
  Pango::AttrList attributes;
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  auto size = Pango::Attribute::create_attr_size(static_cast<int>(9.75 * PANGO_SCALE));
  attributes.insert(weight);
  attributes.insert(size);
  label.set_attributes(attributes);
}

}  // namespace

frmSearch::frmSearch(App& program)
    : Form(program),
      Frame1("Search"),
      Label1("Enter Search", Gtk::ALIGN_START, Gtk::ALIGN_START),
      Label2("Search Engines", Gtk::ALIGN_START, Gtk::ALIGN_START),
      cmdSearch("Search"),
      cmdNewSearch("New Search") {
  set_title("Search");
  UseProgramIcon(*this);
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  // A close box, no minimise or maximise.
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  set_skip_taskbar_hint(true);

  MakeBold(Label1);
  MakeBold(Label2);
  Label1.set_xalign(0.0f);
  Label2.set_xalign(0.0f);
  Frame1.get_label_widget()->set_margin_start(TwipsToPixels(90));
  Label1.set_mnemonic_widget(Text1);
  Label2.set_mnemonic_widget(*Combo1.get_entry());
  Text1.get_accessible()->set_name("Enter Search");
  Combo1.get_entry()->get_accessible()->set_name("Search Engines");
  Combo1.get_accessible()->set_name("Search Engines");
  // Combo1's drop-down arrow is part of Combo1, not a tab stop of its own
  // (the list still opens with the mouse or Alt+Down).
  KeepListButtonOutOfTabOrder(Combo1);
  // Combo1 comes first, so the focus starts there when the window shows.
  layout.set_focus_chain({&Combo1, &Text1, &cmdSearch, &cmdNewSearch});
  // The frame goes first, so the controls are drawn over it.
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{&Frame1, &Label1, &Text1, &Label2, &Combo1,
                                                                  &cmdSearch, &cmdNewSearch})
    layout.put(*control, 0, 0);
  add(layout);
  layout.show_all();
  Arrange();  // measures the controls, so once they are shown

  cmdSearch.signal_clicked().connect([this] { cmdSearch_Click(); });
  cmdNewSearch.signal_clicked().connect([this] { cmdNewSearch_Click(); });
}

void frmSearch::Arrange() {
  // The frame spans the client area; the labels and buttons sit in it and
  // the text box and combo box lie over it, all placed from its corner: the
  // words and the service on the left, the buttons on the right.
  // With the desktop's text larger than designed: the column starts below
  // the frame's caption (which at the design's size reaches a little into
  // it), and the combo box is wide enough for its longest text.
  int caption_height = 0, caption_natural = 0;
  Frame1.get_label_widget()->get_preferred_height(caption_height, caption_natural);
  constexpr int kCaptionReach = 3;  // pixels the caption may reach past the column's top
  const int below = std::max(0, caption_height - kCaptionReach - TwipsToPixels(240));
  int longest = 0;
  {
    auto measure = Combo1.get_entry()->create_pango_layout(kPrompt);
    int w = 0, h = 0;
    measure->get_pixel_size(w, h);
    longest = w;
    for (const SearchService& service : SearchServices()) {
      measure->set_text(std::string(service.name));
      measure->get_pixel_size(w, h);
      longest = std::max(longest, w);
    }
  }
  // Room beside the text for the entry's padding and the arrow button,
  // as the design gives at its own font.
  constexpr int kBesideText = 60;
  Combo1.set_size_request(std::max(TwipsToPixels(3135), longest + kBesideText), -1);
  const auto [left_right, left_bottom] = PlaceColumn(layout,
      {{&Label1, {360, 240, 2055, 255}},
       {&Text1, {360, 600, 3135, 285}},
       {&Label2, {360, 1080, 2175, 255}},
       {&Combo1, {360, 1440, 3135, 315}}}, 0, below);
  // The buttons keep their designed distance from the left column.
  const int shift = std::max(0, left_right + TwipsToPixels(3960 - (360 + 3135)) - TwipsToPixels(3960));
  // The two buttons are designed alike: they stay one width, the wider
  // caption's where it needs more than the design, with their right edges
  // in line.
  const int button_width = static_cast<int>(PixelsToTwips(
      std::max({TwipsToPixels(1215), LeastSize(cmdSearch).width, LeastSize(cmdNewSearch).width})));
  const auto [right, right_bottom] = PlaceColumn(layout,
      {{&cmdSearch, {3960, 480, button_width, 495}},
       {&cmdNewSearch, {3960, 1200, button_width, 495}}}, shift);
  // The frame keeps its designed margins around whatever grew.
  const int width = std::max(TwipsToPixels(5535), right + TwipsToPixels(5535 - (3960 + 1215)));
  const int height = std::max(TwipsToPixels(2055),
                              std::max(left_bottom, right_bottom) + TwipsToPixels(2055 - (1440 + 315)));
  Frame1.set_size_request(width, height);
}

Size frmSearch::ClientSize() const {
  int width = 0, height = 0;
  Frame1.get_size_request(width, height);
  return {static_cast<int>(PixelsToTwips(width)), static_cast<int>(PixelsToTwips(height))};
}

void frmSearch::Load() {
  Combo1_SetText(kPrompt);
  for (const SearchService& service : SearchServices()) Combo1.append(std::string(service.name));
}

void frmSearch::Show() {
  if (!centred_) {
    const Size client = ClientSize();
    CentreOnScreen(client.Width, client.Height);
    centred_ = true;
  } else if (has_hidden_place_ && !get_visible()) {
    move(hidden_x_, hidden_y_);
  }
  present();
}

void frmSearch::on_hide() {
  if (get_mapped()) {
    get_position(hidden_x_, hidden_y_);
    has_hidden_place_ = true;
  }
  Form::on_hide();
}

std::string frmSearch::Combo1_Text() const { return Combo1.get_entry()->get_text(); }

void frmSearch::Combo1_SetText(const std::string& text) { Combo1.get_entry()->set_text(text); }

void frmSearch::cmdNewSearch_Click() {
  Text1.set_text("");
  Combo1_SetText(kPrompt);
}

void frmSearch::cmdSearch_Click() {
  // The missing engine is only pointed out; the command still goes on.
  if (Combo1_Text() == kPrompt)
    app.boxes.Show(*this, "Please select a search engine to search", MsgIcon::Information, MsgButtons::OK,
                   "Select Engine");
  if (Text1.get_text().empty()) {
    app.boxes.Show(*this, "Please enter at least 1 word to search for", MsgIcon::Information, MsgButtons::OK,
                   "Enter Word");
  } else if (auto address = BuildSearchAddress(Combo1_Text(), Text1.get_text().raw())) {
    if (WebControl* page = app.page()) page->Navigate(*address);
  }
  hide();
}

}  // namespace tarnwick
