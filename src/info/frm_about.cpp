#include "info/frm_about.h"

#include "app/app.h"
#include "info/contacts.h"
#include "info/info_pictures.h"
#include "platform/toolkit/accessible.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"

namespace tarnwick {
namespace {

// Wide and high enough for the first contact card whole (3240 + 3255 across,
// 2520 + 1290 down).
constexpr int kClientWidth = 6495, kClientHeight = 3810;

}  // namespace

frmAbout::frmAbout(App& program) : Form(program) {
  set_title("About Tarnwick");
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_resizable(false);
  set_skip_taskbar_hint(true);
  UseProgramIcon(*this);
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  CloseOnEscape();

  const auto tile = info::Picture("tile.png");
  // An image control takes its picture's size; the hot spots have their own.
  struct Placed { Gtk::Widget* control; TwipsRect place; Glib::RefPtr<Gdk::Pixbuf> picture; };
  // The tiles only decorate: they lie on a backdrop behind the rest, which a
  // screen reader passes over. Among themselves the earlier lies in front.
  const Placed tiles[] = {
      {&Image8[2], {0, 1080, 0, 0}, tile},    {&Image8[1], {0, 0, 0, 0}, tile},
      {&Image8[0], {5520, 0, 0, 0}, tile},    {&Image7[0], {-120, 3480, 0, 0}, tile},
      {&Image6, {1560, 3600, 0, 0}, tile},    {&Image5, {0, 3840, 0, 0}, tile},
      {&Image4, {0, 3480, 0, 0}, tile},       {&Image8[3], {5520, 1080, 0, 0}, tile},
      {&Image8[4], {5520, 2400, 0, 0}, tile}, {&Image8[5], {2160, 2160, 0, 0}, tile},
      {&Image7[1], {3120, 2880, 0, 0}, tile}, {&Image7[2], {4440, 2880, 0, 0}, tile},
  };
  // In front of the backdrop, from the top down: the hot spots, the logo and
  // the two contact cards, each card whole (a tile over a card's edge cut
  // its lines off).
  const Placed controls[] = {
      {&Image10, {3840, 2760, 2535, 255}, {}},
      {&Image9, {720, 3000, 2535, 255}, {}},
      {&Image3, {480, 0, 0, 0}, info::Picture("logo.png")},
      {&Image2, {3240, 2520, 0, 0}, info::Picture("contact1.png")},
      {&Image1, {0, 2520, 0, 0}, info::Picture("contact2.png")},
  };
  // A layout draws its children in the order they were put, the last in
  // front; the hot spots have input windows of their own, above the rest.
  const auto place = [](auto& into, const Placed& placed) {
    TwipsRect at = placed.place;
    if (placed.picture) {
      static_cast<Gtk::Image*>(placed.control)->set(placed.picture);
      at.Width = static_cast<int>(PixelsToTwips(placed.picture->get_width()));
      at.Height = static_cast<int>(PixelsToTwips(placed.picture->get_height()));
    }
    PlaceInTwips(into, *placed.control, at);
  };
  for (auto it = std::rbegin(tiles); it != std::rend(tiles); ++it) place(backdrop, *it);
  surface.put(backdrop, 0, 0);
  for (auto it = std::rbegin(controls); it != std::rend(controls); ++it) place(surface, *it);
  // The pictures that carry words are named by them.
  Image3.get_accessible()->set_name("Tarnwick Web Browser, Version 1.0");
  Image2.get_accessible()->set_name(std::string("Author of Tarnwick: ") + contacts::kFirstContactAddress +
                                    ". Ideas, praise and bug reports are always welcome.");
  Image1.get_accessible()->set_name(std::string("Help with Tarnwick: ") + contacts::kSecondContactAddress +
                                    ". Questions about using it.");
  for (Gtk::EventBox* spot : {&Image10, &Image9}) {
    spot->set_visible_window(false);
    spot->set_above_child(true);
    spot->signal_realize().connect([this, spot] {
      if (auto window = HotSpotWindow(*spot)) window->set_cursor(Gdk::Cursor::create(get_display(), Gdk::QUESTION_ARROW));
    }, true);
  }
  Image10.signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button == 1) Image10_Click();
    return true;
  });
  Image9.signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button == 1) Image9_Click();
    return true;
  });
  // The keyboard reaches the hot spots too, as links: Tab moves between them,
  // Enter or the space bar opens the link, and a focus ring shows which one
  // has the keys.
  ActAsLink(Image10, std::string("Send mail to ") + contacts::kFirstContactAddress, [this] { Image10_Click(); });
  ActAsLink(Image9, std::string("Send mail to ") + contacts::kSecondContactAddress, [this] { Image9_Click(); });

  surface.set_size(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  surface.set_size_request(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  add(surface);
  surface.show_all();
  CentreOnScreen(kClientWidth, kClientHeight);
}

Glib::RefPtr<Gdk::Window> frmAbout::HotSpotWindow(Gtk::EventBox& spot) {
  const auto parent = spot.get_window();
  if (!parent) return {};
  for (GList* child = gdk_window_peek_children(parent->gobj()); child; child = child->next) {
    auto* window = static_cast<GdkWindow*>(child->data);
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (owner == spot.gobj()) return Glib::wrap(window, true);
  }
  return {};
}

std::string frmAbout::MailLink(const std::string& address) { return "mailto:" + address + "?subject=Tarnwick"; }

void frmAbout::OpenMail(const std::string& address) {
  if (WebControl* page = app.page()) page->Navigate(MailLink(address));
}

void frmAbout::Image10_Click() { OpenMail(contacts::kFirstContactAddress); }

void frmAbout::Image9_Click() { OpenMail(contacts::kSecondContactAddress); }

}  // namespace tarnwick
