#include <testkit/suite_root.h>
#include <testkit/without_suite_root.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testkit {

bool canRunWithoutSuiteRoot() { return ::geteuid() == 0; }

RunWithoutSuiteRoot runWithoutSuiteRoot(const std::function<int()>& body) {
  RunWithoutSuiteRoot run;
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  // In /tmp, not in the test's own temporary folder: the unknown user must
  // reach the start folder by its whole path too, as a user reaches the
  // folder a program was started in.
  char made[] = "/tmp/norvalent-start-XXXXXX";
  if (::mkdtemp(made) == nullptr) return run;
  const std::string start = made;
  const pid_t child = ::chmod(made, 0777) == 0 ? ::fork() : -1;
  if (child == 0) {
    for (const char* name : {"HOME", "NORVALENT_ROOT", "XDG_DATA_HOME"}) ::unsetenv(name);
    if (::chdir(made) != 0 || ::setgid(unknown) != 0 || ::setuid(unknown) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(start, ec))
      run.leftBehind += std::filesystem::relative(entry.path(), start, ec).string() + "\n";
  }
  removeTree(start);
  return run;
}

}  // namespace testkit
