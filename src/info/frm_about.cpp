#include "info/frm_about.h"

#include "app/app.h"
#include "info/contacts.h"
#include "info/info_pictures.h"
#include "platform/program_icon.h"
#include "platform/twips.h"

namespace tarnwick {
namespace {

constexpr int kClientWidth = 6435, kClientHeight = 3750;

}  // namespace

frmAbout::frmAbout(App& app) : Form(app) {
  set_title("About Tarnwick");
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_resizable(false);
  set_skip_taskbar_hint(true);
  UseProgramIcon(*this);
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);

  const auto tile = info::Picture("tile.png");
  struct Placed { Gtk::Widget* control; int left, top; Glib::RefPtr<Gdk::Pixbuf> picture; int width, height; };
  // From the top of the stacking order down: the earlier lies in front.
  const Placed controls[] = {
      {&Image10, 3840, 2760, {}, 2535, 255},
      {&Image9, 720, 3000, {}, 2535, 255},
      {&Image3, 480, 0, info::Picture("logo.png"), 0, 0},
      {&Image8[2], 0, 1080, tile, 0, 0},
      {&Image8[1], 0, 0, tile, 0, 0},
      {&Image8[0], 5520, 0, tile, 0, 0},
      {&Image7[0], -120, 3480, tile, 0, 0},
      {&Image6, 1560, 3600, tile, 0, 0},
      {&Image5, 0, 3840, tile, 0, 0},
      {&Image4, 0, 3480, tile, 0, 0},
      {&Image2, 3240, 2520, info::Picture("contact1.png"), 0, 0},
      {&Image1, 0, 2520, info::Picture("contact2.png"), 0, 0},
      {&Image8[3], 5520, 1080, tile, 0, 0},
      {&Image8[4], 5520, 2400, tile, 0, 0},
      {&Image8[5], 2160, 2160, tile, 0, 0},
      {&Image7[1], 3120, 2880, tile, 0, 0},
      {&Image7[2], 4440, 2880, tile, 0, 0},
  };
  // A layout draws its children in the order they were put, the last in
  // front; the hot spots have input windows of their own, above the rest.
  for (auto it = std::rbegin(controls); it != std::rend(controls); ++it) {
    int width = TwipsToPixels(it->width), height = TwipsToPixels(it->height);
    if (it->picture) {
      auto* image = static_cast<Gtk::Image*>(it->control);
      image->set(it->picture);
      width = it->picture->get_width();  // each image control takes its picture's size
      height = it->picture->get_height();
    }
    it->control->set_size_request(width, height);
    surface.put(*it->control, TwipsToPixels(it->left), TwipsToPixels(it->top));
  }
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
