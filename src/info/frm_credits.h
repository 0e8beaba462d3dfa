#pragma once
#include "app/form.h"
#include "platform/toolkit/timer.h"

#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/textview.h>

#include <cstdint>

namespace tarnwick {

// The rolling credits: a small black tool window in which the text of the
// credits file rolls upward over the product picture, over and over, until
// the user clicks "CLOSE". It has no close box; "CLOSE" is the only way out.
class frmCredits : public Form {
 public:
  explicit frmCredits(App& app);
  ~frmCredits() override;

  void Load() override;
  void tmrScroll_Timer();
  void Form_MouseMove();
  void Label1_MouseMove();
  void Label1_Click();
  void txtScroll_GotFocus();

  // The number of lines txtScroll displays at its width, wrapped lines
  // included.
  int32_t TextLineCount();
  // The height in twips of "TEST" in the window's font.
  int32_t TextHeight(const char* text);

  // The text box's position and height in twips; PlaceText moves the box
  // there.
  float txtScrollTop = 0.0f;
  float txtScrollHeight = 1695.0f;
  void PlaceText();

  // Label1's text colour as red, green, blue.
  struct Rgb { int r, g, b; bool operator==(const Rgb&) const = default; };
  Rgb Label1ForeColor{255, 255, 255};
  void SetLabel1ForeColor(Rgb colour);

  // Where Load centred the window, in twips.
  int Left = 0, Top = 0;

  Gtk::Layout surface;
  Gtk::TextView txtScroll;
  Gtk::Button cmdOk{"Command1"};
  Gtk::Button cmdCredits{"Command1"};
  Timer tmrScroll{20};
  Gtk::EventBox picScroll;
  Gtk::Image picture;
  Gtk::EventBox Label1Box;
  Gtk::Label Label1{"CLOSE"};

 protected:
  bool on_delete_event(GdkEventAny* event) override;

 private:
  void ArrowOverText();

  int client_height_ = 3720;  // in twips; taller only for larger text
  Gtk::Layout picture_clip_;  // holds the picture inside picScroll, cut to its size
  Glib::RefPtr<Gtk::CssProvider> label_colour_;
  Glib::RefPtr<Gdk::Cursor> arrow_;
};

}  // namespace tarnwick
