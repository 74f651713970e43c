#include "service.h"

#include "datakeeper/cfplib_loader.h"
#include "datakeeper/file_map.h"
#include "datakeeper/main_thread.h"
#include "datakeeper/trace.h"
#include "datakeeper/trace_thread.h"

#include <conduit/IpcMsg.h>
#include <conduit/IpcTrace.h>

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/service.h>
#include <plat/text.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace datakeeper::service {

namespace {

// Every trace line of the process goes into the trace channel.
class CChannelTraceSink : public CTraceSink {
 public:
  void Write(std::string_view line) override { MfpTraceString(std::string(line).c_str()); }
};

std::string Format(const char* pattern, const std::string& word) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, word.c_str());
  return text;
}

std::string OwnProgram() { return plat::path::programFile(); }

// Whether a box can be shown: a display, or a platform that Qt is told to
// use.
bool CanShowBoxes() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// The text of an install or a removal: in the trace channel only when
// quiet, else in a box as well (on the terminal without a display).
void Show(const std::string& text, bool quiet, int& argc, char** argv) {
  DkTrace("%s\n", text.c_str());
  if (quiet) return;
  if (!CanShowBoxes()) {
    std::printf("%s\n", text.c_str());
    return;
  }
  plat::ui::Application app(argc, argv, {.name = "DataKeeper"});
  if (app.start() != plat::ui::Application::Start::First) {
    std::printf("%s\n", text.c_str());
    return;
  }
  auto answers = plat::ui::script::answersFromEnvironment();
  plat::ui::messageBox(nullptr, text, kBoxCaption,
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning | plat::ui::mb::TopMost);
}

int Install(std::string& text) {
  plat::service::InstallOptions options;
  options.program = OwnProgram();
  options.autoStart = true;
  options.unitFolder = plat::service::defaultUnitFolder();
  const plat::service::Result r = plat::service::install(kServiceName, options);
  DkTrace("CDataKeeperService: install of %s: %s (%d)\n", options.program.c_str(), plat::ipc::describe(r),
          static_cast<int>(r));
  const bool ok = r == plat::service::Result::Ok;
  text = Format(ok ? "[%s] service is succesfully installed!" : "[%s] service install failed!", kServiceName);
  return ok ? 0 : static_cast<int>(r);
}

int Remove(std::string& text) {
  const plat::service::Result r = plat::service::uninstall(kServiceName);
  DkTrace("CDataKeeperService: removal: %s (%d)\n", plat::ipc::describe(r), static_cast<int>(r));
  const bool ok = r == plat::service::Result::Ok;
  text = Format(ok ? "[%s] service is succesfully uninstalled!" : "[%s] service uninstall failed!", kServiceName);
  return ok ? 0 : static_cast<int>(r);
}

int CommandLine(const std::vector<std::string>& words, int& argc, char** argv) {
  const bool quiet = words.size() > 1 && plat::text::iequals(words[1], "/quiet");
  std::string text;
  int code = -1;
  if (plat::text::iequals(words[0], "/install"))
    code = Install(text);
  else if (plat::text::iequals(words[0], "/remove"))
    code = Remove(text);
  else
    text = Format("parameter %s is not supported!", words[0]);
  Show(text, quiet, argc, argv);
  return code;
}

// The trace thread, confirmed, and the main thread, started; the readiness
// event is set by the main thread once it serves.
bool StartService(MfpTraceThread& trace, CDataKeeperMainThread& main, plat::ipc::Event& ready,
                  const Settings& settings) {
  if (!trace.BeginThread()) {
    DkTrace("CDataKeeperService::StartService() - the trace thread does not start\n");
    return false;
  }
  if (!trace.WaitInitCompleteEv(settings.traceStartWaitMs)) {
    DkTrace("CDataKeeperService::StartService() - the trace thread is not ready; the data management ends\n");
    return false;
  }
  main.SetOnReady([&ready] {
    if (ready.set() == plat::ipc::Result::Ok)
      DkTrace("CDataKeeperService::SetInProcessEvent() - the service serves\n");
    else
      DkTrace("CDataKeeperService::SetInProcessEvent() failed\n");
  });
  main.SetWakeOnToolMessage(settings.wakeOnToolMessage);
  CMainThreadInitInfo info;
  info.m_pszTermEventName = TERM_EVENT_NAME;
  if (!main.Init(info) || !main.BeginThread() || !main.Resume()) {
    DkTrace("CDataKeeperService::StartService() - the main thread does not start\n");
    return false;
  }
  DkTrace("CDataKeeperService::StartService() - the main thread %u runs\n", main.ThreadId());
  return true;
}

// The service from start to stop: the stop request of the service module,
// or the main thread's own end, ends it.
int ServiceMain(plat::service::Control& control, plat::ipc::Event& ready, const Settings& settings) {
  auto trace = std::make_unique<MfpTraceThread>(plat::path::join(plat::path::programFolder(), kTraceLogName),
                                                IPC_TRACE_CHANNEL);
  CDataKeeperMainThread main;
  int code = -1;
  if (StartService(*trace, main, ready, settings)) {
    const plat::ipc::WaitResult w = plat::ipc::waitAny({&control.stopEvent(), &main.Handle()});
    code = w.signalled() && w.index == 0 ? 0 : -1;
    if (code != 0) DkTrace("CDataKeeperService::ServiceMain() - the main thread ended on its own\n");
  }
  // ServiceTermination: the main thread, then the trace thread.
  main.TerminateThread();
  trace->SetTermEv();
  if (!trace->WaitTermCompleteEv(kTraceTermWaitMs)) std::fputs("DataKeeper: the trace thread does not end\n", stderr);
  trace.reset();
  return code;
}

int RunService() {
  plat::ipc::Event ready;
  if (plat::ipc::Event::createNew(INPROCESS_EVENT_NAME, plat::ipc::Event::Reset::Manual, false, ready) !=
      plat::ipc::Result::Ok) {
    DkTrace("CDataKeeperService::CreateInProcessEvent() - the service runs already\n");
    return -1;
  }
  const std::string folder = plat::path::programFolder();
  if (folder.empty() || ::chdir(folder.c_str()) != 0) {
    DkTrace("CDataKeeperService: the folder %s cannot be entered\n", folder.c_str());
    return -1;
  }
  const Settings settings = ReadSettings(plat::path::join(folder, kMfpCtrlCfgName));
  int code = plat::service::run(kServiceName, [&](plat::service::Control& control) {
    return ServiceMain(control, ready, settings);
  });
  if (code == -1 && plat::service::lastStartResult() != plat::service::Result::Ok)
    DkTrace("CDataKeeperService::RegisterService() - %s\n", plat::ipc::describe(plat::service::lastStartResult()));
  ready.reset();
  return code;
}

}  // namespace

Settings ReadSettings(const std::string& cfgPath) {
  Settings s;
  const int32_t wait = plat::profile::getInt("service", "TraceStartWait", static_cast<int32_t>(s.traceStartWaitMs), cfgPath);
  if (wait >= 0) s.traceStartWaitMs = static_cast<uint32_t>(wait);
  s.wakeOnToolMessage = plat::profile::getInt("service", "WakeOnToolMessage", 1, cfgPath) != 0;
  return s;
}

int Main(int argc, char** argv) {
  CChannelTraceSink sink;
  CScopedTraceSink scoped(&sink);
  std::vector<std::string> words(argv + 1, argv + argc);
  return words.empty() ? RunService() : CommandLine(words, argc, argv);
}

}  // namespace datakeeper::service
