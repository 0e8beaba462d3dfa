#include "search/frm_search.h"

#include "app/app.h"
#include "browser/frm_browser.h"
#include "platform/centring.h"
#include "platform/twips.h"
#include "search/search_services.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/entry.h>
#include <pangomm/attrlist.h>

namespace tarnwick {
namespace {

void Place(Gtk::Fixed& fixed, Gtk::Widget& w, int left, int top, int width, int height) {
  w.set_size_request(TwipsToPixels(width), TwipsToPixels(height));
  fixed.put(w, TwipsToPixels(left), TwipsToPixels(top));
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

frmSearch::frmSearch(App& app)
    : Form(app),
      Frame1("Search"),
      Label1("Enter Search", Gtk::ALIGN_START, Gtk::ALIGN_START),
      Label2("Search Engines", Gtk::ALIGN_START, Gtk::ALIGN_START),
      cmdSearch("Search"),
      cmdNewSearch("New Search") {
  set_title("Search");
  set_icon_name("web-browser");
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);  // a close box, no minimise or maximise
  set_skip_taskbar_hint(true);

  // The frame spans the client area; the labels and buttons sit in it and
  // the text box and combo box lie over it, all placed from its corner.
  Place(layout, Frame1, 0, 0, 5535, 2055);
  Place(layout, Label1, 360, 240, 2055, 255);
  Place(layout, Text1, 360, 600, 3135, 285);
  Place(layout, Label2, 360, 1080, 2175, 255);
  Place(layout, Combo1, 360, 1440, 3135, 315);
  Place(layout, cmdSearch, 3960, 480, 1215, 495);
  Place(layout, cmdNewSearch, 3960, 1200, 1215, 495);
  MakeBold(Label1);
  MakeBold(Label2);
  Label1.set_mnemonic_widget(Text1);
  Label2.set_mnemonic_widget(*Combo1.get_entry());
  Text1.get_accessible()->set_name("Enter Search");
  Combo1.get_entry()->get_accessible()->set_name("Search Engines");
  // Combo1's drop-down arrow is part of Combo1, not a tab stop of its own
  // (the list still opens with the mouse or Alt+Down).
  gtk_container_forall(GTK_CONTAINER(Combo1.gobj()), [](GtkWidget* part, gpointer) {
    if (GTK_IS_CONTAINER(part))
      gtk_container_forall(GTK_CONTAINER(part), [](GtkWidget* inner, gpointer) {
        if (GTK_IS_TOGGLE_BUTTON(inner)) gtk_widget_set_can_focus(inner, FALSE);
      }, nullptr);
  }, nullptr);
  // Combo1 comes first, so the focus starts there when the window shows.
  layout.set_focus_chain({&Combo1, &Text1, &cmdSearch, &cmdNewSearch});
  add(layout);
  layout.show_all();

  cmdSearch.signal_clicked().connect([this] { cmdSearch_Click(); });
  cmdNewSearch.signal_clicked().connect([this] { cmdNewSearch_Click(); });
}

void frmSearch::Load() {
  Combo1_SetText(kPrompt);
  for (const SearchService& service : SearchServices()) Combo1.append(std::string(service.name));
}

void frmSearch::Show() {
  if (!centred_) {
    // The screen is the primary monitor (the first, when none is marked).
    auto display = get_display();
    auto monitor = display->get_primary_monitor();
    if (!monitor) monitor = display->get_monitor(0);
    Gdk::Rectangle screen(0, 0, 0, 0);
    if (monitor) monitor->get_geometry(screen);
    move(screen.get_x() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_width()), kWidth)),
         screen.get_y() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_height()), kHeight)));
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

int frmSearch::Combo1_ListCount() const {
  return static_cast<int>(Combo1.get_model()->children().size());
}

void frmSearch::cmdNewSearch_Click() {
  Text1.set_text("");
  Combo1_SetText(kPrompt);
}

void frmSearch::cmdSearch_Click() {
  // The missing engine is only pointed out; the command still goes on.
  if (Combo1_Text() == kPrompt)
    app.boxes.Show("Please select a search engine to search", MsgIcon::Information, MsgButtons::OK,
                   "Select Engine");
  if (Text1.get_text().empty()) {
    app.boxes.Show("Please enter at least 1 word to search for", MsgIcon::Information, MsgButtons::OK,
                   "Enter Word");
  } else if (auto address = BuildSearchAddress(Combo1_Text(), Text1.get_text().raw())) {
    app.windows.get<frmBrowser>().brwWebBrowser->Navigate(*address);
  }
  hide();
}

}  // namespace tarnwick
