#include "source/frm_source.h"

#include "app/app.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"
#include "source/source_text.h"

#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <cstring>

namespace tarnwick {
namespace {

// GDK numbers the buttons 1 left, 2 middle, 3 right; the handlers take
// 1 left, 2 right, 4 middle (0 for any other button).
int ButtonValue(guint gdk_button) {
  switch (gdk_button) {
    case 1: return 1;
    case 3: return 2;
    case 2: return 4;
    default: return 0;
  }
}

std::string WithoutFinalStop(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// ---- The text area ----

RichTextBox::RichTextBox() : scrollBar(view.vadjustment(), Gtk::ORIENTATION_VERTICAL) {
  set_shadow_type(Gtk::SHADOW_IN);
  // Tahoma 8.25 pt, or the nearest font the system has.
  auto css = Gtk::CssProvider::create();
  css->load_from_data("* { font-family: Tahoma, sans-serif; font-size: 8.25pt; }");
  view.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  view.set_hexpand(true);
  view.get_accessible()->set_name("Source");
  box_.pack_start(view, Gtk::PACK_EXPAND_WIDGET);
  box_.pack_start(scrollBar, Gtk::PACK_SHRINK);
  add(box_);
  view.Changed.connect([this] { Changed.emit(); });
}

void RichTextBox::SetText(const std::string& text) { view.SetText(text); }

void RichTextBox::BeginText() { pending_ = TextLines(); }

void RichTextBox::AppendText(std::string_view text) { pending_.Append(text); }

void RichTextBox::EndText() {
  view.TakeText(std::move(pending_));
  pending_ = TextLines();
}

void RichTextBox::SetSelText(const std::string& text) { view.ReplaceSelection(text); }

int RichTextBox::SelStart() const {
  return static_cast<int>(view.lines().CharOffset(view.lines().SelectionStart()));
}

int RichTextBox::SelLength() const {
  const TextLines& lines = view.lines();
  return static_cast<int>(lines.CharOffset(lines.SelectionEnd()) - lines.CharOffset(lines.SelectionStart()));
}

void RichTextBox::Select(int from, int to) {
  const TextLines& lines = view.lines();
  view.Select(lines.ByteOffset(static_cast<std::size_t>(std::max(0, from))),
              lines.ByteOffset(static_cast<std::size_t>(std::max(0, to))));
}

// ---- The window ----

frmSource::frmSource(App& program) : Form(program) {
  UseProgramIcon(*this);
  set_default_size(TwipsToPixels(kSourceWindowWidth), TwipsToPixels(kSourceWindowHeight));

  const SourceArea design = SourceTextArea(kSourceWindowWidth, kSourceWindowHeight);
  RichTextBox1.set_size_request(TwipsToPixels(design.Width), TwipsToPixels(design.Height));
  text_area_.add(RichTextBox1);
  // Across the text's foot: the window is small, so the text box takes what
  // the buttons leave.
  findBar.set_valign(Gtk::ALIGN_END);
  findBar.entry().set_width_chars(4);
  findBar.entry().set_hexpand(true);
  findBar.get_style_context()->add_class("background");  // not see-through over the text
  text_area_.add_overlay(findBar);
  client.put(text_area_, 0, 0);
  client.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  add(client);
  client.show_all();

  // The pop-up menu and its shortcuts, which work whenever the window has
  // the keyboard.
  add_accel_group(accels_);
  mnuFile.set_accel_group(accels_);
  const auto item = [this](Gtk::MenuItem& entry, void (frmSource::*handler)(), guint key) {
    mnuFile.append(entry);
    entry.signal_activate().connect(sigc::mem_fun(*this, handler));
    if (key) entry.add_accelerator("activate", accels_, key, Gdk::CONTROL_MASK, Gtk::ACCEL_VISIBLE);
  };
  item(mnuCut, &frmSource::mnuCut_Click, GDK_KEY_x);
  item(mnuCopy, &frmSource::mnuCopy_Click, GDK_KEY_c);
  item(mnuPaste, &frmSource::mnuPaste_Click, GDK_KEY_v);
  mnuFile.append(seperator);
  item(mnuClose, &frmSource::mnuClose_Click, 0);
  mnuFile.show_all();
  mnuFile.attach_to_widget(*this);

  // Find in the text: Ctrl+F, F3 and Shift+F3, as in the main window.
  signal_key_press_event().connect([this](GdkEventKey* e) {
    const auto mods = e->state & gtk_accelerator_get_default_mod_mask();
    if (mods == GDK_CONTROL_MASK && gdk_keyval_to_lower(e->keyval) == GDK_KEY_f) findBar.Open();
    else if (e->keyval == GDK_KEY_F3 && (mods == 0 || mods == GDK_SHIFT_MASK)) findBar.Again(mods != 0);
    else return false;
    return true;
  }, false);
  // Esc (once the find bar has left it alone) and Ctrl+W close the viewer
  // as its close box does, whichever of its controls has the keys.
  CloseOnEscape();
  CloseOnKey(GDK_KEY_w, GDK_CONTROL_MASK);
  findBar.Search.connect(sigc::mem_fun(*this, &frmSource::FindInText));
  findBar.Closed.connect([this] { RichTextBox1.view.grab_focus(); });
  // The scrolled area around the text is named as the text is.
  RichTextBox1.get_accessible()->set_name("Source");
  RichTextBox1.Changed.connect([this] { find_text_.reset(); });

  LineView& view = RichTextBox1.view;
  view.signal_button_press_event().connect(
      [this](GdkEventButton* e) {
        if (e->type != GDK_BUTTON_PRESS) return false;
        const int button = ButtonValue(e->button);
        RichTextBox1_MouseDown(button, reinterpret_cast<GdkEvent*>(e));
        // The middle button pastes nothing: the text changes only through
        // the menu, its keys and typing.
        return button == 2 || button == 4;
      },
      false);
  view.signal_popup_menu().connect([this] { PopupMenu(nullptr); return true; }, false);
  // The text area's own clipboard keys (Shift+Delete, Ctrl+Insert,
  // Shift+Insert) go through the same handlers as the menu.
  view.CutClipboard.connect(sigc::mem_fun(*this, &frmSource::mnuCut_Click));
  view.CopyClipboard.connect(sigc::mem_fun(*this, &frmSource::mnuCopy_Click));
  view.PasteClipboard.connect(sigc::mem_fun(*this, &frmSource::mnuPaste_Click));

  client.signal_button_release_event().connect([this](GdkEventButton* e) {
    // Releases the text area leaves unhandled bubble up to here; only those
    // over the uncovered strip itself count.
    if (e->window != client.get_bin_window()->gobj()) return false;
    Form_MouseUp(ButtonValue(e->button), reinterpret_cast<GdkEvent*>(e));
    return true;
  });
}

frmSource::~frmSource() {
  if (Downloading()) DownloadChanged.emit(false, address_);
}

void frmSource::Load() {
  // The design size is the whole window's, frame included.
  CentreOnScreen(kSourceWindowWidth, kSourceWindowHeight, SizeOf::Whole);
  StartDownload();
}

void frmSource::StartDownload() {
  const WebControl* page = app.page();
  address_ = page ? page->LocationURL() : std::string();
  set_title(address_);
  Inet1.timeout_seconds = app.transfer_timeout_seconds;
  Inet1.limit_seconds = app.transfer_limit_seconds;
  // The text is built as the document arrives, one piece at a time, and
  // shown whole when the download has ended.
  RichTextBox1.BeginText();
  Inet1.OpenURL(
      address_, [this](TransferResult result) { Inet1_Done(std::move(result)); },
      [this](std::string_view piece) {
        SourceTextInto(piece, piece_text_);
        RichTextBox1.AppendText(piece_text_);
      });
  DownloadChanged.emit(true, address_);
}

void frmSource::Show() {
  show_wanted_ = true;
  if (text_in_place_) {
    present();
    return;
  }
  // Still waiting for a page left since: the user asks for the one shown now.
  const WebControl* page = app.page();
  if (Downloading() && page && page->LocationURL() != address_) StartDownload();
}

void frmSource::StopDownload() {
  if (!Downloading()) return;
  Inet1.Cancel();
  DownloadChanged.emit(false, address_);
  app.windows.unload(*this);
}

void frmSource::Inet1_Done(TransferResult result) {
  DownloadChanged.emit(false, address_);
  if (result.ok && result.size > 0) {
    RichTextBox1.EndText();
    text_in_place_ = true;
    if (show_wanted_) present();
    return;
  }
  const std::string reason = result.ok ? "The document holds no bytes" : WithoutFinalStop(result.reason);
  const std::string text = "The source of \"" + address_ + "\" could not be downloaded.\n\n" + reason + ".";
  // Unload first, so that no half-made viewer is left while the box is up;
  // the window is destroyed later from the main loop, so `app` is read now.
  App& program = app;
  program.windows.unload(*this);
  program.boxes.Show(text, MsgIcon::Warning, MsgButtons::OK);
}

void frmSource::on_size_allocate(Gtk::Allocation& allocation) {
  // The text area's size is settled before the window lays out its
  // contents at the new size.
  client_width_ = allocation.get_width();
  client_height_ = allocation.get_height();
  Form_Resize();
  Form::on_size_allocate(allocation);
}

void frmSource::Form_Resize() {
  // The outer size: the client area plus the frame the window manager adds.
  int width = client_width_, height = client_height_;
  if (auto window = get_window()) {
    Gdk::Rectangle frame;
    window->get_frame_extents(frame);
    width += std::max(0, frame.get_width() - window->get_width());
    height += std::max(0, frame.get_height() - window->get_height());
  }
  const SourceArea area = SourceTextArea(static_cast<float>(PixelsToTwips(width)),
                                         static_cast<float>(PixelsToTwips(height)));
  RichTextBox1.set_size_request(TwipsToPixels(area.Width), TwipsToPixels(area.Height));
}

void frmSource::Form_MouseUp(int, const GdkEvent* trigger) { PopupMenu(trigger); }

void frmSource::RichTextBox1_MouseDown(int Button, const GdkEvent* trigger) {
  if (Button == 2) PopupMenu(trigger);
}

void frmSource::PopupMenu(const GdkEvent* trigger) {
  if (trigger) mnuFile.popup_at_pointer(trigger);
  else mnuFile.popup_at_widget(&RichTextBox1, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

void frmSource::mnuCut_Click() {
  mnuCopy_Click();
  RichTextBox1.SetSelText("");
}

void frmSource::mnuCopy_Click() {
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  clipboard->clear();
  clipboard->set_text(RichTextBox1.SelText());
}

void frmSource::mnuPaste_Click() {
  // Asked of the clipboard's owner without waiting; the answer (empty text
  // when the clipboard holds none) replaces the selection. A window gone by
  // then is not reached (the slot is tied to it).
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->request_text(sigc::mem_fun(*this, &frmSource::PasteText));
}

void frmSource::PasteText(const Glib::ustring& text) { RichTextBox1.SetSelText(text); }

void frmSource::FindInText(const std::string& text, FindBar::Step step) {
  if (text.empty()) {
    findBar.ShowResult("");
    return;
  }
  if (step == FindBar::Step::New || !find_text_) {
    if (!find_text_) find_text_.emplace(RichTextBox1.view.Text());
    matches_ = find_text_->Find(text);
    match_length_ = text.size();
    find_at_.Reset(static_cast<unsigned>(matches_.size()));
  } else if (step == FindBar::Step::Next) {
    find_at_.Next();
  } else {
    find_at_.Previous();
  }
  findBar.ShowResult(find_at_.Text());
  SelectMatch();
}

void frmSource::SelectMatch() {
  if (!find_at_.current()) return;
  const size_t at = matches_[find_at_.current() - 1];
  // The folded text has the text's byte offsets.
  RichTextBox1.view.Select(at, at + match_length_);
  RichTextBox1.view.ScrollToCaret(0.3);  // clear of the bar
}

void frmSource::mnuClose_Click() { app.windows.unload(*this); }

}  // namespace tarnwick
