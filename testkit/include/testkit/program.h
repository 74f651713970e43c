#pragma once
// A program under test as the suite runs it: the registry values it reads,
// the environment it starts with and the window it shows.
#include <plat/message.h>
#include <plat/process.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// Writes a value under the local machine's `key` (created when missing): a
// text, a number as "#<n>", or "" to remove the value.  A key that cannot
// be created fails the test.
void setRegistryValue(const char* key, const std::string& name, const std::string& value);

// Options that start a program of `programFolder` with this process's
// environment, except that NORVALENT_PROGRAM_DIR names that folder and the
// scripted box answers are `answers` (none when empty).
plat::process::StartOptions programStartOptions(const std::string& programFolder, const std::string& answers = {});

// A window of the process; 0 while it has none.
plat::message::HWND windowOf(const plat::process::Process& process);

// Field `n` (from 0) of a line of the window list a program keeps when
// NORVALENT_UI_WINDOW_LOG names a file (tab-separated: the title, ...);
// "" when the line has fewer.
std::string windowListColumn(const std::string& line, int n);

// A handle to the process whose id `currentId` gives (a window's owner, say),
// taken while it still gives that id: waits and signals through the handle
// never reach another program that is given the same id once the process
// has ended.  Empty when there is no such process.
plat::process::Process openProcessOf(const std::function<uint32_t()>& currentId);

// Sends `signal` to the process of `process`; false once it has ended.
bool signalProcess(const plat::process::Process& process, int signal);

// The running processes that this one started and let go (a port
// controller a library started, say) whose program is `name`, as handles.
std::vector<plat::process::Process> childProcesses(const std::string& name);

}  // namespace testkit
