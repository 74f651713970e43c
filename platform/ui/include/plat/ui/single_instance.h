#pragma once
// One running instance of a program per suite root: a lock file in the
// root's runtime folder, and a local socket on which later instances hand
// their command line to the first.  Names come from the suite root, so that
// programs under different roots (parallel tests) never meet.
#include <plat/export.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class PLAT_EXPORT SingleInstance {
 public:
  explicit SingleInstance(std::string key);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role { First, Later, Failed };
  // Takes the lock: First when this is the only instance, Later when another
  // holds it, Failed when the lock file cannot be made.
  Role acquire();

  // First instance: receives the command lines of later instances in the
  // thread's Qt event loop.  False when the socket cannot be opened.
  bool listen(std::function<void(const std::vector<std::string>& args)> onCommandLine);

  // Later instance: hands the arguments to the first and waits for its
  // receipt.  False when no first instance took them within the time.
  bool handOver(const std::vector<std::string>& args, int timeoutMs = 5000);

  // The lock file and the socket name.
  const std::string& lockFile() const { return lockFile_; }
  const std::string& serverName() const { return serverName_; }

 private:
  struct Server;
  std::string lockFile_;
  std::string serverName_;
  int lockFd_ = -1;
  std::unique_ptr<Server> server_;
};

}  // namespace plat::ui
