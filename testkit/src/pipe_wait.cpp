#include <testkit/pipe_wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace testkit {

bool endsWithoutWaitingOn(const std::string& pipe, const std::function<void()>& run, std::chrono::milliseconds bound) {
  std::promise<void> ended;
  std::atomic<bool> waited{false};
  std::thread writer([&pipe, &waited, bound, answered = ended.get_future()] {
    if (answered.wait_for(bound) == std::future_status::ready) return;
    waited = true;
    // Only an open waiting for a writer meets one: with no reader the
    // open fails at once.
    while (answered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  });
  {
    // Ends the writer however `run` ends: a thread left joinable while an
    // exception unwinds would end the whole test program.
    struct Ending {
      std::promise<void>& ended;
      std::thread& writer;
      ~Ending() {
        ended.set_value();
        writer.join();
      }
    } ending{ended, writer};
    run();
  }
  return !waited;
}

}  // namespace testkit
