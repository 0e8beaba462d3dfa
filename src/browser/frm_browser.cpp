#include "browser/frm_browser.h"

#include "app/app.h"
#include "browser/captions.h"
#include "browser/progress.h"
#include "history/crash_note.h"
#include "history/frm_clear_private_data.h"
#include "history/frm_history.h"
#include "history/history_store.h"
#include "history/history_keeping.h"
#include "history/history_titles.h"
#include "platform/files/app_folder.h"
#include "homepage/frm_home_page_addy.h"
#include "info/frm_about.h"
#include "info/frm_credits.h"
#include "info/help.h"
#include "platform/files/app_folder.h"
#include "platform/files/attempt.h"
#include "platform/toolkit/program_icon.h"
#include "platform/files/startup_trace.h"
#include "platform/toolkit/twips.h"
#include "platform/engine/zoom.h"
#include "search/frm_search.h"
#include "search/search_services.h"
#include "passwords/frm_passwords.h"
#include "source/frm_source.h"

#include <gtkmm/cssprovider.h>
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/toolbutton.h>

#include <algorithm>

namespace tarnwick {

frmBrowser::frmBrowser(App& program)
    : Form(program), blocking(AppPath("Blocking")), brwWebBrowser(program.make_web_control()),
      FrameFavorites(*brwWebBrowser, program.boxes) {
  UseProgramIcon(*this);
  StartupStage("view");
  // An empty caption until the first page: without a title of its own the
  // toolkit would show the program's name.
  set_title(app.private_run ? "(Private)" : "");

  BuildMenus();
  BuildCommands();
  BuildToolbar();
  BuildAddressStrip();
  BuildStatusStrip();

  Gtk::Widget& page = brwWebBrowser->widget();
  page.set_hexpand(true);
  page.set_vexpand(true);
  page.get_accessible()->set_name("Page");
  page.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  page.signal_scroll_event().connect([this](GdkEventScroll* e) {
    // Ctrl and the wheel zoom, a step for each notch.
    if ((e->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return false;
    double dx = 0, dy = 0;
    if (e->direction == GDK_SCROLL_UP) dy = -1;
    else if (e->direction == GDK_SCROLL_DOWN) dy = 1;
    else if (e->direction == GDK_SCROLL_SMOOTH) gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(e), &dx, &dy);
    if (dy < 0) mnuZoomIn_Click();
    else if (dy > 0) mnuZoomOut_Click();
    return true;
  }, false);
  pageArea.pack_start(page, Gtk::PACK_EXPAND_WIDGET);
  pageArea.pack_start(FrameFavorites, Gtk::PACK_SHRINK);

  layout.pack_start(menuBar, Gtk::PACK_SHRINK);
  layout.pack_start(tbToolBar, Gtk::PACK_SHRINK);
  layout.pack_start(picAddress, Gtk::PACK_SHRINK);
  layout.pack_start(pageArea, Gtk::PACK_EXPAND_WIDGET);
  layout.pack_start(findBar, Gtk::PACK_SHRINK);
  layout.pack_start(Frame1, Gtk::PACK_SHRINK);
  add(layout);
  layout.show_all();
  // The page comes first in the tab order, then the address box.
  layout.set_focus_chain({&pageArea, &findBar, &picAddress, &tbToolBar, &menuBar});

  // The restored client area is the designed one below the menu bar (which
  // the design keeps outside it), centred with its frame on the screen.
  int menu_minimum = 0, menu_natural = 0;
  menuBar.get_preferred_height(menu_minimum, menu_natural);
  set_default_size(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight) + menu_natural);
  CentreOnScreen(kClientWidth, kClientHeight + PixelsToTwips(menu_natural));

  FrameFavorites.cmdFavsClose.signal_clicked().connect([this] { cmdFavsClose_Click(); });
  FrameFavorites.List1.Click.connect([this] { List1_Click(); });
  FrameFavorites.List1.DblClick.connect([this] { List1_DblClick(); });
  FrameFavorites.List2.DblClick.connect([this] { List2_DblClick(); });
  findBar.Search.connect([this](const std::string& text, FindBar::Step step) { findBar_Search(text, step); });
  findBar.Closed.connect([this] { findBar_Closed(); });

  ConnectWebControl();
  ApplyBlocking();
  app.set_page(brwWebBrowser.get());
  downloadFlow = std::make_unique<DownloadFlow>(*this, *brwWebBrowser, app.boxes, lbBrowserCaption, ProgressBar1);
  commands.Enable("cancel-downloads", false);
  downloadFlow->Running.connect([this](bool running) { commands.Enable("cancel-downloads", running); });
  timTimer.Tick.connect([this] { timTimer_Timer(); });
  StartupStage("window-built");
}

frmBrowser::~frmBrowser() {
  timTimer.Enabled = false;
  address_list_closing_.disconnect();
  source_download_.disconnect();
  if (app.page() == brwWebBrowser.get()) app.set_page(nullptr);
  brwWebBrowser.reset();  // its events must not reach a window part-destroyed; running downloads stop
  downloadFlow.reset();
}

void frmBrowser::BuildMenus() {
  for (Gtk::MenuItem* entry : {&mnuNewWindow, &mnuCancelDownloads, &mnuHistory, &mnuClose}) file_menu_.append(*entry);
  for (Gtk::MenuItem* entry : {&mnuAddToFavorites, &mnuViewFavorites, &mnuDeleteFavorite}) favorites_menu_.append(*entry);
  favorites_menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  for (Gtk::MenuItem* entry : {&mnuImportFavorites, &mnuExportFavorites}) favorites_menu_.append(*entry);
  for (Gtk::MenuItem* entry : {&mnuSearch, &mnuSetHomePage, &mnuSource, &mnuClearPrivateData, &mnuPasswords})
    options_menu_.append(*entry);
  options_menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  options_menu_.append(mnuBlockAds);
  options_menu_.append(mnuAllowAds);
  options_menu_.signal_map().connect([this] { ShowBlockingChoices(); });
  for (Gtk::MenuItem* entry : {&mnuHelp, &mnuCredits, &mnuTarnwickInfo}) about_menu_.append(*entry);
  // Commands every desktop browser has, in a menu of their own after the others.
  page_menu_.append(mnuFind);
  page_menu_.append(mnuFindNext);
  page_menu_.append(mnuFindPrevious);
  page_menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  for (Gtk::MenuItem* entry : {&mnuZoomIn, &mnuZoomOut, &mnuNormalSize}) page_menu_.append(*entry);
  page_menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  page_menu_.append(mnuPrint);
  page_menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  page_menu_.append(mnuInspector);
  mnuFile.set_submenu(file_menu_);
  mnuFavorites.set_submenu(favorites_menu_);
  mnuOptions.set_submenu(options_menu_);
  mnuAbout.set_submenu(about_menu_);
  mnuPage.set_submenu(page_menu_);
  for (Gtk::MenuItem* top : {&mnuFile, &mnuFavorites, &mnuOptions, &mnuAbout, &mnuPage}) menuBar.append(*top);
  // A menu opened from the keyboard (F10, or Alt and its access key) opens
  // with its first item that can be chosen highlighted, so Enter or the
  // arrows go on from there.
  for (Gtk::Menu* menu : {&file_menu_, &favorites_menu_, &options_menu_, &about_menu_, &page_menu_})
    menu->signal_map().connect([menu] {
      GdkEvent* event = gtk_get_current_event();
      const bool from_keyboard = event && event->type == GDK_KEY_PRESS;
      if (event) gdk_event_free(event);
      if (from_keyboard && !menu->get_selected_item()) menu->select_first(true);
    });
}

void frmBrowser::BuildToolbar() {
  struct Button { const char* key; const char* icon; };
  static constexpr Button kButtons[] = {
      {"Back", "go-previous"},  {"Forward", "go-next"}, {"Stop", "process-stop"},
      {"Refresh", "view-refresh"}, {"Home", "go-home"}, {"Search", "system-search"}};
  tbToolBar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  tbToolBar.set_icon_size(Gtk::ICON_SIZE_LARGE_TOOLBAR);  // 24 x 24
  for (const Button& b : kButtons) {
    auto* button = Gtk::make_managed<Gtk::ToolButton>(b.key);
    button->set_icon_name(b.icon);
    button->set_tooltip_text(b.key);
    button->set_name(b.key);
    commands.Bind(*button);
    tbToolBar.append(*button);
  }
}

void frmBrowser::BuildAddressStrip() {
  lblAddress.set_text_with_mnemonic("_Address:");
  lblAddress.set_mnemonic_widget(*cboAddress.get_entry());
  lblAddress.set_halign(Gtk::ALIGN_START);
  lblAddress.set_xalign(0.0f);
  lblAddress.set_valign(Gtk::ALIGN_END);
  lblAddress.set_size_request(TwipsToPixels(lblAddressRect.Width), TwipsToPixels(lblAddressRect.Height));
  lblAddress.set_margin_start(TwipsToPixels(lblAddressRect.Left));
  lblAddress.set_margin_top(TwipsToPixels(lblAddressRect.Top));
  cboAddress.set_hexpand(true);
  address_holder_.set_hexpand(true);
  address_holder_.pack_start(cboAddress, Gtk::PACK_EXPAND_WIDGET);
  picAddress.set_margin_end(TwipsToPixels(45));
  picAddress.set_margin_bottom(TwipsToPixels(60));
  cboAddress.get_entry()->get_accessible()->set_name("Address:");
  picAddress.attach(lblAddress, 0, 0);
  picAddress.attach(address_holder_, 0, 1);
  PlaceAddressBox();

  cboAddress.signal_changed().connect([this] {
    // "changed" also fires on every typed character and on the history's own
    // selection; only a row chosen from the opened list is a choice.
    if (cboAddress.get_active_row_number() >= 0 && address_list_open_) cboAddress_Click();
  });
  // The list closes just before the chosen row becomes active, so it counts
  // as open until the toolkit has finished with the choice.
  cboAddress.property_popup_shown().signal_changed().connect([this] {
    address_list_closing_.disconnect();
    if (cboAddress.property_popup_shown()) address_list_open_ = true;
    else address_list_closing_ = Glib::signal_idle().connect([this] { address_list_open_ = false; return false; });
  });
  // Keys and the mouse wheel in the box edit the text or move the caret;
  // they never step through the list, which would replace the text and
  // open another page.
  KeepListButtonOutOfTabOrder(cboAddress);
  g_signal_connect(cboAddress.gobj(), "move-active", G_CALLBACK(+[](GtkComboBox* box, GtkScrollType, gpointer) {
    g_signal_stop_emission_by_name(box, "move-active");
  }), nullptr);
  cboAddress.signal_scroll_event().connect([](GdkEventScroll*) { return true; }, false);
  cboAddress.get_entry()->signal_changed().connect([this] {
    if (setting_address_) return;
    address_edited_ = true;
    if (addressSuggestions) addressSuggestions->TextEdited();
  });
  cboAddress.get_entry()->property_is_focus().signal_changed().connect([this] {
    // Left without Enter: the box shows the page that completed meanwhile.
    if (!cboAddress.get_entry()->is_focus() && address_behind_) ShowPageAddress();
  });
  // Before the box's own keys: the suggestions take theirs first.
  addressSuggestions = std::make_unique<AddressSuggestions>(
      *cboAddress.get_entry(), app.history, [this] { return TypedAddresses(); },
      [this](const std::string&) { cboAddress_Click(); });
  cboAddress.get_entry()->signal_key_press_event().connect([this](GdkEventKey* e) {
    int16_t key = 0;
    if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter || e->keyval == GDK_KEY_ISO_Enter) key = 13;
    else key = static_cast<int16_t>(gdk_keyval_to_unicode(e->keyval) & 0x7FFF);
    if (key != 0) cboAddress_KeyPress(key);
    return false;  // every key reaches the box as usual
  }, false);
}

