// "Porter -remove" against a port controller that is still starting: its
// instance name held, its window not made yet.  The removal waits for the
// window and closes it, rather than finding nothing and leaving the port
// controller to run on.
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace msg = plat::message;
using namespace std::chrono_literals;

class PorterRemoveTest : public testkit::SuiteRootTest {};

TEST_F(PorterRemoveTest, AStartingPortControllerIsWaitedForAndClosed) {
  // This process stands for the starting port controller.
  plat::ipc::Mutex name;
  ASSERT_EQ(plat::ipc::Mutex::createNew("Porter", false, name), plat::ipc::Result::Ok);
  testkit::ToolProcess remove;
  ASSERT_TRUE(remove.start({plat::path::join(testkit::buildProgramFolder(), "Porter"), "-remove"}));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(remove.running()) << "it did not wait for the starting port controller";

  bool closed = false;
  msg::Window window;
  ASSERT_EQ(msg::Window::create("cPorter", "Norvalent Port Controller",
                                [&](msg::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                  if (m == msg::WM_CLOSE) closed = true;
                                  return m == msg::WM_CLOSE || m == msg::WM_COMMAND ? 0 : msg::defWindowProc(h, m, w, l);
                                },
                                window),
            msg::Result::Ok);
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (remove.running() && std::chrono::steady_clock::now() < until) {
    msg::Msg m;
    while (msg::peekMessage(m, msg::Peek::Remove)) msg::dispatchMessage(m);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(remove.wait(1s), 0);
  EXPECT_TRUE(closed);
}

TEST_F(PorterRemoveTest, NothingRunningEndsAtOnceWithoutAFault) {
  testkit::ToolProcess remove;
  ASSERT_TRUE(remove.start({plat::path::join(testkit::buildProgramFolder(), "Porter"), "-remove"}));
  EXPECT_EQ(remove.wait(10s), 0);
}

}  // namespace
