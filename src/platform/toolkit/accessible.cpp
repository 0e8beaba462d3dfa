/*
 * Gives the status line, the progress bar and the decoration accessible objects of their own, and
 * lets a plain widget act as a button or a link. Each widget's constructor hands a class
 * initialiser to glibmm; that registers a subclass of the GTK accessible type and names it as the
 * accessible of the widget class. The subclass's own initialiser keeps the parent class in a
 * file-level pointer where an override has to call on to it. Changes then pass through the
 * overridden notify_gtk, which drops repeats before GTK hears of them. ActAs stands apart and
 * works on one widget at a time, through its signals.
 */
#include "platform/toolkit/accessible.h"

#include <atkmm/object.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

namespace tarnwick {
namespace {

// The attributes by which a screen reader knows a live region that speaks
// when nothing more urgent is said, as a page's polite live region is told.
AtkAttributeSet* AddPoliteLiveRegion(AtkAttributeSet* attributes) {
  for (const auto& [name, value] : {std::pair{"live", "polite"}, std::pair{"container-live", "polite"},
                                   std::pair{"atomic", "true"}}) {
    // ATK's freeing of an attribute set releases each entry, its name and its value with g_free,
    // so all three are allocated with GLib and no literal is stored directly.
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(name);
    attribute->value = g_strdup(value);
    // Appending to an empty (null) set makes a new head, so the result has to be taken back.
    attributes = g_slist_append(attributes, attribute);
  }
  return attributes;
}

// ---- The status line's accessible: a label accessible told apart ----

AtkObjectClass* status_parent = nullptr;
// The same parent class as status_parent, seen as the GTK type that has notify_gtk.
GtkWidgetAccessibleClass* status_widget_parent = nullptr;
const char* const kAnnounced = "tarnwick-announced-text";

const char* StatusText(AtkObject* object) {
  // The widget is null once it is destroyed while someone still holds the accessible.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? gtk_label_get_text(GTK_LABEL(widget)) : "";
}

// Reads the label at each call, so the name follows the text and a name set on the accessible is
// not used. The caller must not free the result.
const gchar* StatusName(AtkObject* object) {
  const char* text = StatusText(object);
  return text && *text ? text : "Status";
}

AtkRole StatusRole(AtkObject*) { return ATK_ROLE_STATUSBAR; }

AtkAttributeSet* StatusAttributes(AtkObject* object) {
  return AddPoliteLiveRegion(status_parent->get_attributes(object));
}

// Stands between the widget's property changes and GTK's label accessible: a "label" change goes
// on only when the shown text differs from the last one passed on, other properties go on
// untouched. "Loading", "Loading", "Done" passes on two changes.
void StatusNotify(GObject* widget, GParamSpec* pspec) {
  AtkObject* object = gtk_widget_get_accessible(GTK_WIDGET(widget));
  if (std::strcmp(pspec->name, "label") == 0) {
    // The toolkit tells of every setting of the text; the same text again is
    // no news.
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    // Null until a first text has been passed on, so the first one gets through even when it is
    // empty.
    const char* before = static_cast<const char*>(g_object_get_data(G_OBJECT(object), kAnnounced));
    if (before && std::strcmp(before, text) == 0) return;
    // The accessible owns the copy; storing the next one frees it.
    g_object_set_data_full(G_OBJECT(object), kAnnounced, g_strdup(text), g_free);
    // The label's accessible tells of the new text and of its name.
    status_widget_parent->notify_gtk(widget, pspec);
    return;
  }
  status_widget_parent->notify_gtk(widget, pspec);
}

// The class starts as a copy of its parent's, so entries not replaced here keep GTK's behaviour.
// The parent pointers must be set here, since the overrides call through them.
void StatusAccessibleClassInit(gpointer klass, gpointer) {
  status_parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  status_widget_parent = GTK_WIDGET_ACCESSIBLE_CLASS(status_parent);
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = StatusName;
  atk->get_role = StatusRole;
  atk->get_attributes = StatusAttributes;
  GTK_WIDGET_ACCESSIBLE_CLASS(klass)->notify_gtk = StatusNotify;
}

void StatusLineClassInit(gpointer klass, gpointer) {
  // Static, because a type name can be registered only once in a process, while this initialiser
  // may run again for another widget class.
  static const GType type =
      DerivedType(GTK_TYPE_LABEL_ACCESSIBLE, "TarnwickStatusLineAccessible", StatusAccessibleClassInit);
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

// ---- The progress bar's accessible: heard in tenths ----

AtkObjectClass* progress_parent = nullptr;
GtkWidgetAccessibleClass* progress_widget_parent = nullptr;
const char* const kAnnouncedStep = "tarnwick-announced-step";

AtkAttributeSet* ProgressAttributes(AtkObject* object) {
  return AddPoliteLiveRegion(progress_parent->get_attributes(object));
}

// Passes a "fraction" change on only when it reaches another step than the last one told; going
// from 0.21 to 0.28 stays in step 3 and is dropped.
void ProgressNotify(GObject* widget, GParamSpec* pspec) {
  if (std::strcmp(pspec->name, "fraction") == 0) {
    AtkObject* object = gtk_widget_get_accessible(GTK_WIDGET(widget));
    // Steps 1 to 11: the tenths, the empty bar and the full one apart.
    const double fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget));
    // 0.25 gives 3, 0.99 gives 10 and 1.0 gives 11. Counting from 1 keeps 0 free for "nothing told
    // yet", which is how missing object data reads below.
    const int step = fraction >= 1.0 ? 11 : 1 + static_cast<int>(std::floor(fraction * 10.0));
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kAnnouncedStep)) == step) return;
    g_object_set_data(G_OBJECT(object), kAnnouncedStep, GINT_TO_POINTER(step));
  }
  progress_widget_parent->notify_gtk(widget, pspec);
}

