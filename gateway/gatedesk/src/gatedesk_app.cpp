// The gateway manager's application object.
#include <gatedesk/GateDeskApp.h>

#include <gatedesk/Commands.h>
#include <gatedesk/MainFrame.h>
#include <plat/path.h>
#include <plat/ui/help.h>
#include <plat/ui/print_dialog.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "manager_box.h"

namespace gatedesk {

namespace {

// Creates the main window, centres it on the primary screen and answers the application-wide
// commands that the window passes back through a callback. InitInstance has to run first: it sets
// mainWindow_, which the about box, the help calls and the print setup all take as their window.
constexpr uint32_t kHelpQuit = 0x0002;
constexpr uint32_t kHelpFinder = 0x000B;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : AboutBox({{IDC_ABOUT_TEXT, std::string("Telvora Gateway Manager\nVersion ") + kManagerVersion}}, QIcon(), 0,
               parent) {
  setCaption("About Telvora Gateway Manager");
}

plat::ui::ProgramInfo GateDeskProgram() {
  plat::ui::ProgramInfo info;
  info.name = "GateDesk";
  info.helpFile = "GateHelp.hlp";
  info.instance.later = plat::ui::InstanceRule::Later::Refuse;
  info.instance.name = kInstanceMutex;
  info.instance.message = "Telvora Gateway Manager is already running";
  info.instance.caption = kManagerTitle;
  return info;
}

CGateDeskApp::CGateDeskApp() = default;

CGateDeskApp::~CGateDeskApp() = default;

// Built from the program's folder, so the result does not depend on the current directory.
std::string CGateDeskApp::HelpFile() { return plat::path::programFolder() + "/GateHelp.hlp"; }

bool CGateDeskApp::InitInstance() {
  frame_ = std::make_unique<CMainFrame>(history_, [this](int id) { return OnAppCommand(id); });
  // A borrowed pointer: frame_ owns the window, so this is valid only while frame_ holds it.
  mainWindow_ = frame_.get();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frame_->frameGeometry();
    // With an available area of 1920 by 1040 at the origin, an 800 by 600 frame gets its top left
    // at (560, 220).
    r.moveCenter(screen->availableGeometry().center());
    frame_->move(r.topLeft());
  }
  frame_->show();
  frame_->SetTitle(kManagerTitle);
  return true;
}

int CGateDeskApp::ExitInstance() {
  plat::ui::winHelp(mainWindow_, "GateHelp.hlp", kHelpQuit, 0);
  return 0;
}

bool CGateDeskApp::OnAppCommand(int id) {
  switch (id) {
    case cmd::kAbout: OnAppAbout(); return true;
    case cmd::kHelpTopic: OnHelpTopic(); return true;
    case cmd::kPrintSetup: OnFilePrintSetup(); return true;
    // False tells the caller that the id was not handled here.
    default: return false;
  }
}

void CGateDeskApp::OnAppAbout() {
  CAboutDlg dlg(mainWindow_);
  dlg.DoModal();
}

void CGateDeskApp::OnHelpTopic() { plat::ui::winHelp(mainWindow_, HelpFile(), kHelpFinder, 0); }

void CGateDeskApp::OnFilePrintSetup() {
  plat::ui::PrintDialogRequest request;
  request.setupOnly = true;
  plat::ui::printDialog(mainWindow_, request);
}

}  // namespace gatedesk