void frmBrowser::PlaceAddressBox() {
  // The box sits under the label; its offsets are margins in the strip.
  address_holder_.set_margin_start(TwipsToPixels(cboAddressRect.Left));
  // At design time the box overlaps the label's bottom; it never rises above it.
  const int gap = cboAddressRect.Top - (lblAddressRect.Top + lblAddressRect.Height);
  address_holder_.set_margin_top(TwipsToPixels(std::max(gap, 0)));
}

void frmBrowser::BuildStatusStrip() {
  // A strip a shade darker than the window, in the theme's own colours, so it
  // stays readable in a dark or high-contrast theme.
  static const char* kCss =
      ".tarnwick-status { background-color: shade(@theme_bg_color, 0.85); color: @theme_fg_color; }";
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kCss);
  Frame1.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  lbBrowserCaption.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  Frame1.get_style_context()->add_class("tarnwick-status");
  Frame1.set_size_request(-1, TwipsToPixels(375));
  Frame1.set_border_width(TwipsToPixels(120) / 2);
  Frame1.set_spacing(TwipsToPixels(120));
  lbBrowserCaption.set_halign(Gtk::ALIGN_START);
  lbBrowserCaption.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  lbBrowserCaption.set_single_line_mode(true);
  ProgressBar1.set_size_request(TwipsToPixels(5655), -1);
  ProgressBar1.set_valign(Gtk::ALIGN_CENTER);
  ProgressBar1.get_accessible()->set_name("Progress");
  Frame1.pack_start(lbBrowserCaption, Gtk::PACK_EXPAND_WIDGET);
  Frame1.pack_start(passwordOffer, Gtk::PACK_SHRINK);
  Frame1.pack_end(ProgressBar1, Gtk::PACK_SHRINK);
}

