#pragma once
#include "app/form.h"
#include "platform/toolkit/find_bar.h"
#include "platform/files/find_text.h"
#include "platform/engine/transfer.h"

#include <gtkmm/accelgroup.h>
#include <gtkmm/layout.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/textview.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The viewer's text area: a text view with its scroll bars, and the
// operations the viewer needs of it. Texts are UTF-8.
class RichTextBox : public Gtk::ScrolledWindow {
 public:
  RichTextBox();
  ~RichTextBox() override;

  // The whole text, and replacing it in one step (caret at the start).
  std::string Text();
  void SetText(const std::string& text);
  // Replacing the whole text by one built piece by piece: the pieces go into
  // a text store of their own, away from the view, which takes the finished
  // text in one step at EndText (caret at the start). Until then the view
  // keeps showing what it showed, and lays out and draws nothing new.
  void BeginText();
  void AppendText(std::string_view text);
  void EndText();
  // Nothing can be dropped on the text, nor the selection dragged within it.
  void RefuseDrops();
  // The selected text, and replacing the selection (with nothing selected,
  // the text goes in at the caret).
  std::string SelText();
  void SetSelText(const std::string& text);
  // The number of characters held.
  int Length() const;

  // The toolkit lays out each line as one paragraph, shaping each stretch
  // of it in one style as one piece, at a cost that grows faster than the
  // stretch: a line of a megabyte without a tab took seconds to show. Long
  // lines built by AppendText are therefore stored in runs of at most
  // kRunBytes, every other one under a tag that sets nothing: the text and
  // its look stay the same, and no stretch gets long.
  static constexpr std::size_t kRunBytes = 4096;

  Gtk::TextView view;
  // The text changed: an edit, or a whole new text put in place.
  sigc::signal<void()> Changed;

 private:
  void Insert(std::string_view text);
  void InsertRun(std::string_view text, bool tagged);

  Glib::RefPtr<Gtk::TextBuffer> pending_;  // the text being built
  Glib::RefPtr<Gtk::TextTag> run_tag_;     // in pending_'s tag table
  std::size_t run_bytes_ = 0;  // bytes of the current run of the last line
  bool run_tagged_ = false;    // whether that run is under run_tag_
  // A CR that ended the last piece, held back: a CR and the LF after it make
  // one line end only when the text store receives them together.
  bool held_cr_ = false;
  bool refuse_drops_ = false;
  sigc::connection buffer_changed_;  // to the text store the view shows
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
  Gtk::Menu mnuFile;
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
