// The tray program of the database server.
#include "tray_host.h"

#include <cerrno>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/about_box.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/tray.h>

#include "server_log.h"
#include "gatedb/client_key.h"

namespace gatedb::tray {

namespace {

constexpr const char* kAboutVersion = "2.1.29";
constexpr uint32_t kWmCommand = 0x111;

// The server's small icon: a database drum.
QIcon serverIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 128));
  p.setBrush(QColor(64, 128, 255));
  p.drawRect(2, 4, 11, 9);
  p.drawEllipse(2, 1, 11, 5);
  p.drawEllipse(2, 10, 11, 5);
  return QIcon(pixmap);
}

}  // namespace

const char* DBServer_String(int id) {
  switch (id) {
    case 1: return "Client is already connected";
    case 101: return "Telvora Gateway Server";
    case 102: return "Telvora Gateway Server is already running";
    case 103: return "Telvora Gateway Server Monitor";
    case 104: return "Telvora Gateway Server Window Error";
    case 105: return "Telvora Gateway Server Class Error";
    case 106: return "Are you sure to close Telvora Gateway Server?";
    case 110:
      return "Cannot launch Telvora Gateway Manager\n\nMake sure the Gateway Manager is installed on this system.";
  }
  return "";
}

std::string managerProgram(const std::string& installationPath) {
  if (installationPath.empty()) return {};
  if (plat::path::isWindowsPath(installationPath))
    return installationPath + (installationPath.back() == '\\' ? "GateDesk.exe" : "\\GateDesk.exe");
  return installationPath + (installationPath.back() == '/' ? "GateDesk" : "/GateDesk");
}

DbServerTray::DbServerTray(TrayUi ui) : ui_(std::move(ui)) {
  caption_ = DBServer_String(101);
  about_ = std::string("Telvora Gateway Server Version ") + kAboutVersion;
}

DbServerTray::~DbServerTray() { shutdown(); }

int DbServerTray::box(const std::string& text, unsigned style) {
  // Others find a box of this program (the about box too) as a dialog
  // window by its caption.
  plat::message::Window dialog;
  plat::message::Window::create(kDialogClass, caption_, plat::message::defWindowProc, dialog);
  return ui_.box ? ui_.box(text, caption_, style) : plat::ui::id::Cancel;
}

std::string DbServerTray::tip() const {
  return notServing_.empty() ? DBServer_String(103) : std::string(DBServer_String(103)) + ": not serving. " + notServing_;
}

void DbServerTray::about() {
  plat::message::Window dialog;
  plat::message::Window::create(kDialogClass, caption_, plat::message::defWindowProc, dialog);
  if (ui_.about) ui_.about(about_, caption_);
}

bool DbServerTray::start(bool withListener) {
  auto proc = [this](plat::message::HWND h, uint32_t m, uint64_t w, int64_t l) { return DBServer_WndProc(h, m, w, l); };
  if (plat::message::Window::create(kWindowClass, caption_, proc, window_) != plat::message::Result::Ok) {
    box(DBServer_String(104), plat::ui::mb::Ok);
    return false;
  }
  if (withListener) listen();
  tray_ = std::make_unique<plat::ui::TrayIcon>();
  tray_->setIcon(serverIcon());
  tray_->setToolTip(tip());
  tray_->setMenu({{kCmdExit, "Exit Database Server"},
                  {0, ""},
                  {kCmdLaunch, "Launch Telvora Gateway Manager"},
                  {kCmdPorts, "Ports..."},
                  {kCmdAbout, "About..."}});
  tray_->onCommand([this](int id) { command(id); });
  tray_->show();
  if (!notServing_.empty()) box(notServing_, plat::ui::mb::Ok | plat::ui::mb::IconError);
  return true;
}

// The well-known ports are taken here, before the tray shows, so that a
// server that cannot serve says why in its log, its tip and a box.
void DbServerTray::listen() {
  notServing_.clear();
  if (!loadServerSettings(context_->settings)) {
    notServing_ = "The server's settings cannot be read or written in the registry of " + plat::path::suiteRoot() + ".";
    appendServerLog("error " + notServing_);
    return;
  }
  const ServerSettings& s = context_->settings;
  auto pair = std::make_unique<CServerProtocol>();
  pair->SetBindAddress(s.listenAddress);
  uint16_t request = 0, reply = 0;
  if (pair->Listen(s.requestPort, s.replyPort) != S_OK) {
    notServing_ = listenFailureText(s.listenAddress, s.requestPort, s.replyPort, errno);
  } else if (pair->GetPortNumbers(request, reply) != S_OK || !publishPorts(request, reply)) {
    notServing_ = "The server's ports cannot be published in the registry of " + plat::path::suiteRoot() + ".";
  }
  if (!notServing_.empty()) {
    appendServerLog("error " + notServing_);
    return;
  }
  appendServerLog("listening on " + std::string(s.listenAddress.empty() ? "every address" : s.listenAddress) +
                  ", ports " + std::to_string(request) + " and " + std::to_string(reply));
  listener_ = std::thread([this, pair = std::move(pair)] { DBServer_ListenThread(*pair, *context_); });
}

