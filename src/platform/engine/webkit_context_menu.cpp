// The page's context menu, with only items that work in a program of one
// window, and printing the page.
#include "platform/engine/webkit_control.h"

#include "platform/engine/address.h"
#include "platform/engine/webkit_session.h"

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

namespace tarnwick {

using webkit::Str;

void WebKitControl::ConnectContextMenu() {
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  gpointer self) -> gboolean {
                     OfferOnlyWorkingItems(static_cast<WebKitControl*>(self), menu, hit);
                     return FALSE;
                   }),
                   this);
}

void WebKitControl::OfferOnlyWorkingItems(WebKitControl* self, WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  // The engine's items that would open a new window (and do nothing without
  // one) ask for a new window of the program, another Tarnwick, on their
  // address; a frame's address is not known, so that item goes.
  struct Here { WebKitContextMenuAction action; const char* label; const char* (*uri)(WebKitHitTestResult*); };
  static const Here kHere[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "Open Link in New Window", webkit_hit_test_result_get_link_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, "Open Image in New Window", webkit_hit_test_result_get_image_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, "Open Video in New Window", webkit_hit_test_result_get_media_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, "Open Audio in New Window", webkit_hit_test_result_get_media_uri},
  };
  const auto open_in_new_window = +[](GSimpleAction* action, GVariant*, gpointer control) {
    const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "uri"));
    static_cast<WebKitControl*>(control)->OpenInNewWindow(Str(uri));
  };
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  int position = 0;
  for (GList* l = items; l; l = l->next, ++position) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW) {
      webkit_context_menu_remove(menu, item);
      --position;
      continue;
    }
    if (action == WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK) {
      // Named as its neighbour "Download Linked File" is: it saves through
      // the same save dialog.
      webkit_context_menu_remove(menu, item);
      webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_stock_action_with_label(action, "Download Image"),
                                 position);
      continue;
    }
    for (const Here& here : kHere) {
      if (here.action != action) continue;
      GSimpleAction* open = g_simple_action_new("open-in-new-window", nullptr);
      g_object_set_data_full(G_OBJECT(open), "uri", g_strdup(Str(here.uri(hit)).c_str()), g_free);
      g_signal_connect(open, "activate", G_CALLBACK(open_in_new_window), self);
      webkit_context_menu_remove(menu, item);
      webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(open), here.label, nullptr),
                                 position);
      g_object_unref(open);
    }
  }
  g_list_free(items);
}

void WebKitControl::OpenInNewWindow(const std::string& uri) {
  if (IsMailAddress(uri)) {
    OpenMail(uri);
    return;
  }
  // A local file only from a local page, as a click on it would.
  const bool local = g_str_has_prefix(uri.c_str(), "file:") && g_str_has_prefix(LocationURL().c_str(), "file:");
  if (IsWebAddress(uri) || local) NewWindowRequested.emit(uri);
}

void WebKitControl::Print() {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer self) {
    static_cast<WebKitControl*>(self)->PrintFailed(error && error->message ? error->message : "Unknown error");
  }), this);
  ProposePrintFile(operation);
  // "finished" follows printing and also a failure; a cancelled dialog prints nothing.
  if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_signal_handlers_disconnect_by_data(operation, this);
    g_object_unref(operation);
    return;
  }
  g_signal_connect(operation, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); }), nullptr);
}

void WebKitControl::PrintFailed(const std::string& reason) {
  if (!boxes_) return;
  MessageBoxes* boxes = boxes_;
  Gtk::Widget* asking = widget_;
  Glib::signal_idle().connect_once(sigc::track_obj([boxes, asking, reason] {
    boxes->Show(*asking, "The page could not be printed.\n\n" + reason, MsgIcon::Warning, MsgButtons::OK);
  }, *widget_));
}

}  // namespace tarnwick
