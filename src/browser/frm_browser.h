#pragma once
#include "app/form.h"
#include "blocking/blocking_settings.h"
#include "browser/address_suggestions.h"
#include "browser/download_flow.h"
#include "browser/password_offer.h"
#include "favorites/bookmark_transfer.h"
#include "favorites/favorites_panel.h"
#include "platform/toolkit/accessible.h"
#include "platform/toolkit/command_table.h"
#include "platform/toolkit/find_bar.h"
#include "platform/files/find_text.h"
#include "platform/toolkit/progress_bar.h"
#include "platform/toolkit/timer.h"
#include "platform/toolkit/twips.h"
#include "platform/engine/web_control.h"

#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/toolbar.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

// The main window: the web control with its toolbar, address box, status
// strip, favorites panel and menus.
class frmBrowser : public Form {
 public:
  explicit frmBrowser(App& app);
  ~frmBrowser() override;

  void Load() override;

  // Address box and toolbar.
  void cboAddress_Click();
  void cboAddress_KeyPress(int16_t& keyAscii);
  void tbToolBar_ButtonClick(const std::string& key);
  void UpdateAddressHistory();

  // The web control's events and the busy timer.
  void brwWebBrowser_StatusTextChange(const std::string& text);
  void brwWebBrowser_ProgressChange(int32_t progress, int32_t progress_max);
  void brwWebBrowser_DownloadBegin();
  void brwWebBrowser_DownloadComplete();
  void brwWebBrowser_NavigateComplete2(const std::string& address);
  void timTimer_Timer();

  // Favorites menu and panel.
  void mnuAddToFavorites_Click();
  void mnuViewFavorites_Click();
  void mnuDeleteFavorite_Click();
  void mnuImportFavorites_Click();
  void mnuExportFavorites_Click();
  // Import and export of bookmark files, made on first use.
  BookmarkTransfer& Bookmarks();
  void List1_Click();
  void List1_DblClick();
  void List2_DblClick();
  void cmdFavsClose_Click();

  // Menu commands that open other windows, Help, and the shutdown.
  void mnuSearch_Click();
  void mnuSetHomePage_Click();
  void mnuSource_Click();
  void mnuPasswords_Click();
  // Ads and trackers: the switch for every site and the one for the page's
  // site. Each is stored at once and reloads the page shown.
  void mnuBlockAds_Click();
  void mnuAllowAds_Click();
  // The source viewer's download started or ended: the busy pointer and the
  // status line say so from the command until the viewer shows.
  void frmSource_DownloadChanged(bool downloading, const std::string& address);
  void mnuCredits_Click();
  void mnuTarnwickInfo_Click();
  void mnuHelp_Click();
  void mnuClose_Click();
  // The History window and Clear Private Data.
  void mnuHistory_Click();
  void mnuClearPrivateData_Click();
  // Another Tarnwick: on its home page, or on the address of a link the page
  // asked to open in a new window.
  void mnuNewWindow_Click();
  void OpenNewWindow(const std::string& address);
  // The engine's web inspector on the page shown.
  void mnuInspector_Click();
  void Shutdown();

  // The Page menu: find in the page.
  void mnuFind_Click();
  void mnuFindNext_Click();
  void mnuFindPrevious_Click();
  void mnuPrint_Click();
  // Zoom: one step in or out, or the page's own size.
  void mnuZoomIn_Click();
  void mnuZoomOut_Click();
  void mnuNormalSize_Click();
  void findBar_Search(const std::string& text, FindBar::Step step);
  void brwWebBrowser_FindResult(const PageFindResult& result);
  void findBar_Closed();

  // The home page: the text of the home page dialog's txtHomePageAddy,
  // creating the dialog hidden (which reads the stored page) when absent.
  std::string HomePageAddress();

  // The caption, set only when its text changes.
  void SetCaption(const std::string& text);

  // The restored client area below the menu bar, in twips.
  static constexpr int kClientWidth = 9675, kClientHeight = 6570;

  // Address history: at most this many addresses, newest first.
  static constexpr int kHistoryLength = 50;
  // How long the zoom level shows in the status line.
  static constexpr unsigned kZoomNoteMs = 1500;

  // The user's choices about ads and trackers (read before the web control
  // is made, which is handed them).
  BlockingSettings blocking;
  std::unique_ptr<WebControl> brwWebBrowser;
  // Every command of the window with its keys, menu item and toolbar button.
  CommandTable commands;
  // Save dialogs, status and progress of file downloads.
  std::unique_ptr<DownloadFlow> downloadFlow;
  std::unique_ptr<BookmarkTransfer> bookmarkTransfer;
  Timer timTimer{5};