void ProgressAccessibleClassInit(gpointer klass, gpointer) {
  progress_parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  progress_widget_parent = GTK_WIDGET_ACCESSIBLE_CLASS(progress_parent);
  ATK_OBJECT_CLASS(klass)->get_attributes = ProgressAttributes;
  GTK_WIDGET_ACCESSIBLE_CLASS(klass)->notify_gtk = ProgressNotify;
}

void ProgressBarClassInit(gpointer klass, gpointer) {
  static const GType type =
      DerivedType(GTK_TYPE_PROGRESS_BAR_ACCESSIBLE, "TarnwickProgressAccessible", ProgressAccessibleClassInit);
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

// ---- The decoration's accessible: an empty filler ----

gint NoChildren(AtkObject*) { return 0; }
// Null for any index, in keeping with the count of zero.
AtkObject* NoChild(AtkObject*, gint) { return nullptr; }
AtkRole FillerRole(AtkObject*) { return ATK_ROLE_FILLER; }

// No parent class is kept, as none of these overrides calls on to it.
void DecorationAccessibleClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = NoChildren;
  atk->ref_child = NoChild;
  atk->get_role = FillerRole;
}

void DecorationClassInit(gpointer klass, gpointer) {
  static const GType type =
      DerivedType(GTK_TYPE_CONTAINER_ACCESSIBLE, "TarnwickDecorationAccessible", DecorationAccessibleClassInit);
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

// Wires the keyboard, the focus ring and what a screen reader is told; mouse clicks do not run
// `activate` from here.
void ActAs(Gtk::Widget& control, Atk::Role role, const std::string& name, std::function<void()> activate) {
  control.set_can_focus(true);
  control.get_accessible()->set_role(role);
  control.get_accessible()->set_name(name);
  control.add_events(Gdk::KEY_PRESS_MASK);
  control.signal_key_press_event().connect([activate = std::move(activate)](GdkEventKey* e) {
    // Leaves out Caps Lock and Num Lock, so that Enter still works while either is on; with Ctrl,
    // Shift or Alt the press is passed on.
    const guint mods = e->state & gtk_accelerator_get_default_mod_mask();
    const bool opens = e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter || e->keyval == GDK_KEY_ISO_Enter ||
                       e->keyval == GDK_KEY_space || e->keyval == GDK_KEY_KP_Space;
    if (!opens || mods != 0) return false;
    activate();
    return true;
  });
  // Connected to run after the control's own drawing, so the ring lies on top of it.
  control.signal_draw().connect([&control](const Cairo::RefPtr<Cairo::Context>& cr) {
    if (control.has_focus())
      control.get_style_context()->render_focus(cr, 0, 0, control.get_allocated_width(), control.get_allocated_height());
    return false;
  }, true);
}

}  // namespace

// Takes over the parent's class and instance sizes, so a subclass has no room for fields of its
// own: its state has to live in object data or file-level variables. Call it once for each name.
GType DerivedType(GType parent, const char* name, GClassInitFunc class_init) {
  GTypeQuery query;
  g_type_query(parent, &query);
  return g_type_register_static_simple(parent, name, query.class_size, class_init, query.instance_size, nullptr,
                                       GTypeFlags(0));
}

// Uses forall, not foreach, because the arrow button sits among the combo box's internal children,
// inside a container of its own. Only buttons that exist at the time of the call are changed.
void KeepListButtonOutOfTabOrder(Gtk::ComboBox& box) {
  gtk_container_forall(GTK_CONTAINER(box.gobj()), [](GtkWidget* part, gpointer) {
    if (GTK_IS_CONTAINER(part))
      gtk_container_forall(GTK_CONTAINER(part), [](GtkWidget* inner, gpointer) {
        if (GTK_IS_TOGGLE_BUTTON(inner)) gtk_widget_set_can_focus(inner, FALSE);
      }, nullptr);
  }, nullptr);
}

// ObjectBase is a virtual base, so the most derived class must name the type; the name gives the
// widget a GType of its own, and the class initialiser leaves ordinary labels alone.
StatusLine::StatusLine() : Glib::ObjectBase("TarnwickStatusLine"), Glib::ExtraClassInit(StatusLineClassInit) {}

AnnouncedProgressBar::AnnouncedProgressBar()
    : Glib::ObjectBase(kTypeName), Glib::ExtraClassInit(ProgressBarClassInit) {}

Decoration::Decoration() : Glib::ObjectBase("TarnwickDecoration"), Glib::ExtraClassInit(DecorationClassInit) {}

void ActAsButton(Gtk::Widget& control, const std::string& name, std::function<void()> activate) {
  ActAs(control, Atk::ROLE_PUSH_BUTTON, name, std::move(activate));
}

void ActAsLink(Gtk::Widget& control, const std::string& name, std::function<void()> activate) {
  ActAs(control, Atk::ROLE_LINK, name, std::move(activate));
}

}  // namespace tarnwick
