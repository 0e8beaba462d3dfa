#include "info/frm_credits.h"

#include "app/app.h"
#include "info/credits_roll.h"
#include "info/info_pictures.h"
#include "platform/files/app_folder.h"
#include "platform/files/safe_file.h"
#include "platform/toolkit/accessible.h"
#include "platform/toolkit/twips.h"

#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace tarnwick {
namespace {

// Client area and control positions, in twips.
constexpr int kClientWidth = 5160, kClientHeight = 3720;
constexpr int kLabelTop = 3480;
constexpr int kTextLeft = 1920, kTextWidth = 3255;
constexpr int kPicWidth = 5175;
// Pixels at the right of its width that a GtkTextView keeps free for the
// cursor and never wraps into.
constexpr int kCursorSpace = 1;

const char* const kCss =
    ".credits { background-color: #000000; color: #FFFFFF; font-family: Tahoma, Sans; font-size: 8.25pt; }"
    ".credits text { background-color: #000000; color: #FFFFFF; }"
    ".credits-button { font-family: \"MS Sans Serif\", Sans; font-size: 8.25pt; }";

}  // namespace

frmCredits::frmCredits(App& program) : Form(program), label_colour_(Gtk::CssProvider::create()) {
  set_title("Tarnwick Credits");
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);  // the small title bar of a tool window
  set_deletable(false);
  set_resizable(false);
  set_skip_taskbar_hint(true);
  // No control box: the title bar offers no close, menu, minimise or maximise.
  SetWindowFunctions(Gdk::FUNC_MOVE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE);

  auto css = Gtk::CssProvider::create();
  css->load_from_data(kCss);
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{this, &surface, &txtScroll, &picScroll, &picture_clip_,
                                                            &Label1Box, &Label1, &cmdOk, &cmdCredits}) {
    w->get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    w->get_style_context()->add_class(w == &cmdOk || w == &cmdCredits ? "credits-button" : "credits");
  }
  Label1.get_style_context()->add_provider(label_colour_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);

  // The text box: white on black, centred lines wrapping at its width,
  // read-only, with the arrow pointer (set once it has its windows).
  txtScroll.set_editable(false);
  txtScroll.set_cursor_visible(false);
  txtScroll.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  txtScroll.set_justification(Gtk::JUSTIFY_CENTER);
  txtScroll.set_left_margin(0);
  txtScroll.set_right_margin(0);
  txtScroll.set_pixels_above_lines(0);
  txtScroll.set_pixels_below_lines(0);
  txtScroll.set_pixels_inside_wrap(0);
  // GtkTextView puts its text cursor back whenever its state changes
  // (sensitive, backdrop); put the arrow back after it.
  txtScroll.signal_realize().connect([this] { ArrowOverText(); }, true);
  txtScroll.signal_state_flags_changed().connect([this](Gtk::StateFlags) { ArrowOverText(); }, true);

  // The picture box keeps its own size whatever the picture's: the 261
  // pixels of the picture reach past its 3855 twips and are cut off there,
  // so the box covers only the top of "CLOSE". The picture shown is cut
  // too, as the toolkit draws an image past the foot of the window it is in.
  const Glib::RefPtr<Gdk::Pixbuf> whole = info::Picture("credits.png");
  picture.set(Gdk::Pixbuf::create_subpixbuf(
      whole, 0, 0, whole->get_width(),
      std::min(whole->get_height(), TwipsToPixels(credits::kPicScrollHeight))));
  picture_clip_.put(picture, 0, 0);
  picture_clip_.set_size_request(TwipsToPixels(kPicWidth), TwipsToPixels(credits::kPicScrollHeight));
  picScroll.add(picture_clip_);

  Label1.set_justify(Gtk::JUSTIFY_CENTER);
  Label1.set_xalign(0.5f);
  Label1.set_yalign(0.0f);
  Label1Box.add(Label1);
  // "CLOSE" is a button to the keyboard and to a screen reader: Tab reaches
  // it and Enter or the space bar closes the window as a click does. Esc
  // still does nothing. The buttons below the client area are never seen,
  // so they never take the focus, nor does the rolling text.
  ActAsButton(Label1Box, "CLOSE", [this] { Label1_Click(); });
  for (Gtk::Widget* hidden : std::initializer_list<Gtk::Widget*>{&cmdOk, &cmdCredits, &txtScroll})
    hidden->set_can_focus(false);
  txtScroll.get_accessible()->set_name("Credits");
  picture.get_accessible()->set_name("Tarnwick, a small web browser");

  // Stacking from the bottom: the label on the window's own surface, the
  // picture box over it, the text box in front. The buttons lie below the
  // client area.
  PlaceInTwips(surface, Label1Box, {0, kLabelTop, 2055, 255});
  PlaceInTwips(surface, picScroll,
               {0, static_cast<int>(credits::kPicScrollTop), kPicWidth, static_cast<int>(credits::kPicScrollHeight)});
  PlaceInTwips(surface, cmdOk, {3000, 4200, 375, 375});
  PlaceInTwips(surface, cmdCredits, {3720, 4200, 375, 375});
  PlaceInTwips(surface, txtScroll, {kTextLeft, 0, kTextWidth, static_cast<int>(txtScrollHeight)});
  add(surface);
  surface.show_all();
  // Never seen (below the client area), so never shown: a screen reader
  // does not meet them.
  cmdOk.hide();
  cmdCredits.hide();
  // With the desktop's text larger than designed, "CLOSE" takes the height it
  // needs and the window grows below to show it whole (measured once the
  // label is in the window and shown, in the screen's font resolution).
  int label_minimum = 0, label_natural = 0;
  Label1.get_preferred_height(label_minimum, label_natural);
  const int label_height = std::max(255, static_cast<int>(PixelsToTwips(label_natural)));
  client_height_ = std::max(kClientHeight, kLabelTop + label_height - 15);
  Label1Box.set_size_request(TwipsToPixels(2055), TwipsToPixels(label_height));
  surface.set_size(TwipsToPixels(kClientWidth), TwipsToPixels(client_height_));
  surface.set_size_request(TwipsToPixels(kClientWidth), TwipsToPixels(client_height_));

  // Mouse moves: the window's surface and the label change the label's
  // colour; moves over the picture box and the text box stop there.
  surface.add_events(Gdk::POINTER_MOTION_MASK);
  surface.signal_motion_notify_event().connect([this](GdkEventMotion*) { Form_MouseMove(); return true; });
  Label1Box.add_events(Gdk::POINTER_MOTION_MASK);
  Label1Box.signal_motion_notify_event().connect([this](GdkEventMotion*) { Label1_MouseMove(); return true; });
  Label1Box.signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button == 1) Label1_Click();
    return true;
  });
  picScroll.add_events(Gdk::POINTER_MOTION_MASK);
  picScroll.signal_motion_notify_event().connect([](GdkEventMotion*) { return true; });
  txtScroll.signal_motion_notify_event().connect([](GdkEventMotion*) { return true; }, true);

  txtScroll.signal_focus_in_event().connect([this](GdkEventFocus*) { txtScroll_GotFocus(); return false; }, true);
  tmrScroll.Tick.connect([this] { tmrScroll_Timer(); });
  // A window manager may leave a new tool window without the keys; asked
  // once it shows, it hands them over, so the keyboard reaches CLOSE.
  signal_map_event().connect([this](GdkEventAny*) {
    if (auto window = get_window()) window->focus(GDK_CURRENT_TIME);
    return false;
  }, true);
}

