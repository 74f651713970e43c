// One master session per desktop: the session check at start-up, the
// hand-over of a later session's command line, and the release at exit.
#include <telvora/App.h>
#include <telvora/Settings.h>

#include <plat/ui/dialog_window.h>
#include <plat/ui/message_box.h>

namespace telvora {

namespace box = plat::ui;
namespace msg = plat::message;

namespace {
// How long a hand-over waits for the running session's page.
constexpr uint32_t kHandOverTimeoutMs = 30000;
}  // namespace

std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

bool SessionWindowAlive(msg::HWND hwnd) {
  if (hwnd == 0 || !msg::isWindow(hwnd)) return false;
  std::string text = msg::windowText(hwnd);
  if (text.size() > 100) text.resize(100);
  return !text.empty();
}

SessionCheck CheckSession(const plat::registry::Key& key, const std::string& commandLine, plat::ipc::Mutex& mutex) {
  const msg::HWND found = box::findDialogWindow(kSessionTitle);
  if (found) {
    const int answer = box::messageBox(nullptr, kAddToRunningSession, kSessionTitle, box::mb::YesNo);
    uint32_t master = 0;
    const bool haveMaster = ReadNumber(key, value::kMasterSession, master);
    if (answer == box::id::Yes) {
      const msg::HWND target = haveMaster ? master : found;
      msg::CopyData data;
      data.dwData = kHandOverTag;
      data.cbData = static_cast<uint32_t>(commandLine.size() + 1);
      data.lpData = commandLine.c_str();
      // A hand-over to a window that is gone is lost without a message.
      msg::sendMessageTimeout(target, msg::WM_COPYDATA, 0, reinterpret_cast<int64_t>(&data), kHandOverTimeoutMs);
      return SessionCheck::Stop;
    }
    WriteNumber(key, value::kPreviousSession, haveMaster && SessionWindowAlive(master) ? master : found);
    return SessionCheck::GoOn;
  }
  if (plat::ipc::Mutex::create(kSessionMutex, false, mutex) != plat::ipc::Result::Ok) {
    box::messageBox(nullptr, "Failed to create system mutex", kSessionTitle, box::mb::Ok);
    return SessionCheck::Stop;
  }
  WriteNumber(key, value::kPreviousSession, 0);
  return SessionCheck::GoOn;
}

void ReleaseSession(const plat::registry::Key& key, msg::HWND ownPage) {
  uint32_t master = 0;
  if (!ReadNumber(key, value::kMasterSession, master) || master != ownPage || ownPage == 0) return;
  uint32_t previous = 0;
  if (ReadNumber(key, value::kPreviousSession, previous) && previous != 0 && SessionWindowAlive(previous)) {
    WriteNumber(key, value::kMasterSession, previous);
    return;
  }
  if (const msg::HWND other = box::findDialogWindow(kSessionTitle)) WriteNumber(key, value::kMasterSession, other);
}

}  // namespace telvora
