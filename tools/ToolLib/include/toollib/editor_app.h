#pragma once
// The start-up that the device editors (Prefs, Dialbook) share: the program
// folder and its logs, the texts file, the device entry, the one editor of
// a device (single instance), the splash text, the connection through the
// device data service (or offline mode on a model folder from disk), the
// model folder, the editor's definitions, the registry keys the texts file
// asks for and the exchange log's settings; then the main dialog, watched
// for a stopped data service (CMfpServiceWatch).  Each editor gives its
// names and the steps that differ.
#include <toollib/exchange_log.h>
#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <plat/ui/application.h>

class QWidget;

namespace toollib {

struct EditorNames {
  const char* instancePrefix;  // the single-instance name's prefix
  const char* commLog;         // the session's log in the program folder
  const char* cfgLog;          // the definitions check's log there
  const char* splashBitmap;    // the splash window's picture there
  const char* exchangeLog;     // the exchange log's name when the registry names none
  const char* tool;            // the editor's name in the files of its unsent edits
};

// The mode of a file of the user's settings or phone book that an editor
// writes at `path`: 0600, only the user's, or the stricter mode of the file
// it replaces there.
mode_t MfpUserFileMode(const std::string& path);

class CMfpEditorApp {
 public:
  // `application` applies the one-editor-per-device rule; without one
  // (tests) any number of editors run.
  CMfpEditorApp(std::vector<std::string> arguments, const EditorNames& names,
                plat::ui::Application* application = nullptr);
  virtual ~CMfpEditorApp();
  CMfpEditorApp(const CMfpEditorApp&) = delete;
  CMfpEditorApp& operator=(const CMfpEditorApp&) = delete;

  // The rule an editor's Application is given: one editor per device, whose
  // name start-up takes once it knows the device; a later start for the
  // same device brings that editor forward and ends.
  static plat::ui::InstanceRule InstanceRule();

  // Start-up, then the main dialog: RunDialog's result; 1 when start-up
  // ended the program.
  int InitInstance();
  // 1 to go on, 0 to end.
  int StartUp();

  void SetPaths(const std::string& programFolder);
  int ConnectDevice();
  void MakeModelFolder();

  // A text of the editor's texts file; `section` without brackets.
  virtual std::string Text(const char* section, const char* key) const = 0;
  virtual const std::string& Title() const = 0;

  const std::string& DeviceName() const { return deviceName_; }
  const std::string& DeviceId() const { return deviceId_; }
  const std::string& InstanceName() const { return instanceName_; }
  // Marks the editor's main dialog: a later start for the same device
  // brings it forward (null unmarks it).  A close that comes while the
  // dialog is disabled or the session is in an exchange waits for the end
  // of it (CBusyCloseGuard).
  void MarkMainWindow(QWidget* window);
  // A forced end's edits that were not sent: `save` writes them, as FILE
  // SAVE does, to a new file of UnsentEditsFolder(),
  // "Unsent-<tool>-<device>-<yyyymmdd-hhmmss>.<extension>" ("-2" and on
  // before the extension when that name is taken; no file there is ever
  // replaced), and where they went, or that they could not be kept, is
  // logged and printed.  0, or -1 when no file could be made or `save`
  // failed.
  int KeepUnsentEdits(const std::function<int(const std::string& path)>& save);
  // The user's folder for those files: "unsent" in the suite root.
  static std::string UnsentEditsFolder();
  bool Online() const { return online_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& CfgFolder() const { return cfgFolder_; }
  const std::string& ModelFolder() const { return modelFolder_; }
  const std::string& HelpFile() const { return helpFile_; }
  CMfpSession& Session() { return session_; }
  CMfpLog& CommLog() { return commLog_; }

 protected:
  // Reads and checks the texts file; false ends the start.
  virtual bool ReadTexts() = 0;
  // Reads and checks the model's definitions (online after the device's
  // list of text objects); 0 ends the start.
  virtual int ReadDefinitions() = 0;
  // The registry keys the texts file asks to be made.
  virtual const std::vector<std::string>& AutoCreateRegistry() const = 0;
  // The exchange log the editor writes.
  virtual CExchangeLog& EditorExchangeLog() = 0;
  // The wait for a binary reply, in minutes (the texts file's text).
  virtual std::string BinaryReceiveTimeOut() const { return Text("IPCInfomation", "ReceiveTimeOut"); }
  // Once started, before the dialog.
  virtual void Started() {}
  // The main dialog until the user ends it; InitInstance's result.
  virtual int RunDialog() = 0;

  std::vector<std::string> arguments_;
  std::string deviceName_, instanceName_, deviceId_, helpFile_;
  std::string programFolder_, cfgFolder_, modelFolder_;
  bool online_ = true;
  CMfpLog commLog_, cfgLog_;
  CMfpSession session_;

 private:
  EditorNames names_;
  plat::ui::Application* application_;
};

}  // namespace toollib