void frmBrowser::ConnectWebControl() {
  brwWebBrowser->StatusTextChange.connect([this](const std::string& t) { brwWebBrowser_StatusTextChange(t); });
  brwWebBrowser->ProgressChange.connect([this](int32_t p, int32_t m) { brwWebBrowser_ProgressChange(p, m); });
  brwWebBrowser->DownloadBegin.connect([this] { brwWebBrowser_DownloadBegin(); });
  brwWebBrowser->DownloadComplete.connect([this] { brwWebBrowser_DownloadComplete(); });
  brwWebBrowser->NavigateComplete2.connect([this](const std::string& a) { brwWebBrowser_NavigateComplete2(a); });
  brwWebBrowser->FindResult.connect([this](const PageFindResult& result) { brwWebBrowser_FindResult(result); });
  brwWebBrowser->NewWindowRequested.connect([this](const std::string& address) { OpenNewWindow(address); });
  // The mouse's back and forward buttons (8 and 9) run Back and Forward,
  // over the page and anywhere else in the window.
  const auto back_forward = [this](GdkEventButton* e) {
    if (e->type != GDK_BUTTON_PRESS || (e->button != 8 && e->button != 9)) return false;
    return commands.Run(e->button == 8 ? "back" : "forward");
  };
  brwWebBrowser->widget().signal_button_press_event().connect(back_forward, false);
  signal_button_press_event().connect(back_forward, false);
}

