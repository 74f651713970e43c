// One master session per desktop: the session check at start-up, the
// hand-over of a later session's command line, and the release at exit.
#include <telvora/App.h>
#include <telvora/Settings.h>

#include <plat/ui/dialog_window.h>

namespace telvora {

namespace box = plat::ui;
namespace msg = plat::message;

namespace {
// How long a hand-over waits for the running session's page.
constexpr uint32_t kHandOverTimeoutMs = 30000;
}  // namespace

plat::ui::ProgramInfo TelvoraProgram() {
  plat::ui::ProgramInfo info;
  info.name = "Telvora";
  info.helpFile = "GateHelp.hlp";
  plat::ui::InstanceRule& rule = info.instance;
  rule.later = plat::ui::InstanceRule::Later::Ask;
  rule.atStart = false;
  rule.name = kSessionMutex;
  rule.message = kAddToRunningSession;
  rule.caption = kSessionTitle;
  rule.nameFailure = "Failed to create system mutex";
  rule.windowClass = plat::ui::kDialogClass;
  rule.windowTitle = kSessionTitle;
  rule.handOverTag = kHandOverTag;
  rule.handOverTimeoutMs = kHandOverTimeoutMs;
  return info;
}

bool SessionWindowAlive(msg::HWND hwnd) {
  if (hwnd == 0 || !msg::isWindow(hwnd)) return false;
  std::string text = msg::windowText(hwnd);
  if (text.size() > 100) text.resize(100);
  return !text.empty();
}

SessionCheck CheckSession(plat::ui::Application& app, const plat::registry::Key& key) {
  // Yes hands over to the master session, or to the sheet found.
  app.setHandOverTarget([&key](msg::HWND found) {
    uint32_t master = 0;
    return ReadNumber(key, value::kMasterSession, master) ? master : found;
  });
  if (app.takeInstance() != plat::ui::Application::Start::First) return SessionCheck::Stop;
  // No: the master this session displaces is recorded.
  msg::HWND previous = 0;
  if (const msg::HWND found = app.otherInstance()) {
    uint32_t master = 0;
    previous = ReadNumber(key, value::kMasterSession, master) && SessionWindowAlive(master) ? master : found;
  }
  WriteNumber(key, value::kPreviousSession, previous);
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
