#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <testkit/fixture.h>

#include <thread>

namespace {
using namespace plat::ipc;

class IpcTest : public testkit::SuiteRootTest {};

TEST_F(IpcTest, Smoke) {
  Mutex m;
  bool created = false;
  ASSERT_EQ(Mutex::create("m1", true, m, &created), Result::Ok);
  EXPECT_TRUE(created);
  EXPECT_EQ(m.release(), Result::Ok);
  Mutex dup;
  EXPECT_EQ(Mutex::createNew("m1", false, dup), Result::AlreadyExists);
  Event e;
  ASSERT_EQ(Event::create("e1", Event::Reset::Auto, false, e), Result::Ok);
  std::thread t([&] {
    Event e2;
    Event::open("e1", e2);
    e2.set();
  });
  EXPECT_EQ(wait(e, 5000).code(), WAIT_OBJECT_0);
  t.join();
  EXPECT_EQ(wait(e, 0).code(), WAIT_TIMEOUT);
}
}  // namespace