void DbServerTray::command(int id) {
  if (menuShowing_) return;
  menuShowing_ = true;
  switch (id) {
    case kCmdExit:
      if (box(DBServer_String(106), plat::ui::mb::YesNo) == plat::ui::id::Yes) {
        bool quit = context_->liveSessions.load() == 0 ||
                    box(DBServer_String(1), plat::ui::mb::YesNo) != plat::ui::id::No;
        if (quit && ui_.quit) ui_.quit(0);
      }
      break;
    case kCmdAbout: about(); break;
    case kCmdPorts: choosePorts(); break;
    case kCmdLaunch: {
      plat::registry::Key key;
      std::string path;
      plat::process::Process manager;
      bool started = plat::registry::Key::open(plat::registry::Hive::LocalMachine, kManagerKey, key) ==
                         plat::registry::Result::Ok &&
                     key.queryString("GateDeskInstallationPath", path) == plat::registry::Result::Ok &&
                     path.size() < 260 && !managerProgram(path).empty() &&
                     plat::process::Process::start(std::vector<std::string>{managerProgram(path)}, {}, manager) ==
                         plat::process::Result::Ok;
      if (!started) box(DBServer_String(110), plat::ui::mb::Ok);
      break;
    }
    default: break;
  }
  menuShowing_ = false;
}

int64_t DbServerTray::DBServer_WndProc(plat::message::HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == kWmCommand) command(static_cast<int>(wParam & 0xFFFF));
  return plat::message::defWindowProc(hwnd, message, wParam, lParam);
}

void DbServerTray::stopListening() {
  context_->stop.raise();
  if (listener_.joinable()) listener_.join();
}

void DbServerTray::shutdown() {
  if (tray_) {
    tray_->hide();
    tray_.reset();
  }
  stopListening();
  window_ = plat::message::Window();
}

// The ports are the server's and this machine's clients'; the server
// listens on them at once, unless the user keeps its connected clients.
void DbServerTray::choosePorts() {
  namespace reg = plat::registry;
  ServerSettings present;
  loadServerSettings(present);
  PortsChoice choice{present.requestPort, present.replyPort, servesNetwork(present.listenAddress)};
  if (!ui_.ports || !ui_.ports(choice) || choice.request == choice.reply) return;
  reg::Key server, client;
  if (reg::Key::create(reg::Hive::LocalMachine, kServerKey, server) != reg::Result::Ok ||
      reg::Key::create(reg::Hive::LocalMachine, gatedb::kClientKey, client) != reg::Result::Ok) {
    box("The ports cannot be written in the registry of " + plat::path::suiteRoot() + ".", plat::ui::mb::Ok);
    return;
  }
  for (reg::Key* key : {&server, &client}) {
    key->setDword("RequestPort", choice.request);
    key->setDword("ReplyPort", choice.reply);
  }
  server.setString("ListenAddress", listenAddressFor(choice.network, present.listenAddress));
  if (context_->liveSessions.load() != 0 && box(DBServer_String(1), plat::ui::mb::YesNo) == plat::ui::id::No) return;
  stopListening();
  context_ = std::make_unique<ServerContext>();
  listen();
  if (tray_) tray_->setToolTip(tip());
  if (!notServing_.empty()) box(notServing_, plat::ui::mb::Ok | plat::ui::mb::IconError);
}

int DBServer_WinMain(int argc, char** argv) {
  // One server per suite root; a later start says so, unless the first
  // shows a box (which the user answers first).
  plat::ui::Application app(argc, argv,
                            {.name = "gatedb",
                             .instance = {.later = plat::ui::InstanceRule::Later::Refuse,
                                          .message = DBServer_String(102),
                                          .caption = DBServer_String(101),
                                          .quietWhileBox = true}});
  if (app.start() != plat::ui::Application::Start::First) return 0;
  // The program has no window to close: closing a box must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  // The end of the session (SIGTERM) ends the loop: the listener stops and
  // the tray icon goes, as at the menu's Exit.
  app.closeOnSignals();
  TrayUi ui;
  ui.box = [](const std::string& text, const std::string& caption, unsigned style) {
    return plat::ui::messageBox(nullptr, text, caption, style);
  };
  ui.about = [](const std::string& text, const std::string& caption) {
    plat::ui::AboutBox box({text}, serverIcon());
    box.setCaption(caption);
    box.DoModal();
  };
  ui.quit = [](int code) { plat::message::postQuitMessage(code); };
  ui.ports = askPorts;
  DbServerTray server(ui);
  if (!server.start()) return 0;
  int code = app.exec();
  server.shutdown();
  return code == 0 ? 0 : code;
}

}  // namespace gatedb::tray
