// Entry of the window and end-to-end tests: the toolkit is started once, as
// the program starts it; each test pumps the main loop itself. Listing the
// tests needs no display.
#include <gtest/gtest.h>
#include <gtkmm/application.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Glib::RefPtr<Gtk::Application> toolkit;
  if (!::testing::GTEST_FLAG(list_tests))
    toolkit = Gtk::Application::create("org.tarnwick.Tarnwick.Tests", Gio::APPLICATION_NON_UNIQUE);
  return RUN_ALL_TESTS();
}