void frmBrowser::Load() {
  Attempt([&] { show(); });
  StartupStage("shown");
  Attempt([&] { tbToolBar.queue_draw(); });
  Attempt([&] {
    cboAddressRect.Left = 50;
    cboAddressRect.Top = lblAddressRect.Top + lblAddressRect.Height + 15;
    PlaceAddressBox();
  });
  Attempt([&] { FrameFavorites.hide(); });
  Attempt([&] { OpenFirstPage(); });
  StartupStage("navigate-returned");
}

std::string frmBrowser::HomePageAddress() {
  return app.windows.get<frmHomePageAddy>().txtHomePageAddy.get_text();
}

void frmBrowser::SetCaption(const std::string& text) {
  const std::string shown = !app.private_run ? text : text.empty() ? "(Private)" : text + " (Private)";
  if (get_title() != shown) set_title(shown);
}

void frmBrowser::OpenFirstPage() {
  const RecoveryChoice recovery = app.crash_note ? app.crash_note->AtStart() : RecoveryChoice{};
  if (recovery.what == Recovery::Ask &&
      app.boxes.Show(RecoveryQuestion(recovery.address), MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes) {
    // Noted before it loads: should it end this run too, the next start
    // does not offer it again.
    app.crash_note->Reopening(recovery);
    brwWebBrowser->Navigate(recovery.address);
    return;
  }
  if (recovery.what == Recovery::TellOnly)
    app.boxes.Show(RecoveryRefused(recovery.address), MsgIcon::Warning, MsgButtons::OK);
  // An address from the command line opens in place of the home page.
  const std::string first = app.start_address ? *app.start_address : HomePageAddress();
  // Asked for before this window was built: on its way, or already shown.
  // (Asking again would start it over, before its process had even said it
  // began.)
  if (!app.early_address.empty() && first == app.early_address) return;
  brwWebBrowser->Navigate(first);
}

void frmBrowser::RecordVisit() {
  const WebControl::Navigation kind = brwWebBrowser->LastNavigation();
  const std::string url = brwWebBrowser->LocationURL();
  if (kind == WebControl::Navigation::Overtaken) return;  // the next page's event follows
  if (app.crash_note && IsRecordable(url)) app.crash_note->PageShown(url);
  if (!app.history || kind == WebControl::Navigation::OwnPage) return;
  app.history->Record(url, brwWebBrowser->LocationName(), kind == WebControl::Navigation::WithinPage,
                      g_get_real_time());
  if (auto* history = app.windows.existing<frmHistory>(); history && history->get_visible()) history->Refresh();
}

std::vector<std::string> frmBrowser::TypedAddresses() const {
  std::vector<std::string> typed;
  for (const auto& row : cboAddress.get_model()->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    typed.push_back(text.raw());
  }
  return typed;
}

// ---- Address box and toolbar ----

void frmBrowser::cboAddress_Click() {
  if (SkipAddressNavigate) return;
  timTimer.Enabled = true;
  // The text is sent: the next completed page may replace it.
  address_edited_ = false;
  address_behind_ = false;
  brwWebBrowser->Navigate(AddressOrSearch(cboAddress.get_entry()->get_text().raw()));
  // The page takes the keys from here on, so PageDown, Space and the arrows
  // scroll it.
  brwWebBrowser->widget().grab_focus();
}

void frmBrowser::cboAddress_KeyPress(int16_t& keyAscii) {
  if (keyAscii == 13) Attempt([&] { cboAddress_Click(); });
}

void frmBrowser::tbToolBar_ButtonClick(const std::string& key) {
  Attempt([&] { timTimer.Enabled = true; });
  Attempt([&] {
    if (key == "Back") brwWebBrowser->GoBack();
    else if (key == "Forward") brwWebBrowser->GoForward();
    else if (key == "Refresh") brwWebBrowser->Refresh();
    else if (key == "Home") brwWebBrowser->Navigate(HomePageAddress());
    else if (key == "Search") app.windows.show<frmSearch>();
    else if (key == "Stop") {
      timTimer.Enabled = false;
      brwWebBrowser->Stop();
      // With the timer off no tick will end the busy caption.
      SetCaption(CaptionBanner + brwWebBrowser->LocationName());
      if (auto* source = app.windows.existing<frmSource>()) source->StopDownload();
    }
  });
}

void frmBrowser::UpdateAddressHistory() {
  SetCaption(brwWebBrowser->LocationName());
  const std::string url = brwWebBrowser->LocationURL();
  auto model = cboAddress.get_model();
  int match = -1;
  int index = 0;
  for (const auto& row : model->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    if (text.raw() == url) { match = index; break; }
    ++index;
  }
  SkipAddressNavigate = true;
  if (match >= 0) cboAddress.remove_text(match);
  cboAddress.prepend(url);
  while (static_cast<int>(model->children().size()) > kHistoryLength) cboAddress.remove_text(kHistoryLength);
  cboAddress.set_active(0);
  SkipAddressNavigate = false;
  // Leave no entry chosen (the text stays), so that choosing the newest
  // entry again is a choice like any other and navigates.
  cboAddress.set_active(-1);
}

void frmBrowser::FocusAddressBox() {
  Gtk::Entry* entry = cboAddress.get_entry();
  entry->grab_focus();
  entry->select_region(0, -1);
}

bool frmBrowser::SourceDownloading() {
  const frmSource* source = app.windows.existing<frmSource>();
  return source && source->Downloading();
}

bool frmBrowser::on_key_press_event(GdkEventKey* e) {
  // Enter and Esc in the find bar are the bar's, even while a page loads.
  if (findBar.HasFocus() && findBar.OnKey(e)) return true;
  if (commands.OnKey(e)) return true;
  return Form::on_key_press_event(e);
}

// ---- The web control's events ----

void frmBrowser::brwWebBrowser_StatusTextChange(const std::string& text) {
  status_text_ = text;
  zoom_note_.disconnect();
  // Once the pointer leaves a link, the viewer's download is news again.
  lbBrowserCaption.set_text(text.empty() ? source_status_ : text);
}

void frmBrowser::brwWebBrowser_ProgressChange(int32_t progress, int32_t progress_max) {
  if (const auto value = ProgressBarValue(progress, progress_max)) ProgressBar1.SetValue(*value);
}

void frmBrowser::brwWebBrowser_DownloadBegin() { ProgressBar1.show(); }

void frmBrowser::brwWebBrowser_DownloadComplete() {
  if (app.crash_note) {
    const std::string url = brwWebBrowser->LocationURL();
    if (IsRecordable(url)) app.crash_note->PageLoaded(url);
  }
  ProgressBar1.SetValue(100.0f);
  ProgressBar1.hide();
}

void frmBrowser::brwWebBrowser_NavigateComplete2(const std::string&) {
  RecordVisit();
  Gtk::Entry& entry = *cboAddress.get_entry();
  // What the user is typing stays, caret and selection included; the page's
  // address shows once the box loses the focus, or at the next page.
  const bool editing = entry.is_focus() && address_edited_;
  const Glib::ustring typed = entry.get_text();
  int start = 0, end = 0;
  const bool selected = entry.get_selection_bounds(start, end);
  const int caret = entry.get_position();
  setting_address_ = true;
  if (!editing) entry.set_text(brwWebBrowser->LocationURL());
  UpdateAddressHistory();
  if (editing) {
    entry.set_text(typed);
    if (selected) entry.select_region(start, end);
    else entry.set_position(caret);
  }
  setting_address_ = false;
  address_edited_ = editing;
  address_behind_ = editing;
  SetCaption(CaptionBanner + brwWebBrowser->LocationName());
}

void frmBrowser::ShowPageAddress() {
  setting_address_ = true;
  cboAddress.get_entry()->set_text(brwWebBrowser->LocationURL());
  setting_address_ = false;
  address_edited_ = false;
  address_behind_ = false;
}

void frmBrowser::timTimer_Timer() {
  if (brwWebBrowser->Busy()) {
    SetCaption(CaptionBusy + brwWebBrowser->LocationName());
    return;
  }
  timTimer.Enabled = false;
  SetCaption(CaptionBanner + brwWebBrowser->LocationName());
}

// ---- Menu commands ----

void frmBrowser::mnuSearch_Click() { app.windows.show<frmSearch>(); }
void frmBrowser::mnuSetHomePage_Click() { app.windows.show<frmHomePageAddy>(); }
void frmBrowser::mnuPasswords_Click() { app.windows.show<frmPasswords>(); }

void frmBrowser::mnuSource_Click() {
  frmSource& source = app.windows.get<frmSource>();
  if (!source_download_.connected()) {
    source_download_ = source.DownloadChanged.connect(sigc::mem_fun(*this, &frmBrowser::frmSource_DownloadChanged));
    frmSource_DownloadChanged(source.Downloading(), source.Address());
  }
  source.Show();
}

void frmBrowser::frmSource_DownloadChanged(bool downloading, const std::string& address) {
  const std::string status = downloading ? "Downloading the source of " + address + "…" : std::string();
  if (downloading || lbBrowserCaption.get_text() == source_status_) lbBrowserCaption.set_text(status);
  source_status_ = status;
  // The page's own pointer yields to the busy one too, until the page sets
  // another as the mouse moves.
  const auto cursor = downloading ? Gdk::Cursor::create(get_display(), "wait") : Glib::RefPtr<Gdk::Cursor>();
  for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(this), &brwWebBrowser->widget()})
    if (auto window = part->get_window()) window->set_cursor(cursor);
  if (!downloading) source_download_.disconnect();
}

