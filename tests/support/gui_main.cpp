// Entry of the window and end-to-end tests: GTK is initialised once; each
// test pumps the main loop itself.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Gtk::Main kit;
  return RUN_ALL_TESTS();
}
