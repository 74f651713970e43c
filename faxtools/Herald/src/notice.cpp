#include <herald/notice.h>

#include <mfp/settings.h>

#include <plat/cmdline.h>
#include <plat/process.h>
#include <plat/profile.h>

#include <cctype>

namespace herald {
namespace {

constexpr const char* kDisplayItem = "DisplayItem";

std::string ReadItem(const std::string& cfgPath, const char* key, uint32_t size) {
  std::string buffer(size, '\0');
  const uint32_t n = plat::profile::getString(kDisplayItem, key, "", buffer.data(), size, cfgPath);
  buffer.resize(n);
  return buffer;
}

}  // namespace

Start ParseCommandLine(std::string_view line) {
  Start s;
  if (line.substr(0, 2) != "-s") return s;
  s.mode = Mode::Scan;
  const std::string_view number = line.size() > 3 ? line.substr(3) : std::string_view();
  size_t digits = 0;
  while (digits < number.size() && std::isdigit(static_cast<unsigned char>(number[digits]))) ++digits;
  s.missingWindow = digits == 0;
  uint64_t window = 0;
  for (size_t i = 0; i < digits && window <= UINT32_MAX; ++i) window = window * 10 + uint64_t(number[i] - '0');
  // A window number is 32 bits; a longer one names no window.
  s.answerWindow = window > UINT32_MAX ? 0 : static_cast<plat::message::HWND>(window);
  return s;
}

Texts ReadTexts(const std::string& cfgPath, Mode mode) {
  const bool scan = mode == Mode::Scan;
  return {ReadItem(cfgPath, scan ? "ScnHeraldCaption" : "HeraldCaption", 260),
          ReadItem(cfgPath, scan ? "ScnHeraldMessage" : "HeraldMessage", 260),
          ReadItem(cfgPath, scan ? "ScnHeraldButton1" : "HeraldButton1", 260),
          ReadItem(cfgPath, scan ? "ScnHeraldButton2" : "HeraldButton2", 260)};
}

std::vector<std::string> ProgramCommand(const std::string& cfgPath) {
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfgPath);
  char name[260] = {};
  std::string folder;
  if (!keys.faxSubkey.empty() &&
      mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.faxSubkey, "SOFTWARE NAME", name, sizeof name, "")) {
    const std::string_view text(name);
    const size_t at = text.find_last_of("\\/");
    if (at != std::string_view::npos) folder = std::string(text.substr(0, at + 1));
  }
  const std::string process = ReadItem(cfgPath, "HeraldProcess", 256);
  if (folder.empty()) return {};
  // The program is the first word of the command in that folder (which may
  // hold blanks); the other words are its arguments.
  std::vector<std::string> args = plat::cmdline::split(process, true);
  if (args.empty() || args.front().empty()) return {};
  args.front() = folder + args.front();
  return args;
}

bool StartProgram(const std::vector<std::string>& command) {
  if (command.empty()) return false;
  plat::process::Process child;
  return plat::process::Process::start(command, {}, child) == plat::ipc::Result::Ok;
}

bool PostAnswer(plat::message::HWND window, int64_t answer) {
  if (window == 0 || !plat::message::isWindow(window) || plat::message::windowClassName(window) != kPorterClass)
    return false;
  return plat::message::postMessage(window, plat::message::WM_COMMAND, kReceiveNoticeCommand, answer) ==
         plat::ipc::Result::Ok;
}

}  // namespace herald