void frmBrowser::mnuCredits_Click() { app.windows.show<frmCredits>(); }
void frmBrowser::mnuTarnwickInfo_Click() { app.windows.show<frmAbout>(); }
void frmBrowser::mnuHelp_Click() { ShowHelp(app); }
void frmBrowser::mnuClose_Click() { Shutdown(); }
void frmBrowser::mnuHistory_Click() { app.windows.show<frmHistory>(); }
void frmBrowser::mnuClearPrivateData_Click() { app.windows.show<frmClearPrivateData>(); }

void frmBrowser::mnuNewWindow_Click() { OpenNewWindow(""); }

void frmBrowser::OpenNewWindow(const std::string& address) {
  std::string reason;
  if (!app.new_window(address, &reason))
    app.boxes.Show("A new window could not be opened.\n\n" + reason, MsgIcon::Warning, MsgButtons::OK);
}

void frmBrowser::mnuInspector_Click() { brwWebBrowser->ShowInspector(); }

// ---- Find in the page ----

void frmBrowser::mnuFind_Click() { findBar.Open(); }
void frmBrowser::mnuFindNext_Click() { findBar.Again(false); }
void frmBrowser::mnuFindPrevious_Click() { findBar.Again(true); }
void frmBrowser::mnuPrint_Click() { brwWebBrowser->Print(); }

