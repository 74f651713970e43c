#include <plat/last_error.h>

#include <gtest/gtest.h>

#include <thread>

TEST(LastError, IsKeptPerThread) {
  plat::SetLastError(plat::winerr::ERROR_INSUFFICIENT_BUFFER);
  uint32_t other = 1;
  std::thread t([&] {
    other = plat::GetLastError();
    plat::SetLastError(plat::winerr::ERROR_ALREADY_EXISTS);
  });
  t.join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(plat::GetLastError(), plat::winerr::ERROR_INSUFFICIENT_BUFFER);
}
