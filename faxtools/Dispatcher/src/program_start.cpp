// Sibling programs and the port controller.
#include <dispatcher/messages.h>
#include <dispatcher/program_start.h>
#include <faxtools/settings.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/ui/message_box.h>

#include <filesystem>

namespace dispatcher {

namespace {

// The program file of a Windows-style name ("Porter.exe" is "Porter"
// here); "" when there is none.
std::string programFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  std::filesystem::path p(path);
  if (p.extension() == ".exe" || p.extension() == ".EXE") {
    p.replace_extension();
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

}  // namespace

bool startProgram(const std::vector<std::string>& arguments, const Messages& messages,
                  const std::string& currentFolder) {
  plat::process::StartOptions options;
  options.currentFolder = currentFolder;
  std::vector<std::string> command = arguments;
  if (!command.empty()) command.front() = programFile(command.front());
  plat::process::Process child;
  if (!command.empty() && !command.front().empty() &&
      plat::process::Process::start(command, options, child) == plat::process::Result::Ok)
    return true;
  messages.showPlainCaption("Message52", "Error", plat::ui::mb::Ok | plat::ui::mb::IconError);
  return false;
}

PortControllerStart startPortController(const DispatcherSettings& s, const Messages& messages, uint32_t startValue) {
  if (s.connectedForm != "Local" && s.connectedForm != "Server") return PortControllerStart::NotOwner;
  const std::string folder = s.deviceFolder();
  const std::string porter = plat::path::join(folder, "Porter.exe");
  if (programFile(porter).empty()) {
    messages.show({"Message56"}, "MessageCaption20", plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return PortControllerStart::Missing;
  }
  if (startValue != 0) return PortControllerStart::NotAsked;
  return startProgram({porter, "-n"}, messages, folder) ? PortControllerStart::Started : PortControllerStart::Failed;
}

}  // namespace dispatcher
