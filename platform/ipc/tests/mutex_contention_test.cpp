// A mutex that its owner takes and drops at once, again and again, while
// another thread waits for it: every wait must end.
#include <plat/ipc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MutexContention, WaitersAreWokenWhenTheOwnerRetakesQuickly) {
  plat::ipc::Mutex first;
  ASSERT_EQ(plat::ipc::Mutex::createNew("Contention.Lock", false, first), plat::ipc::Result::Ok);
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      plat::ipc::Mutex m;
      ASSERT_EQ(plat::ipc::Mutex::open("Contention.Lock", m), plat::ipc::Result::Ok);
      for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(plat::ipc::wait(m).signalled());
        ++counter;
        ASSERT_EQ(m.release(), plat::ipc::Result::Ok);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
