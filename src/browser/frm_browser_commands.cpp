// The main window's commands: one row per command with what it runs, its
// keys, its menu item and its toolbar button. A key is added here and only
// here; the README's keys table lists the same keys, which a test checks.
#include "browser/frm_browser.h"

#include "platform/engine/address.h"
#include "source/frm_source.h"

namespace tarnwick {

void frmBrowser::BuildCommands() {
  const auto button = [this](const char* key) { return [this, key] { tbToolBar_ButtonClick(key); }; };
  commands.Attach(*this, {
      // File
      {"new-window", [this] { mnuNewWindow_Click(); }, {"<Control>n"}, &mnuNewWindow},
      {"cancel-downloads", [this] { downloadFlow->CancelDownloads(); }, {}, &mnuCancelDownloads},
      {"history", [this] { mnuHistory_Click(); }, {"<Control>h"}, &mnuHistory},
      {"close", [this] { mnuClose_Click(); }, {"<Control>q"}, &mnuClose},
      // Favorites
      {"add-favorite", [this] { mnuAddToFavorites_Click(); }, {"<Control>d"}, &mnuAddToFavorites},
      {"view-favorites", [this] { mnuViewFavorites_Click(); }, {}, &mnuViewFavorites},
      {"delete-favorite", [this] { mnuDeleteFavorite_Click(); }, {}, &mnuDeleteFavorite},
      {"import-favorites", [this] { mnuImportFavorites_Click(); }, {}, &mnuImportFavorites},
      {"export-favorites", [this] { mnuExportFavorites_Click(); }, {}, &mnuExportFavorites},
      // Options
      {"search-the-net", [this] { mnuSearch_Click(); }, {}, &mnuSearch},
      {"set-home-page", [this] { mnuSetHomePage_Click(); }, {}, &mnuSetHomePage},
      {"view-source", [this] { mnuSource_Click(); }, {"<Control>u"}, &mnuSource},
      {"clear-private-data", [this] { mnuClearPrivateData_Click(); }, {}, &mnuClearPrivateData},
      {"passwords", [this] { mnuPasswords_Click(); }, {}, &mnuPasswords},
      {"block-ads", [this] { mnuBlockAds_Click(); }, {}, &mnuBlockAds},
      // Only a page of a web site has a site to allow.
      {"allow-ads", [this] { mnuAllowAds_Click(); }, {}, &mnuAllowAds, {},
       [this] { return !SiteOfAddress(brwWebBrowser->LocationURL()).empty(); }},
      // About
      {"help", [this] { mnuHelp_Click(); }, {"F1"}, &mnuHelp},
      {"credits", [this] { mnuCredits_Click(); }, {}, &mnuCredits},
      {"about", [this] { mnuTarnwickInfo_Click(); }, {}, &mnuTarnwickInfo},
      // Page
      {"find", [this] { mnuFind_Click(); }, {"<Control>f"}, &mnuFind},
      {"find-next", [this] { mnuFindNext_Click(); }, {"F3"}, &mnuFindNext},
      {"find-previous", [this] { mnuFindPrevious_Click(); }, {"<Shift>F3"}, &mnuFindPrevious},
      // Plus needs Shift on many layouts; equals is the same key without it.
      {"zoom-in", [this] { mnuZoomIn_Click(); }, {"<Control>plus", "<Control>equal", "<Control>KP_Add"}, &mnuZoomIn},
      {"zoom-out", [this] { mnuZoomOut_Click(); }, {"<Control>minus", "<Control>underscore", "<Control>KP_Subtract"}, &mnuZoomOut},
      {"zoom-reset", [this] { mnuNormalSize_Click(); }, {"<Control>0", "<Control>KP_0", "<Control>KP_Insert"}, &mnuNormalSize},
      {"print", [this] { mnuPrint_Click(); }, {"<Control>p"}, &mnuPrint},
      {"inspector", [this] { mnuInspector_Click(); }, {"F12", "<Control><Shift>i"}, &mnuInspector},
      // The toolbar and the address box
      {"back", button("Back"), {"<Alt>Left"}, nullptr, "Back"},
      {"forward", button("Forward"), {"<Alt>Right"}, nullptr, "Forward"},
      // Esc stops only while there is something to stop; otherwise it is the
      // page's (a dialog of its own, a video's full screen).
      {"stop", button("Stop"), {"Escape"}, nullptr, "Stop",
       [this] { return brwWebBrowser->Busy() || SourceDownloading(); }},
      {"refresh", button("Refresh"), {"F5", "<Control>r"}, nullptr, "Refresh"},
      {"home", button("Home"), {"<Alt>Home"}, nullptr, "Home"},
      {"search", button("Search"), {}, nullptr, "Search"},
      {"focus-address", [this] { FocusAddressBox(); }, {"<Control>l", "F6", "<Alt>a"}},
      {"full-screen", [this] { ToggleFullScreen(); }, {"F11"}},
  });
}

void frmBrowser::ToggleFullScreen() {
  // The window's own state says whether it is full screen: the window
  // manager may have left it without our asking.
  const auto window = get_window();
  if (window && (window->get_state() & Gdk::WINDOW_STATE_FULLSCREEN)) unfullscreen();
  else fullscreen();
}

}  // namespace tarnwick
