#include "platform/toolkit/command_table.h"

#include <giomm/simpleaction.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/accellabel.h>

namespace tarnwick {

void CommandTable::Attach(Gtk::Widget& window, std::vector<Command> commands) {
  commands_ = std::move(commands);
  group_ = Gio::SimpleActionGroup::create();
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    group_->add_action(c.name, [this, i] { commands_[i].run(); });
    bool shown = false;
    for (const std::string& accel : c.keys) {
      guint keyval = 0;
      GdkModifierType mods{};
      gtk_accelerator_parse(accel.c_str(), &keyval, &mods);
      if (keyval == 0) {
        g_warning("The command %s has a key GTK does not know: %s", c.name.c_str(), accel.c_str());
        continue;
      }
      keys_.push_back({gdk_keyval_to_lower(keyval), mods, i});
      // The menu shows the first key; the keys themselves are handled here.
      auto* label = c.item ? dynamic_cast<Gtk::AccelLabel*>(c.item->get_child()) : nullptr;
      if (label && !shown) label->set_accel(keyval, Gdk::ModifierType(mods));
      shown = true;
    }
    if (c.item) gtk_actionable_set_action_name(GTK_ACTIONABLE(c.item->gobj()), ("win." + c.name).c_str());
  }
  window.insert_action_group("win", group_);
}

void CommandTable::Bind(Gtk::ToolButton& button) {
  for (const Command& c : commands_)
    if (!c.button.empty() && c.button == button.get_name()) {
      // Through the tool button's own signal: its action name would sit on
      // the button inside it, which the tool button's "clicked" does not reach.
      const std::string name = c.name;
      button.signal_clicked().connect([this, name] { Run(name); });
    }
}

const Command* CommandTable::ForKey(guint keyval, GdkModifierType state) const {
  const auto mods = static_cast<GdkModifierType>(state & gtk_accelerator_get_default_mod_mask());
  const guint key = gdk_keyval_to_lower(keyval);
  for (const Key& k : keys_)
    if (k.keyval == key && k.mods == mods) return &commands_[k.command];
  // A symbol that needs Shift on some layouts (plus on a US keyboard) counts
  // with or without it; letters, function keys and Esc never do.
  const gunichar ch = gdk_keyval_to_unicode(key);
  const bool symbol = ch != 0 && g_unichar_isgraph(ch) && !g_unichar_isalpha(ch);
  if (symbol && (mods & GDK_SHIFT_MASK))
    for (const Key& k : keys_)
      if (k.keyval == key && k.mods == (mods & ~GDK_SHIFT_MASK)) return &commands_[k.command];
  return nullptr;
}

bool CommandTable::OnKey(const GdkEventKey* event) const {
  const Command* c = ForKey(event->keyval, static_cast<GdkModifierType>(event->state));
  if (!c || (c->when && !c->when()) || !group_->get_action_enabled(c->name)) return false;
  group_->activate_action(c->name);
  return true;
}

void CommandTable::Enable(const std::string& name, bool enabled) {
  if (!group_) return;
  if (auto action = Glib::RefPtr<Gio::SimpleAction>::cast_dynamic(group_->lookup_action(name))) action->set_enabled(enabled);
}

bool CommandTable::Run(const std::string& name) const {
  if (!group_ || !group_->has_action(name)) return false;
  group_->activate_action(name);
  return true;
}

}  // namespace tarnwick
