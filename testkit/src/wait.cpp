#include <testkit/wait.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>

#include <cstdio>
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

bool lockAwaited(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // "1: -> FLOCK  ADVISORY  WRITE 1234 00:2a:5678 0 EOF": a request that
  // waits, its device (major:minor in hex) and inode.
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);)
    if (line.find(" -> ") != std::string::npos && line.find(id) != std::string::npos) return true;
  return false;
}

}  // namespace testkit
