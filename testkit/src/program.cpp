/*
 * Prepares and observes programs that tests start as separate processes. Registry values and an
 * environment are set up before the start; afterwards a program's window or children can be found
 * and signals sent to it. A process number can pass to another process once its owner ends, so
 * where a handle is taken by number, the identity is checked again afterwards. The search for
 * children relies on this by handing openProcessOf a fresh look at /proc.
 */
#include <testkit/program.h>

#include <plat/registry.h>
#include <plat/ui/script_env.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <sys/syscall.h>
#include <unistd.h>

namespace testkit {

namespace reg = plat::registry;

// The form of the value chooses the action: empty deletes the name, "#10" stores the number 10,
// and other text is stored as a string. A failed ASSERT leaves only this function, so the calling
// test goes on.
void setRegistryValue(const char* key, const std::string& name, const std::string& value) {
  reg::Key k;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, key, k), reg::Result::Ok);
  if (value.empty()) k.deleteValue(name);
  else if (value[0] == '#') k.setDword(name, static_cast<uint32_t>(std::stoul(value.substr(1))));
  else k.setString(name, value);
}

plat::process::StartOptions programStartOptions(const std::string& programFolder, const std::string& answers) {
  std::vector<std::string> env;
  // Inherited settings are dropped first, so that none stands beside the new one; without answers
  // the child gets no answers variable at all.
  for (std::string& v : plat::process::currentEnvironment())
    if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind(plat::ui::script::kAnswersVariable, 0) != 0)
      env.push_back(std::move(v));
  env.push_back("NORVALENT_PROGRAM_DIR=" + programFolder);
  if (!answers.empty()) env.push_back(std::string(plat::ui::script::kAnswersVariable) + "=" + answers);
  plat::process::StartOptions o;
  o.environment = env;
  return o;
}

plat::message::HWND windowOf(const plat::process::Process& process) {
  for (plat::message::HWND h : plat::message::enumWindows()) {
    uint32_t pid = 0;
    plat::message::windowThreadProcessId(h, &pid);
    if (pid == process.id()) return h;
  }
  return 0;
}

// Columns are separated by tabs and counted from 0; a line with too few of them gives an empty
// string.
std::string windowListColumn(const std::string& line, int n) {
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i <= n; ++i)
    if (!std::getline(fields, field, '\t')) return "";
  return field;
}

// An id of 0 stands for no process. The callback is asked twice and must look afresh each time, or
// the second check proves nothing.
plat::process::Process openProcessOf(const std::function<uint32_t()>& currentId) {
  plat::process::Process p;
  const uint32_t id = currentId();
  if (id == 0 || plat::process::Process::open(id, p) != plat::ipc::Result::Ok) return {};
  // Still named after the handle was taken: the handle is of that process.
  if (currentId() != id || !p.running()) return {};
  return p;
}

bool signalProcess(const plat::process::Process& process, int signal) {
  // A pidfd stays tied to one process, so the signal cannot reach a later process that was given
  // the same number.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(process.id()), 0));
  if (fd < 0) return false;
  // The process still runs after the descriptor was opened: both are of it.
  const bool sent = process.running() && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
  ::close(fd);
  return sent;
}

std::vector<plat::process::Process> childProcesses(const std::string& name) {
  const pid_t me = ::getpid();
  // Whether `pid` is a child of ours running `name`, by its status line.
  const auto ours = [&](uint32_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (f == nullptr) return false;
    char comm[64] = {};
    char state = 0;
    int parent = 0;
    // The name may contain blanks, so it is read up to the closing bracket. The kernel keeps at
    // most 15 characters of it, so a longer name to look for never matches.
    const bool read = std::fscanf(f, "%*d (%63[^)]) %c %d", comm, &state, &parent) == 3;
    std::fclose(f);
    return read && parent == me && comm == name;
  };
  std::vector<plat::process::Process> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string leaf = entry.path().filename().string();
    // Entries that are not all digits are no processes, and stoul would throw on them.
    if (leaf.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<uint32_t>(std::stoul(leaf));
    plat::process::Process p = openProcessOf([&] { return ours(pid) ? pid : 0u; });
    if (p.valid()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace testkit
