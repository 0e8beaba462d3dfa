#pragma once
#include <giomm/simpleactiongroup.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/widget.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick {

// One command of a window: what it runs, the keys that run it (GTK's
// accelerator syntax, "<Control>l"; the first is the one its menu item shows),
// and where it appears. A window's commands are one table of these, so that
// a key, a menu item and a toolbar button of one command always do the same.
struct Command {
  std::string name;                 // the action "win.NAME"
  std::function<void()> run;
  std::vector<std::string> keys;
  Gtk::MenuItem* item;              // its menu item, if it has one
  std::string button;               // its toolbar button's key, if it has one
  std::function<bool()> when;       // while this says no, its keys pass on

  Command(std::string name_, std::function<void()> run_, std::vector<std::string> keys_,
          Gtk::MenuItem* item_ = nullptr, std::string button_ = {}, std::function<bool()> when_ = {})
      : name(std::move(name_)), run(std::move(run_)), keys(std::move(keys_)), item(item_),
        button(std::move(button_)), when(std::move(when_)) {}
};

// The table: each command becomes a Gio::SimpleAction in the window's "win"
// group, its menu item and toolbar button are bound to that action, and key
// presses are looked up here before the window's own handling.
class CommandTable {
 public:
  // Adds the commands and binds their menu items; call once.
  void Attach(Gtk::Widget& window, std::vector<Command> commands);
  // Binds a toolbar button to the command that names it.
  void Bind(Gtk::ToolButton& button);
  // Runs the command of this key press, if any; true when one ran.
  bool OnKey(const GdkEventKey* event) const;
  // Makes a command available or not: its menu item, button and keys follow.
  void Enable(const std::string& name, bool enabled);
  // Runs a command by name; false if there is none.
  bool Run(const std::string& name) const;

  const std::vector<Command>& commands() const { return commands_; }
  // The command a key press would run (nullptr if none), whatever `when` says.
  const Command* ForKey(guint keyval, GdkModifierType state) const;

 private:
  struct Key { guint keyval; GdkModifierType mods; std::size_t command; };
  std::vector<Command> commands_;
  std::vector<Key> keys_;
  Glib::RefPtr<Gio::SimpleActionGroup> group_;
};

}  // namespace tarnwick
