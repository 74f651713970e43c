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
  TempFolder start;
  // The child enters the folder before it gives up root, so only the folder
  // itself (not its parents) must let the unknown user write.
  if (::chmod(start.path().c_str(), 0777) != 0) return run;
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    for (const char* name : {"HOME", "NORVALENT_ROOT", "XDG_DATA_HOME"}) ::unsetenv(name);
    if (::chdir(start.path().c_str()) != 0 || ::setgid(unknown) != 0 || ::setuid(unknown) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(start.path(), ec))
    run.leftBehind += std::filesystem::relative(entry.path(), start.path(), ec).string() + "\n";
  return run;
}

}  // namespace testkit