void frmBrowser::findBar_Search(const std::string& text, FindBar::Step step) {
  if (text.empty()) {
    brwWebBrowser->FindEnd();
    findBar.ShowResult("");
    return;
  }
  brwWebBrowser->Find(text, step != FindBar::Step::New, step == FindBar::Step::Previous);
}

void frmBrowser::brwWebBrowser_FindResult(const PageFindResult& result) {
  if (findBar.Text().empty()) return;  // a late answer for a text since cleared
  findBar.ShowResult(result.Text());
}

void frmBrowser::findBar_Closed() {
  brwWebBrowser->FindEnd();
  brwWebBrowser->widget().grab_focus();
}

// ---- Zoom ----

void frmBrowser::mnuZoomIn_Click() { ZoomTo(ZoomStep(brwWebBrowser->Zoom(), 1)); }
void frmBrowser::mnuZoomOut_Click() { ZoomTo(ZoomStep(brwWebBrowser->Zoom(), -1)); }
void frmBrowser::mnuNormalSize_Click() { ZoomTo(1.0); }

void frmBrowser::ZoomTo(double level) {
  brwWebBrowser->SetZoom(level);
  // The level shows in the status line for a moment, then the page's own
  // status text again (unless something else was said meanwhile).
  const std::string note = ZoomText(level);
  lbBrowserCaption.set_text(note);
  zoom_note_.disconnect();
  zoom_note_ = Glib::signal_timeout().connect([this, note] {
    if (lbBrowserCaption.get_text() == note) lbBrowserCaption.set_text(status_text_.empty() ? source_status_ : status_text_);
    return false;
  }, kZoomNoteMs);
}

