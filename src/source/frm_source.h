#pragma once
#include "app/form.h"
#include "platform/toolkit/find_bar.h"
#include "platform/toolkit/line_view.h"
#include "platform/files/find_text.h"
#include "platform/engine/transfer.h"

#include <gtkmm/accelgroup.h>
#include <gtkmm/layout.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/scrollbar.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The viewer's text area: the text drawn row by row, with its scroll bar, and
// the operations the viewer needs of it. Texts are UTF-8; positions given to
// and taken from it count characters.
class RichTextBox : public Gtk::Frame {
 public:
  RichTextBox();

  // The whole text, and replacing it in one step (caret at the start).
  std::string Text() const { return view.Text(); }
  void SetText(const std::string& text);
  // Replacing the whole text by one built piece by piece: the pieces are
  // gathered away from the view, which takes the finished text in one step
  // at EndText (caret at the start). Until then the view keeps showing what
  // it showed.
  void BeginText();
  void AppendText(std::string_view text);
  void EndText();
  // The selected text, and replacing the selection (with nothing selected,
  // the text goes in at the caret).
  std::string SelText() const { return std::string(view.lines().Selected()); }
  void SetSelText(const std::string& text);
  // The selection's start and length in characters, and selecting the
  // characters from `from` to `to` (the caret at `to`).
  int SelStart() const;
  int SelLength() const;
  void Select(int from, int to);
  // The number of characters held.
  int Length() const { return static_cast<int>(view.lines().Characters()); }

  LineView view;
  Gtk::Scrollbar scrollBar;
  // The text changed: an edit, or a whole new text put in place.
  sigc::signal<void()> Changed;

 private:
  Gtk::Box box_;
  TextLines pending_;  // the text being built
};

// The source viewer: downloads the main window's current address afresh and
// shows the document's bytes as text, one character for each byte, with a
// pop-up menu for Cut, Copy, Paste and Close.
//
// Load starts the download and returns; the window shows itself, caption,
// position and text in place, once the text is set. A failed download, or one
// without bytes, unloads the window and says why in a warning box; a stopped
// one unloads it without a word. Shown again while its download still runs
// for a page the main window no longer shows, the viewer starts over with the
// page shown now.
class frmSource : public Form {
 public:
  explicit frmSource(App& app);
  ~frmSource() override;

  void Load() override;
  // Shows the window once its text is in place (at once when it already is).
  void Show() override;

  // The handlers. Buttons are numbered 1 left, 2 right, 4 middle; `trigger`
  // is the mouse event to pop the menu up at (none: at the text area).
  void Form_Resize();
  void Form_MouseUp(int Button, const GdkEvent* trigger = nullptr);
  void RichTextBox1_MouseDown(int Button, const GdkEvent* trigger = nullptr);
  void mnuCut_Click();
  void mnuCopy_Click();
  void mnuPaste_Click();
  void mnuClose_Click();
  // The end of the download started by Load.
  void Inet1_Done(TransferResult result);
  // True while the download runs (the window is not yet shown).
  bool Downloading() const { return Inet1.StillExecuting(); }
  // Stop in the main window: ends a download still running, and with it
  // the viewer that waits for it.
  void StopDownload();
  // Raised when a download starts (true, with its address) and when it has
  // ended, however it ended (false): before the window shows or the warning
  // box comes up.
  sigc::signal<void(bool downloading, const std::string& address)> DownloadChanged;

  // The address being shown (read from the web control at load).
  const std::string& Address() const { return address_; }
  // True once the document's text is in the text area.
  bool TextInPlace() const { return text_in_place_; }

  Gtk::Layout client;  // the window's client area; the text area sits at (0, 0)
  RichTextBox RichTextBox1;
  FindBar findBar;     // over the foot of the text while open (Ctrl+F)
  Transfer Inet1;
  Gtk::Menu mnuFile;  // the viewer's pop-up menu: it has no menu bar and no File menu
  Gtk::MenuItem mnuCut{"Cut"}, mnuCopy{"Copy"}, mnuPaste{"Paste"}, mnuClose{"Close"};
  Gtk::SeparatorMenuItem seperator;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void PopupMenu(const GdkEvent* trigger);
  void PasteText(const Glib::ustring& text);
  // Downloads the address the main window shows now.
  void StartDownload();
  void FindInText(const std::string& text, FindBar::Step step);
  void SelectMatch();

  Glib::RefPtr<Gtk::AccelGroup> accels_ = Gtk::AccelGroup::create();
  std::string address_;
  std::string piece_text_;  // the text of the latest piece of the download
  bool text_in_place_ = false;
  bool show_wanted_ = false;
  int client_width_ = 0, client_height_ = 0;  // the latest allocation, pixels
  Gtk::Overlay text_area_;               // the text with the find bar over it
  std::optional<FoldedText> find_text_;  // the text as searched; reset when it changes
  std::vector<size_t> matches_;          // byte offsets of the matches in it
  size_t match_length_ = 0;
  FindPosition find_at_;
};

}  // namespace tarnwick
