#include <testkit/wait.h>

#include <plat/folder_lock.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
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

namespace {

// The device of the file system that holds `path`, as the kernel names it
// in /proc/locks: the mount's major:minor in /proc/self/mountinfo.  On
// btrfs subvolumes and some overlay mounts stat() gives another number.
std::string mountDevice(const std::string& path) {
  std::error_code ec;
  const std::string real = std::filesystem::canonical(path, ec).string();
  if (ec) return {};
  std::ifstream in("/proc/self/mountinfo");
  std::string best, device;
  // "36 35 98:0 /root /mnt/point rw ...": the third field the device, the
  // fifth the mount point (blanks in it written \040).
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, majorMinor, root, point;
    if (!(fields >> id >> parent >> majorMinor >> root >> point)) continue;
    for (size_t at; (at = point.find("\\040")) != std::string::npos;) point.replace(at, 4, " ");
    const bool under = real == point || point == "/" ||
                       (real.starts_with(point) && real.size() > point.size() && real[point.size()] == '/');
    if (under && point.size() >= best.size()) best = point, device = majorMinor;
  }
  const size_t colon = device.find(':');
  if (colon == std::string::npos) return {};
  char id[32];
  std::snprintf(id, sizeof id, "%02lx:%02lx", std::strtoul(device.c_str(), nullptr, 10),
                std::strtoul(device.c_str() + colon + 1, nullptr, 10));
  return id;
}

// Whether some process or thread waits for a lock (flock, fcntl) on the
// file or folder `path`, which another holds: a blocked request in
// /proc/locks on its inode.
bool lockAwaited(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // "1: -> FLOCK  ADVISORY  WRITE 1234 00:2a:5678 0 EOF": a request that
  // waits, its device (major:minor in hex) and inode.  The device is the
  // mount's, or stat()'s where that cannot be told.
  char statDevice[32];
  std::snprintf(statDevice, sizeof statDevice, "%02x:%02x", major(st.st_dev), minor(st.st_dev));
  const std::string device = mountDevice(path);
  const std::string inode = ":" + std::to_string(static_cast<unsigned long long>(st.st_ino)) + " ";
  const std::string ids[] = {" " + (device.empty() ? std::string(statDevice) : device) + inode,
                             " " + std::string(statDevice) + inode};
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);)
    if (line.find(" -> ") != std::string::npos &&
        (line.find(ids[0]) != std::string::npos || line.find(ids[1]) != std::string::npos))
      return true;
  return false;
}

}  // namespace

FolderLockHolder::FolderLockHolder(const std::string& folder, std::function<void()> meanwhile) {
  std::promise<void> held;
  std::future<void> taken = held.get_future();
  thread_ = std::thread([this, folder, meanwhile = std::move(meanwhile), held = std::move(held)]() mutable {
    const plat::file::FolderLock lock(folder);
    held.set_value();
    awaited_ = waitUntil([&] { return lockAwaited(folder); });
    meanwhile();
  });
  taken.wait();
}

FolderLockHolder::~FolderLockHolder() {
  if (thread_.joinable()) thread_.join();
}

bool FolderLockHolder::awaited() {
  if (thread_.joinable()) thread_.join();
  return awaited_;
}

}  // namespace testkit
