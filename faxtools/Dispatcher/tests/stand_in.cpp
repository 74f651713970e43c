// Stands in for a program the fax sender starts: appends its name, its
// current folder and its arguments as one line to the file named by
// DISPATCHER_STAND_IN_LOG, then ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  std::string line = std::filesystem::path(argv[0]).filename().string() + "|" +
                     std::filesystem::current_path().string();
  for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
  line += "\n";
  if (const char* log = std::getenv("DISPATCHER_STAND_IN_LOG")) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  return 0;
}
