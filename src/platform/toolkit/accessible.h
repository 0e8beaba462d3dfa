#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/combobox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/widget.h>

#include <functional>
#include <string>

// What a screen reader is told of the program's own controls, beyond what the
// toolkit tells of each kind by itself.
namespace tarnwick {

// A status line: a screen reader meets it as a status bar named by the text
// it shows (or "Status" while it shows none), and hears a new text once,
// politely, after what it is saying; setting the same text again says
// nothing.
class StatusLine : public Glib::ExtraClassInit, public Gtk::Label {
 public:
  StatusLine();
};

// A progress bar whose changes a screen reader hears politely and only in
// steps of a tenth (and at the ends), not at each small change of a load.
// A class derived from it names the type kTypeName itself.
class AnnouncedProgressBar : public Glib::ExtraClassInit, public Gtk::ProgressBar {
 public:
  static constexpr const char* kTypeName = "TarnwickProgressBar";
  AnnouncedProgressBar();
};

// A container of pictures that only decorate: a screen reader finds nothing
// in it, and the container itself is a filler.
class Decoration : public Glib::ExtraClassInit, public Gtk::Fixed {
 public:
  Decoration();
};

// A subclass, named `name`, of the GObject type `parent` (an accessible
// type of the toolkit), whose class `class_init` sets up.
GType DerivedType(GType parent, const char* name, GClassInitFunc class_init);

// Takes the drop-down arrow of a combo box with an entry out of the tab
// order: it is part of the box, which a screen reader names, not a stop of
// its own that it cannot name; the list opens with Alt+Down or the mouse.
void KeepListButtonOutOfTabOrder(Gtk::ComboBox& box);

// Makes `control` (a label or a picture in an event box) a push button named
// `name` to a screen reader, one that takes the keyboard focus, shows it with
// a focus ring, and runs `activate` on Enter or the space bar.
void ActAsButton(Gtk::Widget& control, const std::string& name, std::function<void()> activate);
// The same for a link, as a text with an address in a page is.
void ActAsLink(Gtk::Widget& control, const std::string& name, std::function<void()> activate);

}  // namespace tarnwick
