#pragma once
// The gateway manager's application: one instance per machine (a named
// mutex that the program's start-up holds), the main frame with its
// document and view, the about box and the help file beside the program.
#include <gatedesk/GateDeskDoc.h>
#include <plat/ui/application.h>
#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>

#include <memory>
#include <string>

namespace gatedesk {

class CMainFrame;

inline constexpr const char* kInstanceMutex = "Active Telvora Gateway Manager";
inline constexpr const char* kManagerVersion = "2.1.29";
inline constexpr int IDC_ABOUT_TEXT = 1075;

// The suite's about box with the manager's name and version.
class CAboutDlg : public plat::ui::AboutBox {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// The program: a second start shows "... is already running" and ends.
plat::ui::ProgramInfo GateDeskProgram();

class CGateDeskApp {
 public:
  CGateDeskApp();
  ~CGateDeskApp();

  // Start-up: the main frame, centred and titled.
  bool InitInstance();
  // The end: the help file closes.
  int ExitInstance();
  bool OnAppCommand(int id);

  void OnAppAbout();
  void OnHelpTopic();
  void OnFilePrintSetup();

  CMainFrame* MainFrame() const { return frame_.get(); }
  ManagerHistory& History() { return history_; }
  // The help file: "GateHelp.hlp" beside the program.
  static std::string HelpFile();

 private:
  ManagerHistory history_;
  std::unique_ptr<CMainFrame> frame_;
  QWidget* mainWindow_ = nullptr;
};

}  // namespace gatedesk
