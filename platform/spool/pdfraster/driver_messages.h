#pragma once
// The driver's filter's messages to the server, passed on through this
// filter line by line as they come, its last ERROR line kept.  The
// rasterisers' page lines that follow a driver's failure take its words'
// place as the printer's state; the kept line, said again once they have
// ended, puts the driver's reason back there.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

namespace nvpdfraster {

class DriverMessages {
 public:
  // Standard error becomes the pipe for the children started until
  // `started`; nothing changes when no pipe can be made.
  void redirect() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    own_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (own_ < 0 || ::dup2(pipe_[1], STDERR_FILENO) < 0) {
      close();
      return;
    }
  }
  // Standard error is this filter's again; the lines are passed on.
  void started() {
    if (own_ < 0) return;
    ::dup2(own_, STDERR_FILENO);
    ::close(own_);
    own_ = -1;
    ::close(pipe_[1]);
    pipe_[1] = -1;
    relay_ = std::thread([this] { relay(); });
  }
  // Waits until the children that hold the pipe have ended; the last ERROR
  // line they wrote, without its line end.
  const std::string& lastError() {
    if (relay_.joinable()) relay_.join();
    return lastError_;
  }
  ~DriverMessages() {
    if (relay_.joinable()) relay_.join();
    close();
  }

 private:
  void close() {
    for (int& fd : pipe_)
      if (fd >= 0) ::close(fd), fd = -1;
    if (own_ >= 0) ::close(own_), own_ = -1;
  }
  void relay() {
    std::string pending;
    char block[4096];
    for (ssize_t n; (n = ::read(pipe_[0], block, sizeof block)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      pending.append(block, size_t(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        pass(std::string_view(pending).substr(0, end + 1));
    }
    if (!pending.empty()) pass(pending + "\n");
  }
  // One whole line in one write, so that this filter's own lines never
  // fall inside it.
  void pass(std::string_view line) {
    if (line.starts_with("ERROR:")) lastError_ = line.substr(0, line.size() - 1);
    for (size_t at = 0; at < line.size();) {
      const ssize_t n = ::write(STDERR_FILENO, line.data() + at, line.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      at += size_t(n);
    }
  }

  int pipe_[2] = {-1, -1};
  int own_ = -1;
  std::thread relay_;
  std::string lastError_;
};

}  // namespace nvpdfraster
