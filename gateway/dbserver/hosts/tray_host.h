#pragma once
// The tray host of the database server: a hidden message window of class
// "DBServer_Class" by which other programs find the server, the listener
// on a thread of its own, and the tray icon with its menu (Exit, Launch
// Telvora Gateway Manager, About).  Boxes go through a TrayUi so that the
// program shows them and tests answer them; while one is up, a window of
// class "#32770" with the box's caption exists, as other processes look
// for it.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <plat/message.h>

#include "gatedb/server.h"
#include "ports_dialog.h"

namespace plat::ui {
class TrayIcon;
}

namespace gatedb::tray {

inline constexpr const char* kWindowClass = "DBServer_Class";
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kManagerKey = "Software\\Telvora\\Telvora Gateway Manager\\2.00.000";

// The program's strings by number.
const char* DBServer_String(int id);

// Menu commands.  "Ports..." sets the ports of the server and of this
// machine's clients and whether it serves the network, and listens anew.
inline constexpr int kCmdExit = 101;
inline constexpr int kCmdAbout = 102;
inline constexpr int kCmdLaunch = 103;
inline constexpr int kCmdPorts = 104;

struct TrayUi {
  std::function<int(const std::string& text, const std::string& caption, unsigned style)> box;
  std::function<void(const std::string& text, const std::string& caption)> about;  // the about box
  std::function<void(int code)> quit;  // ends the message loop
  std::function<bool(PortsChoice& choice)> ports;  // the ports dialog; false: cancelled
};

// The program file of the manager for a "GateDeskInstallationPath" value.
std::string managerProgram(const std::string& installationPath);

class DbServerTray {
 public:
  explicit DbServerTray(TrayUi ui);
  ~DbServerTray();
  DbServerTray(const DbServerTray&) = delete;
  DbServerTray& operator=(const DbServerTray&) = delete;

  // The start: false when the program must end now (the window cannot be
  // made).  `withListener` false leaves the listener out (tests of the
  // window and menu).
  bool start(bool withListener = true);
  // A menu command, as the tray menu or WM_COMMAND gives it.
  void command(int id);
  // Removes the icon and the window and stops the listener.
  void shutdown();

  int64_t DBServer_WndProc(plat::message::HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam);
  ServerContext& context() { return *context_; }
  plat::message::HWND window() const { return window_.handle(); }
  plat::ui::TrayIcon* trayIcon() { return tray_.get(); }
  // Why the server does not serve ("" while it serves or has no listener).
  const std::string& notServing() const { return notServing_; }

 private:
  int box(const std::string& text, unsigned style);
  void about();
  void listen();
  void choosePorts();
  std::string tip() const;
  void stopListening();

  TrayUi ui_;
  std::string caption_;
  std::string about_;
  bool menuShowing_ = false;
  std::string notServing_;
  std::unique_ptr<ServerContext> context_ = std::make_unique<ServerContext>();
  std::thread listener_;
  plat::message::Window window_;
  std::unique_ptr<plat::ui::TrayIcon> tray_;
};

// The program: returns its exit code.
int DBServer_WinMain(int argc, char** argv);

}  // namespace gatedb::tray
