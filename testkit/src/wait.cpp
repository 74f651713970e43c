#include <testkit/wait.h>

#include <sys/syscall.h>

#include <fstream>
#include <string>
#include <thread>

namespace testkit {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound, std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(step);
  }
  return true;
}

bool threadSleeps(uint32_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;
  return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

}  // namespace testkit
