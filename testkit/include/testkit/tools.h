#pragma once
// Outside programs the tests compare against (libtiff's tools, netpbm,
// poppler, the suite's own programs), run without a shell.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct ToolRun {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;    // standard output, unless it went to a file
  std::string err;    // standard error
  bool ok() const { return exitCode == 0; }
};

// Runs argv[0] (searched on PATH unless it names a path) with the other
// arguments.  Standard input is empty; standard output goes to `outFile`
// when one is given.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& outFile = "");

// A program that runs beside the test (a server, the holder of a file, a
// terminal program), started without a shell.  Its standard input is a pipe
// that write() feeds and closeInput() ends, its standard output a pipe that
// readLine() reads (or the test's, for a server that prints as it likes);
// standard error stays the test's.  The object ends it (stop()) and reaps
// it; it is killed too when the thread that started it ends (a test that
// crashes leaves no server behind).
class ToolProcess {
 public:
  ToolProcess() = default;
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  enum class Output { Piped, Inherited };
  // Starts argv[0] (searched on PATH unless it names a path).
  bool start(const std::vector<std::string>& argv, Output output = Output::Piped);
  int pid() const { return pid_; }
  // Whether it still runs.
  bool running();
  // The next line of its output without the line end; nothing when the
  // output ended or `bound` passed first.
  std::optional<std::string> readLine(std::chrono::milliseconds bound);
  bool write(std::string_view bytes);
  void closeInput();
  // Waits up to `bound` for its end; its exit code, or -1 when it still
  // runs or was ended by a signal.
  int wait(std::chrono::milliseconds bound);
  // SIGTERM, then SIGKILL when it has not ended within the grace time.
  void stop(int graceSeconds = 10);

 private:
  bool reap();  // true once it has ended
  int pid_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
  int in_ = -1, out_ = -1;
  std::string pending_;
};

// An owner mark in plat::process::ownerMark's form ("<pid>@<start>") of a
// process that has ended: a child of this one, started and reaped here, as
// a writer killed mid-way leaves its mark in a file.
std::string goneOwnerMark();

}  // namespace testkit
