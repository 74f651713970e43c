#include <toollib/editor_app.h>

#include <toollib/busy_close.h>
#include <toollib/mfp_registry.h>
#include <toollib/service_watch.h>
#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/service.h>
#include <plat/ui/application.h>
#include <plat/unsent.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace toollib {

mode_t MfpUserFileMode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0600) : 0600;
}

CMfpEditorApp::CMfpEditorApp(std::vector<std::string> arguments, const EditorNames& names,
                             plat::ui::Application* application)
    : arguments_(std::move(arguments)), names_(names), application_(application) {
  if (!arguments_.empty()) deviceName_ = arguments_.front();
}

CMfpEditorApp::~CMfpEditorApp() = default;

int CMfpEditorApp::InitInstance() {
  online_ = true;
  if (!StartUp()) {
    session_.Close();
    return 1;
  }
  const CMfpServiceWatch watch(session_);
  return RunDialog();
}

void CMfpEditorApp::SetPaths(const std::string& programFolder) {
  programFolder_ = programFolder;
  if (!programFolder_.ends_with('/')) programFolder_ += '/';
  cfgFolder_ = programFolder_ + "CFG/";
  commLog_.SetPath(programFolder_, names_.commLog);
  cfgLog_.SetPath(programFolder_, names_.cfgLog);
}

int CMfpEditorApp::StartUp() {
  SetPaths(plat::path::programFolder());
  if (!ReadTexts()) return 0;

  CMfpDevice device;
  if (!deviceName_.empty() &&
      !MfpReadDeviceEntry(session_, deviceName_, Text("General", "ListRegKey"), Title(), device))
    return 0;
  instanceName_ = MfpInstanceName(names_.instancePrefix, deviceName_.empty() ? nullptr : &device);
  if (application_) {
    application_->setInstanceName(instanceName_);
    if (application_->takeInstance() != plat::ui::Application::Start::First) return 0;
  }

  std::unique_ptr<CSplashMessageDlg> splash;
  if (const std::string text = Text("MainWindow", "StartString"); !text.empty())
    splash = std::make_unique<CSplashMessageDlg>(text, programFolder_ + names_.splashBitmap);
  if (!ConnectDevice()) return 0;
  MakeModelFolder();
  if (!ReadDefinitions()) return 0;
  splash.reset();

  CMfpRegistry::AutoCreateAll(AutoCreateRegistry());
  EditorExchangeLog().ReadSettings(Text("General", "EnvLogFileRegKey"), Text("General", "EnvLogFileSizeRegValName"),
                                   Text("General", "EnvLogFileNameRegValName"), names_.exchangeLog, programFolder_);
  Started();
  return 1;
}

plat::ui::InstanceRule CMfpEditorApp::InstanceRule() {
  plat::ui::InstanceRule rule;
  rule.later = plat::ui::InstanceRule::Later::HandOver;
  rule.atStart = false;
  return rule;
}

void CMfpEditorApp::MarkMainWindow(QWidget* window) {
  if (application_) application_->markMainWindow(window);
  if (window)
    new CBusyCloseGuard(
        *window, [this, window] { return !window->isEnabled() || session_.Busy(); },
        // A box the session opened itself waits on its user, not on the
        // device: it may be cancelled (Cancel: the exchange fails and sends
        // nothing more).
        [this] { return session_.Busy() && !session_.AskingUser(); });
}

std::string CMfpEditorApp::UnsentEditsFolder() { return plat::unsent::folder(); }

int CMfpEditorApp::KeepUnsentEdits(const std::function<int(const std::string& path)>& save) {
  const std::string device = plat::service::fileNamePart(deviceName_.empty() ? deviceId_ : deviceName_);
  const std::string stem =
      std::string("Unsent-") + names_.tool + (device.empty() ? "" : "-" + device) + "-" + plat::unsent::stamp();
  const std::string folder = UnsentEditsFolder();
  const std::string path = plat::unsent::takeNewFile(folder, stem, Text("FileDialog", "Extension"));
  const bool kept = !path.empty() && save(path) >= 0;
  // An empty file that the save could not fill is not left behind.
  if (!kept && !path.empty()) plat::file::remove(path);
  const std::string where = !path.empty()    ? path
                            : folder.empty() ? "the suite root (there is none)"
                                             : "a new file of " + folder;
  const std::string told = kept ? "The edits not sent to the device were kept in " + where
                                : "The edits not sent to the device could not be kept in " + where;
  commLog_.Write(told);
  std::fprintf(stderr, "%s\n", told.c_str());
  return kept ? 0 : -1;
}

int CMfpEditorApp::ConnectDevice() {
  auto texts = [this](const char* section) { return [this, section](const char* key) { return Text(section, key); }; };
  MfpConfigureSession(session_, {&commLog_, texts("ErrorMessage"), Title(), Text("General", "CfpWaitTime"),
                                 Text("IPCInfomation", "MaxBufferSize"), Text("IPCInfomation", "ReceiveTimeOut"),
                                 BinaryReceiveTimeOut()});
  const auto noReply = texts("NoReplyDialog");
  return MfpOpenSession(
      session_,
      [&] {
        return MfpAskNoReply({Title(), Text("ErrorMessage", "ConnectClass1"), noReply("Retry"), noReply("Offline"),
                              noReply("Exit"), noReply("OkButton")});
      },
      cfgFolder_, deviceId_, online_);
}

void CMfpEditorApp::MakeModelFolder() {
  modelFolder_ = MfpMakeModelFolder(cfgFolder_, deviceId_, online_, commLog_, cfgLog_);
}

}  // namespace toollib