// ---- Favorites menu and panel ----

BookmarkTransfer& frmBrowser::Bookmarks() {
  if (!bookmarkTransfer) {
    bookmarkTransfer = std::make_unique<BookmarkTransfer>(*this, app.boxes);
    // An exported favorite is titled as the history last saw its page.
    bookmarkTransfer->titles_of = [](const std::set<std::string>& addresses) {
      return HistoryTitles(AppPath(kHistoryFile), addresses);
    };
    // An open view of the favorites shows what an import added.
    bookmarkTransfer->imported = [this] {
      if (FrameFavorites.get_visible() && FrameFavorites.List1.get_visible()) FrameFavorites.ViewFavorites();
    };
  }
  return *bookmarkTransfer;
}

void frmBrowser::mnuImportFavorites_Click() { Bookmarks().ChooseImport(); }
void frmBrowser::mnuExportFavorites_Click() { Bookmarks().ChooseExport(); }
void frmBrowser::mnuAddToFavorites_Click() { FrameFavorites.AddToFavorites(*cboAddress.get_entry()); }
void frmBrowser::mnuViewFavorites_Click() { FrameFavorites.ViewFavorites(); }
void frmBrowser::mnuDeleteFavorite_Click() { FrameFavorites.DeleteFavorite(); }
void frmBrowser::List1_Click() { FrameFavorites.List1_Click(); }
void frmBrowser::List2_DblClick() { FrameFavorites.List2_DblClick(); }
void frmBrowser::cmdFavsClose_Click() { FrameFavorites.Close(); }

void frmBrowser::List1_DblClick() {
  const auto chosen = FrameFavorites.ChosenFavorite();
  if (!chosen) return;
  cboAddress.get_entry()->set_text(*chosen);
  brwWebBrowser->Navigate(cboAddress.get_entry()->get_text());
  timTimer.Enabled = true;
  FrameFavorites.Close();
}

bool frmBrowser::on_map_event(GdkEventAny* event) {
  const bool handled = Form::on_map_event(event);
  // Maximised once it stands in its restored place, so that the window
  // manager keeps exactly that place for when the user restores it.
  if (!maximised_once_) {
    maximised_once_ = true;
    maximize();
  }
  return handled;
}

bool frmBrowser::on_delete_event(GdkEventAny*) {
  Shutdown();
  return true;
}

void frmBrowser::Shutdown() {
  if (shutting_down_) return;
  shutting_down_ = true;
  timTimer.Enabled = false;
  app.windows.unload<frmBrowser>();
  app.windows.unload<frmHomePageAddy>();
  app.windows.unload<frmAbout>();
  app.windows.unload<frmHistory>();
  app.windows.unload<frmClearPrivateData>();
  app.end_program();
}

}  // namespace tarnwick
