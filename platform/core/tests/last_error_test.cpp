#include <plat/file.h>
#include <plat/last_error.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

// A failure other than a full disk leaves the last error as it was; a full
// disk has the system's words.
TEST(LastError, AFullDiskHasTheSystemsWords) {
  plat::SetLastError(0);
  EXPECT_EQ(plat::file::statusFromErrno(ENOENT), plat::file::Status::NotFound);
  EXPECT_EQ(plat::GetLastError(), 0u);
  EXPECT_EQ(plat::systemMessage(plat::winerr::ERROR_DISK_FULL), std::string(std::strerror(ENOSPC)) + ".");
  EXPECT_EQ(plat::systemMessage(plat::winerr::ERROR_TIMEOUT), "");
}