  Gtk::Box layout{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar menuBar;
  // Each caption carries an access key (the underlined letter). Alt+A belongs
  // to the address box, so no menu takes A.
  Gtk::MenuItem mnuFile{"_File", true}, mnuNewWindow{"_New Window", true},
      mnuCancelDownloads{"Cancel _Downloads…", true}, mnuHistory{"_History…", true}, mnuClose{"_Close", true};
  Gtk::MenuItem mnuFavorites{"Favo_rites", true}, mnuAddToFavorites{"_Add to Favorites", true},
      mnuViewFavorites{"_View Favorites", true}, mnuDeleteFavorite{"_Delete Favorite", true},
      mnuImportFavorites{"_Import Favorites…", true}, mnuExportFavorites{"_Export Favorites…", true};
  Gtk::MenuItem mnuOptions{"_Options", true}, mnuSearch{"_Search The Net", true},
      mnuSetHomePage{"Set _Home Page", true}, mnuSource{"_View Source", true},
      mnuClearPrivateData{"Clear _Private Data…", true}, mnuPasswords{"Pass_words…", true};
  Gtk::CheckMenuItem mnuBlockAds{"_Block Ads and Trackers", true}, mnuAllowAds{"Allo_w Ads on This Site", true};
  Gtk::MenuItem mnuAbout{"A_bout", true}, mnuHelp{"_Help", true}, mnuCredits{"_Credits", true},
      mnuTarnwickInfo{"_Tarnwick Info", true};
  Gtk::MenuItem mnuPage{"_Page", true}, mnuFind{"_Find…", true}, mnuFindNext{"Find _Next", true},
      mnuFindPrevious{"Find _Previous", true}, mnuPrint{"P_rint…", true}, mnuInspector{"_Web Inspector", true};
  Gtk::MenuItem mnuZoomIn{"Zoom _In", true}, mnuZoomOut{"Zoom _Out", true}, mnuNormalSize{"Nor_mal Size", true};
  Gtk::Toolbar tbToolBar;
  Gtk::Grid picAddress;
  Gtk::Label lblAddress;
  Gtk::ComboBoxText cboAddress{true};
  std::unique_ptr<AddressSuggestions> addressSuggestions;
  TwipsRect lblAddressRect{45, 60, 3075, 255};
  TwipsRect cboAddressRect{45, 300, 11835, 315};
  Gtk::Box pageArea{Gtk::ORIENTATION_HORIZONTAL};
  FavoritesPanel FrameFavorites;
  FindBar findBar;  // over the status strip while open
  Gtk::Box Frame1{Gtk::ORIENTATION_HORIZONTAL};
  StatusLine lbBrowserCaption;  // the status line, not the window's caption
  PasswordOfferStrip passwordOffer{*brwWebBrowser};  // after brwWebBrowser, which it answers
  ProgressBar ProgressBar1;

 protected:
  bool on_delete_event(GdkEventAny* event) override;
  void ClosedElsewhere() override { Shutdown(); }
  bool on_map_event(GdkEventAny* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void BuildMenus();
  // The first page: the home page, or after a crash the page the user was
  // reading when the user wants it again.
  void OpenFirstPage();
  // A completed navigation goes into the history and the crash note.
  void RecordVisit();
  // The addresses typed, newest first.
  std::vector<std::string> TypedAddresses() const;
  void BuildCommands();
  void ZoomTo(double level);
  void BuildToolbar();
  void BuildAddressStrip();
  void BuildStatusStrip();
  void PlaceAddressBox();
  void ConnectWebControl();
  void FocusAddressBox();
  void ToggleFullScreen();
  // Hands the blocking choices to the web control and shows them in the menu.
  void ApplyBlocking();
  void ShowBlockingChoices();
  bool showing_blocking_ = false;  // the check items are being set, not clicked
  // True while the source viewer waits for its download (Stop ends it).
  bool SourceDownloading();
  // Puts the page's address in the address box; the box's text is then the
  // page's, not the user's.
  void ShowPageAddress();

  Gtk::Box address_holder_{Gtk::ORIENTATION_HORIZONTAL};  // carries the box's offsets
  Gtk::Menu file_menu_, favorites_menu_, options_menu_, about_menu_, page_menu_;
  std::string status_text_;     // the page's last status text, shown again after a zoom note
  sigc::connection zoom_note_;  // ends the zoom level's note in the status line
  bool SkipAddressNavigate = false;  // while true, choosing from the address box's list opens nothing
  // The address box: whether its list is open (or closing with a choice),
  // whether the user changed its text since the last page or Enter, whether
  // a page completed meanwhile, and whether the window itself sets the text.
  bool address_list_open_ = false;
  sigc::connection address_list_closing_;
  bool address_edited_ = false;
  bool address_behind_ = false;
  bool setting_address_ = false;
  sigc::connection source_download_;  // to the viewer's DownloadChanged
  std::string source_status_;        // the status line's text while it downloads
  bool shutting_down_ = false;
  bool maximised_once_ = false;
};

}  // namespace tarnwick