frmCredits::~frmCredits() { tmrScroll.Enabled = false; }

bool frmCredits::on_delete_event(GdkEventAny*) {
  return true;  // no close box: "CLOSE" is the only way out
}

void frmCredits::Load() {
  const Origin origin = CentreOnScreen(kClientWidth, client_height_);
  Left = origin.Left;
  Top = origin.Top;

  // From here a failing step writes the fixed message into the text box and
  // the load goes on with the next step.
  const auto step = [this](auto&& body) {
    try {
      body();
    } catch (...) {
      txtScroll.get_buffer()->set_text(credits::kFileMissingText);
    }
  };
  const std::string path = ProgramFilePath(credits::kCreditsFile);
  std::optional<std::string> bytes;
  int32_t line_count = 0, line_height = 0;

  step([&] {
    bytes = ReadFileBytes(path);
    if (!bytes) throw std::runtime_error("cannot read the credits");
  });
  step([&] {
    if (!bytes) throw std::runtime_error("the credits were not read");
    txtScroll.get_buffer()->set_text(credits::CreditsText(*bytes));
  });
  step([&] { line_count = TextLineCount(); });
  step([&] { line_height = TextHeight("TEST"); });
  step([&] {
    const auto height = credits::TextBoxHeight(line_height, line_count);
    if (!height) throw std::overflow_error("text box height");
    txtScrollHeight = static_cast<float>(*height);
    PlaceText();
  });
  step([&] {
    surface.move(picScroll, 0, TwipsToPixels(credits::kPicScrollTop));
  });
  step([&] { picScroll.show(); });
  step([&] { tmrScroll.Enabled = true; });
  step([&] { cmdCredits.set_label("Hide Credits"); });
}

