// The end of a program the print server runs for a job: its last lines
// reach the server before the program's end does.
#include <plat/spool_backend.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace plat::spool::backend {
namespace {

// Waits, up to two seconds, until the server has read what this program
// wrote to its status pipe (the standard error).
void awaitStatusRead() {
  std::fflush(stderr);
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  using namespace std::chrono;
  const auto until = steady_clock::now() + seconds(2);
  int unread = 0;
  while (::ioctl(STDERR_FILENO, FIONREAD, &unread) == 0 && unread > 0 && steady_clock::now() < until)
    std::this_thread::sleep_for(milliseconds(2));
}

}  // namespace

void awaitStatusReadAtExit() {
  static bool registered = false;
  if (!registered) registered = std::atexit(awaitStatusRead) == 0;
}

}  // namespace plat::spool::backend
