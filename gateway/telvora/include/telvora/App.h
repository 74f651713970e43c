#pragma once
// The send client's application: start-up in its fixed order (the mail
// check first, then the registration switches, the session check, the
// put-back of a hand-off cut short, the auto-dial list index, the sheet),
// one master session per desktop with the hand-over of later sessions'
// command lines, and the property sheet with its four pages.
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>
#include <plat/ui/property_sheet.h>
#include <telvora/Pages.h>

#include <memory>
#include <string>

namespace telvora {

inline constexpr const char* kSessionTitle = "Telvora Fax Gateway";
inline constexpr const char* kSessionMutex = "TELVORAMUTEX";
inline constexpr const char* kAddToRunningSession =
    "Do you want to add the attachment to the Telvora session already running? \nIf you click NO, a new Telvora "
    "session will be created.";
inline constexpr const char* kVersionText = "2.1.29";
// Commands of the sheet's window.
inline constexpr uint32_t kWmSysCommand = 0x0112;
inline constexpr uint64_t kAboutCommand = 16;
inline constexpr uint64_t kHelpCommand = 57670;

// The program: one session check at its step of the start-up (below).
plat::ui::ProgramInfo TelvoraProgram();

// A window that still exists: its text (at most 100 characters) is not empty.
bool SessionWindowAlive(plat::message::HWND hwnd);

enum class SessionCheck { Stop, GoOn };
// Finds a running session's sheet: Yes hands the command line over to the
// master and stops; No records the displaced master and goes on.  The
// application holds the session mutex while the session runs.
SessionCheck CheckSession(plat::ui::Application& app, const plat::registry::Key& key);
// At exit: mastership goes back to the previous session, else to any
// other session's sheet.
void ReleaseSession(const plat::registry::Key& key, plat::message::HWND ownPage);

// The gateway printer's set-up, run by the two registration switches.
// Each gives what the user is told when it could not do its work: the
// printer not made (its driver's files missing, the print system not
// answering), its queue not set up (the server refused, or the queue names
// no suite root and is left to whichever root prints to it), or the
// printer staying; empty when it was done.
std::string InstallGatewayPrinter();
std::string RemoveGatewayPrinter();

// The suite's about box with the client's name and version.
class CAboutDlg : public plat::ui::AboutBox {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

class NorvalentFax : public plat::ui::PropertySheet {
 public:
  explicit NorvalentFax(ClientState& state, QWidget* parent = nullptr);
  ~NorvalentFax() override;

  SendFax* SendPage() const { return send_; }
  Options* UserPage() const { return options_; }
  FaxGateway* GatewayPage() const { return gateway_; }
  CADGWTab* AutoDialPage() const { return autoDial_; }
  plat::message::HWND Handle() const { return hwnd_; }
  static std::string SendToolTip();
  void ShowAbout();
  void ShowHelp();

 protected:
  // A send disables the sheet until it ends: a close of the disabled sheet
  // (the window system's, or one another program sends) does nothing then,
  // so that a fax that did not go stays on the page; an end forced by a
  // signal or by another client destroying the window comes after the send.
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  int64_t windowProc(plat::message::HWND h, uint32_t m, uint64_t w, int64_t l);
  // Keeps the sheet within its screen: in a font too tall for it, the
  // pages give up the empty room below their lowest controls, all by the
  // same height, so that no control is cut or moved.
  void fitToScreen();
  bool closeAfterSend_ = false;
  SendFax* send_;
  Options* options_;
  FaxGateway* gateway_;
  CADGWTab* autoDial_;
  plat::message::HWND hwnd_ = 0;
};

class CTelvoraApp {
 public:
  CTelvoraApp();
  ~CTelvoraApp();
  // Start-up to exit; the process's exit code.
  int InitInstance(plat::ui::Application& app);
  ClientState& State() { return state_; }

 private:
  std::unique_ptr<CVornMapi> service_;
  ClientState state_;
};

// The program's main: the application, start-up and the sheet.
int TelvoraMain(int argc, char** argv);

}  // namespace telvora