int32_t frmCredits::TextLineCount() {
  // The text box lays each paragraph out with Pango in its own font and wrap
  // mode, at its width less the one pixel a GtkTextView keeps for the
  // cursor; the same layouts give the same lines. One layout per paragraph,
  // as the box does, keeps a long text linear.
  const Glib::ustring text = txtScroll.get_buffer()->get_text();
  auto layout = txtScroll.create_pango_layout("");
  layout->set_width((TwipsToPixels(kTextWidth) - kCursorSpace) * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  int32_t count = 0;
  const char* paragraph = text.data();
  int left = static_cast<int>(text.bytes());
  for (;;) {
    int delimiter = 0, next = 0;
    pango_find_paragraph_boundary(paragraph, left, &delimiter, &next);
    layout->set_text(Glib::ustring(paragraph, paragraph + delimiter));
    count += layout->get_line_count();
    if (next >= left) {
      if (next > delimiter) ++count;  // a text that ends in a line break has an empty last line
      return count;
    }
    paragraph += next;
    left -= next;
  }
}

int32_t frmCredits::TextHeight(const char* text) {
  int width = 0, height = 0;
  create_pango_layout(text)->get_pixel_size(width, height);
  return credits::LineHeightTwips(height);
}

void frmCredits::PlaceText() {
  txtScroll.set_size_request(TwipsToPixels(kTextWidth), TwipsToPixels(txtScrollHeight));
  surface.move(txtScroll, TwipsToPixels(kTextLeft), TwipsToPixels(txtScrollTop));
}

void frmCredits::ArrowOverText() {
  if (auto text = txtScroll.get_window(Gtk::TEXT_WINDOW_TEXT)) {
    if (!arrow_) arrow_ = Gdk::Cursor::create(get_display(), Gdk::LEFT_PTR);
    text->set_cursor(arrow_);
  }
}

void frmCredits::tmrScroll_Timer() {
  txtScrollTop = credits::NextScrollTop(txtScrollTop, txtScrollHeight);
  surface.move(txtScroll, TwipsToPixels(kTextLeft), TwipsToPixels(txtScrollTop));
}

void frmCredits::SetLabel1ForeColor(Rgb colour) {
  if (colour == Label1ForeColor) return;
  Label1ForeColor = colour;
  label_colour_->load_from_data(Glib::ustring::compose("label { color: rgb(%1,%2,%3); }", colour.r, colour.g, colour.b));
}

void frmCredits::Form_MouseMove() { SetLabel1ForeColor({255, 255, 255}); }
void frmCredits::Label1_MouseMove() { SetLabel1ForeColor({255, 255, 192}); }

void frmCredits::Label1_Click() {
  tmrScroll.Enabled = false;
  app.windows.unload(*this);
}

// The focus goes on to "CLOSE", the one control the keyboard can use: the
// hidden button the focus once went to is never seen.
void frmCredits::txtScroll_GotFocus() { Label1Box.grab_focus(); }

}  // namespace tarnwick
