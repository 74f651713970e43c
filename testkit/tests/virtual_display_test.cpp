#include <testkit/virtual_display.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A top-level window of its own connection, titled and shown.
xcb_window_t showWindow(xcb_connection_t* c, const char* title) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(std::strlen(title)), title);
  xcb_map_window(c, w);
  return w;
}

// Other windows come and go while xdotool walks the window tree (a program
// opening and closing its dialogs and tips): a search still finds the
// window that stays, and so tells "shown" from "gone" truly.
TEST(VirtualDisplay, SearchFindsAWindowWhileOthersComeAndGo) {
  if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
  testkit::VirtualDisplay display;
  ASSERT_TRUE(display.start());
  xcb_connection_t* own = xcb_connect(display.display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(own), 0);
  showWindow(own, "Stays Here");
  free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));  // shown once this returns
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    xcb_connection_t* c = xcb_connect(display.display().c_str(), nullptr);
    while (!stop && xcb_connection_has_error(c) == 0) {
      xcb_window_t ws[4];
      for (xcb_window_t& w : ws) w = showWindow(c, "Comes And Goes");
      free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (xcb_window_t w : ws) xcb_destroy_window(c, w);
      free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    xcb_disconnect(c);
  });
  int missed = 0;
  for (int i = 0; i < 40; ++i)
    missed += display.xdotool({"search", "--onlyvisible", "--name", "^Stays Here$"}).out.empty();
  stop = true;
  churn.join();
  EXPECT_EQ(missed, 0) << "searches that did not find the window";
  xcb_disconnect(own);
  display.stop();
}

}  // namespace
