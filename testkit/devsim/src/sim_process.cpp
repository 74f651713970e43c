// DevSim started as a process for tests.
#include <devsim/sim_process.h>

#include <plat/path.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <signal.h>
#include <unistd.h>

namespace devsim {

bool SimProcess::start(const std::string& programFolder, const std::string& folder, const SimOptions& options) {
  stop();
  error_.clear();
  const std::string faults = plat::path::join(folder, "faults.txt"), ready = plat::path::join(folder, "ready");
  recordFile_ = plat::path::join(folder, "record.txt");
  ::unlink(ready.c_str());
  ::unlink(recordFile_.c_str());
  std::vector<std::string> args = {plat::path::join(programFolder, "DevSim"), "--port", options.portName, "--faults",
                                   faults, "--record", recordFile_, "--ready", ready};
  if (!testkit::writeFile(faults, options.faults)) error_ = "cannot write " + faults;
  if (options.events) args.push_back("--events");
  const std::pair<const std::string*, const char*> extras[] = {{&options.profile, "profile"},
                                                               {&options.scanner, "scanner"}};
  for (const auto& [text, name] : extras) {
    if (text->empty()) continue;
    const std::string file = plat::path::join(folder, std::string(name) + ".ini");
    if (!testkit::writeFile(file, *text)) error_ = "cannot write " + file;
    args.push_back("--" + std::string(name));
    args.push_back(file);
  }
  if (!error_.empty()) return false;
  // A simulator left running by a test killed mid-way would keep the test's
  // output open and its port taken.
  plat::process::StartOptions tied;
  tied.endsWithStarter = true;
  if (plat::process::Process::start(args, tied, process_) != plat::ipc::Result::Ok) {
    error_ = "cannot start " + args[0];
    return false;
  }
  if (!testkit::waitUntil([&] { return plat::path::exists(ready) || !process_.running(); }) ||
      !plat::path::exists(ready)) {
    error_ = "DevSim did not start";
    stop();
    return false;
  }
  return true;
}

void SimProcess::stop() {
  if (!process_.running()) return;
  ::kill(static_cast<pid_t>(process_.id()), SIGTERM);
  process_.wait(10000);
}

void SimProcess::kill() {
  if (!process_.running()) return;
  ::kill(static_cast<pid_t>(process_.id()), SIGKILL);
  process_.wait(10000);
}

bool SimProcess::waitEnd(uint32_t ms) const { return process_.wait(ms).signalled(); }

std::vector<std::string> SimProcess::record() const {
  std::vector<std::string> lines;
  const std::string text = testkit::readFile(recordFile_);
  // Whole lines only: an entry being appended is left for the next look.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

size_t SimProcess::count(const std::string& what, int code) const {
  const std::string codeText = " code=" + std::to_string(code) + " ";
  size_t n = 0;
  for (const std::string& l : record())
    if (l.rfind(what + " ", 0) == 0 && (code < 0 || l.find(codeText) != std::string::npos)) ++n;
  return n;
}

}  // namespace devsim
