#include "platform/toolkit/off_ui_thread.h"

#include <gtk/gtk.h>

#include <atomic>
#include <thread>

namespace tarnwick {

void RunOffUiThread(const std::function<void()>& work) {
  GMainContext* context = g_main_context_default();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    g_main_context_wakeup(context);  // the loop below sleeps until something happens
  });
  // An invisible grab holds the input back, so that no command starts (and
  // no window closes) part way through the one that waits.
  GtkWidget* shield = gtk_invisible_new();
  g_object_ref_sink(shield);
  gtk_grab_add(shield);
  while (!done) g_main_context_iteration(context, TRUE);
  gtk_grab_remove(shield);
  gtk_widget_destroy(shield);
  g_object_unref(shield);
  worker.join();
}

}  // namespace tarnwick
