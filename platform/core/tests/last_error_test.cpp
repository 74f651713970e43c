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

// A failure the user can be told the reason of (a full disk, a read-only
// or refused place) leaves it as the last error, with the system's words;
// any other failure leaves the last error as it was.
TEST(LastError, AFullDiskAndARefusedPlaceHaveTheSystemsWords) {
  plat::SetLastError(0);
  EXPECT_EQ(plat::file::statusFromErrno(ENOENT), plat::file::Status::NotFound);
  EXPECT_EQ(plat::GetLastError(), 0u);
  const struct {
    int errnoValue;
    plat::file::Status status;
    uint32_t lastError;
    int wordsOf;
  } cases[] = {
      {ENOSPC, plat::file::Status::DiskFull, plat::winerr::ERROR_DISK_FULL, ENOSPC},
      {EROFS, plat::file::Status::AccessDenied, plat::winerr::ERROR_WRITE_PROTECT, EROFS},
      {EACCES, plat::file::Status::AccessDenied, plat::winerr::ERROR_ACCESS_DENIED, EACCES},
      {EPERM, plat::file::Status::AccessDenied, plat::winerr::ERROR_ACCESS_DENIED, EACCES},
  };
  for (const auto& c : cases) {
    plat::SetLastError(0);
    EXPECT_EQ(plat::file::statusFromErrno(c.errnoValue), c.status) << c.errnoValue;
    EXPECT_EQ(plat::GetLastError(), c.lastError) << c.errnoValue;
    EXPECT_EQ(plat::systemMessage(plat::GetLastError()), std::string(std::strerror(c.wordsOf)) + ".") << c.errnoValue;
  }
  EXPECT_EQ(plat::systemMessage(plat::winerr::ERROR_TIMEOUT), "");
}
