// The main of every test program: headless Qt, and a suite root of its own
// for the whole process, so that no test touches the user's real root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <testkit/suite_root.h>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testkit::TempRoot processRoot;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
