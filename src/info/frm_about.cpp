#include "info/frm_about.h"

#include "app/app.h"
#include "info/contacts.h"
#include "info/info_pictures.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"

namespace tarnwick {
namespace {

constexpr int kClientWidth = 6435, kClientHeight = 3750;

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
  // From the top of the stacking order down: the earlier lies in front.
  const Placed controls[] = {
      {&Image10, {3840, 2760, 2535, 255}, {}},
      {&Image9, {720, 3000, 2535, 255}, {}},
      {&Image3, {480, 0, 0, 0}, info::Picture("logo.png")},
      {&Image8[2], {0, 1080, 0, 0}, tile},
      {&Image8[1], {0, 0, 0, 0}, tile},
      {&Image8[0], {5520, 0, 0, 0}, tile},
      {&Image7[0], {-120, 3480, 0, 0}, tile},
      {&Image6, {1560, 3600, 0, 0}, tile},
      {&Image5, {0, 3840, 0, 0}, tile},
      {&Image4, {0, 3480, 0, 0}, tile},
      {&Image2, {3240, 2520, 0, 0}, info::Picture("contact1.png")},
      {&Image1, {0, 2520, 0, 0}, info::Picture("contact2.png")},
      {&Image8[3], {5520, 1080, 0, 0}, tile},
      {&Image8[4], {5520, 2400, 0, 0}, tile},
      {&Image8[5], {2160, 2160, 0, 0}, tile},
      {&Image7[1], {3120, 2880, 0, 0}, tile},
      {&Image7[2], {4440, 2880, 0, 0}, tile},
  };
  // A layout draws its children in the order they were put, the last in
  // front; the hot spots have input windows of their own, above the rest.
  for (auto it = std::rbegin(controls); it != std::rend(controls); ++it) {
    TwipsRect place = it->place;
    if (it->picture) {
      static_cast<Gtk::Image*>(it->control)->set(it->picture);
      place.Width = static_cast<int>(PixelsToTwips(it->picture->get_width()));
      place.Height = static_cast<int>(PixelsToTwips(it->picture->get_height()));
    }
    PlaceInTwips(surface, *it->control, place);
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
  // The keyboard reaches the hot spots too: Tab moves between them, Enter or
  // the space bar opens the link, and a focus ring shows which one has the
  // keys.
  const std::pair<Gtk::EventBox*, void (frmAbout::*)()> links[] = {{&Image10, &frmAbout::Image10_Click},
                                                                   {&Image9, &frmAbout::Image9_Click}};
  for (const auto& [spot, click] : links) {
    spot->set_can_focus(true);
    spot->signal_key_press_event().connect([this, click = click](GdkEventKey* e) {
      const guint mods = e->state & gtk_accelerator_get_default_mod_mask();
      const bool opens = e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter ||
                         e->keyval == GDK_KEY_ISO_Enter || e->keyval == GDK_KEY_space || e->keyval == GDK_KEY_KP_Space;
      if (!opens || mods != 0) return false;
      (this->*click)();
      return true;
    });
    spot->signal_draw().connect([spot = spot](const Cairo::RefPtr<Cairo::Context>& cr) {
      if (spot->has_focus())
        spot->get_style_context()->render_focus(cr, 0, 0, spot->get_allocated_width(), spot->get_allocated_height());
      return false;
    }, true);
  }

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
