#pragma once
// A test that needs a process of its own (no Qt application, no library an
// earlier test of the program loaded): the test program is started again
// for that test alone, where its checks run.
#include <string>

namespace testkit {

// True in the started process, where the test goes on; in the test's own
// process, starts it, checks that it passed and returns false.
bool inOwnProcess();

// As inOwnProcess, with the started process on Qt's offscreen platform
// with one screen of `width` x `height` pixels (a small screen's windows).
bool inOwnProcessOnScreen(int width, int height);

// The QT_QPA_PLATFORM value of Qt's offscreen platform with one screen of
// `width` x `height` pixels, described in `file` (written here; it must
// last until the application starts); plain "offscreen" after a failure,
// which fails the test.
std::string offscreenPlatformOnScreen(const std::string& file, int width, int height);

// A test fixture's tests in a process of their own on a screen of `Width` x
// `Height` pixels: in the test's own process `here` is false (the test body
// returns at once, the started process having run it) and the fixture is
// neither set up nor torn down.
template <class Fixture, int Width, int Height>
class OnScreen : public Fixture {
 protected:
  void SetUp() override {
    here = inOwnProcessOnScreen(Width, Height);
    if (here) Fixture::SetUp();
  }
  void TearDown() override {
    if (here) Fixture::TearDown();
  }
  bool here = false;
};

}  // namespace testkit
