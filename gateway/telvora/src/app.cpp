// The application object, the property sheet and the program's start.
#include <telvora/App.h>
#include <telvora/Handoff.h>
#include <telvora/Settings.h>

#include <plat/path.h>
#include <plat/ui/application.h>
#include <plat/ui/dialog_window.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script_env.h>
#include <vornmapi/VornMapi.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QShortcut>
#include <QTabWidget>

#include <algorithm>

#include <cstdio>
#include <string>

namespace telvora {

namespace box = plat::ui;
namespace msg = plat::message;

namespace {

constexpr const char* kHelpFile = "GateHelp.hlp";
constexpr uint32_t kHelpFinder = 0x000B;
constexpr uint32_t kHelpQuit = 0x0002;

bool allBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string helpPath() {
  std::string folder = plat::path::programFolder();
  return folder + "/" + kHelpFile;
}

}  // namespace

// --- CAboutDlg ---------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget* parent)
    : AboutBox({{1163, std::string("Telvora Fax Gateway Version ") + kVersionText}}, QIcon(), 0, parent) {
  setCaption("About Telvora Fax Gateway...");
}

// --- NorvalentFax ------------------------------------------------------------

std::string NorvalentFax::SendToolTip() {
  return std::string("If you want to add E-mail addresses from your\n") +
         "default E-mail client,then select \"Load Default\n" + "E-mail Client\" option from the User tab before\n" +
         "clicking the \"Send Button\"";
}

NorvalentFax::NorvalentFax(ClientState& state, QWidget* parent) : PropertySheet(kSessionTitle, parent) {
  send_ = new SendFax(state);
  options_ = new Options(state);
  gateway_ = new FaxGateway(state);
  autoDial_ = new CADGWTab(state.autoDialIndex);
  // The sheet deletes each page when it lets it go.
  auto owned = [](plat::ui::PageNotice n, plat::ui::PropertyPage* p) {
    if (n == plat::ui::PageNotice::Release) delete p;
    return 1;
  };
  for (plat::ui::PropertyPage* p :
       std::initializer_list<plat::ui::PropertyPage*>{send_, options_, gateway_, autoDial_}) {
    addPage(plat::ui::createPropertySheetPage(p, owned));
  }
  // The page's window text names it, so that other sessions see it alive.
  msg::setWindowText(send_->Handle(), "Send Fax");
  send_->onBeforeSend = [this] { gateway_->OnKillActive(); };
  okButton()->setText("Send");
  applyButton()->hide();
  okButton()->setToolTip(QString::fromStdString(SendToolTip()));
  okButton()->setDefault(true);
  hwnd_ = box::attachDialogWindow(
      this, [this](msg::HWND h, uint32_t m, uint64_t w, int64_t l) { return windowProc(h, m, w, l); });
  setCurrentPage(0);
  // F1 asks for help as the sheet's Help command does.
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] { ShowHelp(); });
}

NorvalentFax::~NorvalentFax() { plat::ui::detachWindowHandle(this); }

void NorvalentFax::fitToScreen() {
  // Without a screen there is no room to fit to: the sheet stays as it is.
  const QSize room = plat::ui::screenRoom(*this);
  if (room.isEmpty()) return;
  const int over = sizeHint().height() - room.height();
  if (over <= 0) return;
  // Each page keeps below its lowest control the margin it has above its
  // highest one.
  int spare = over;
  for (int i = 0; i < pageCount(); ++i) {
    const QWidget* p = page(i);
    int top = p->height(), bottom = 0;
    for (const QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isWindow() || w->isHidden()) continue;
      top = std::min(top, w->y());
      bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    spare = std::min(spare, std::max(0, p->height() - bottom - top));
  }
  if (spare <= 0) return;
  for (int i = 0; i < pageCount(); ++i) {
    QWidget* p = page(i);
    p->setFixedHeight(p->height() - spare);
  }
  // The sheet and its tabs, laid out at the pages' first height, lose as
  // much.
  if (layout()) layout()->activate();
  tabControl()->setFixedHeight(tabControl()->height() - spare);
  setFixedHeight(height() - spare);
}

void NorvalentFax::closeEvent(QCloseEvent* e) {
  if (!isEnabled()) {
    e->ignore();
    if (box::Application::endForced()) closeAfterSend_ = true;
    return;
  }
  // At a forced end (a logout) the fax typed but not sent is kept before
  // the sheet goes.
  if (box::Application::endForced()) send_->KeepUnsent();
  PropertySheet::closeEvent(e);
}

void NorvalentFax::showEvent(QShowEvent* e) {
  // The pages are laid out in the sheet's font by now.
  fitToScreen();
  PropertySheet::showEvent(e);
}

void NorvalentFax::changeEvent(QEvent* e) {
  PropertySheet::changeEvent(e);
  if (e->type() != QEvent::EnabledChange || !isEnabled() || !closeAfterSend_) return;
  closeAfterSend_ = false;
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

int64_t NorvalentFax::windowProc(msg::HWND h, uint32_t m, uint64_t w, int64_t l) {
  switch (m) {
    case msg::WM_COPYDATA:
      // A hand-over that found the sheet goes to the Send Fax page.
      return send_->HandleMessage(m, w, l);
    // A close or a Cancel sent by another program goes through the sheet's
    // close, which a running send holds off, as the window system's does.
    case msg::WM_CLOSE: close(); return 0;
    case msg::WM_COMMAND:
      if (w == plat::ui::IDCANCEL) close();
      else if (w == kHelpCommand) ShowHelp();
      return 0;
    case kWmSysCommand:
      if (w == kAboutCommand) ShowAbout();
      return 0;
    default: return msg::defWindowProc(h, m, w, l);
  }
}

void NorvalentFax::ShowAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

void NorvalentFax::ShowHelp() { box::winHelp(send_, helpPath(), kHelpFinder, 0); }

// --- CTelvoraApp -------------------------------------------------------------

CTelvoraApp::CTelvoraApp() : service_(std::make_unique<CVornMapi>()) {
  state_.service = service_.get();
  state_.autoDialIndex.filePath = ".\\VornADGW.ini";
  state_.autoDialIndex.version = kIndexVersion;
}

CTelvoraApp::~CTelvoraApp() = default;

int CTelvoraApp::InitInstance(plat::ui::Application& app) {
  const std::string& commandLine = app.commandLine();
  CMapi& mail = service_->Mapi();
  if (!mail.IsMAPIInstalled() || !mail.IsMapiSessionValid()) {
    std::string text;
    mail.GetErrorString(text);
    box::messageBox(nullptr, text, kSessionTitle, box::mb::Ok);
    return 0;
  }
  state_.key = OpenClientKey();
  // A switch's failure goes to the standard error as well as to its box:
  // a setup that runs the switch without a person has it in its log.
  const auto tell = [](const std::string& why) {
    if (why.empty()) return;
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    box::messageBox(nullptr, why, kSessionTitle, box::mb::Ok | box::mb::IconWarning);
  };
  if (commandLine == "/REGSERVER") {
    tell(InstallGatewayPrinter());
    return 0;
  }
  if (commandLine == "/UNREGSERVER") {
    tell(RemoveGatewayPrinter());
    return 0;
  }
  if (CheckSession(app, state_.key) == SessionCheck::Stop) return 0;
  PutBackInterruptedHandoff();
  state_.autoDialIndex.filePath = plat::path::systemFolder() + "/" + kIndexFileName;
  state_.autoDialIndex.Load();
  {
    NorvalentFax sheet(state_);
    if (!allBlank(commandLine)) sheet.SendPage()->AddAttachments(commandLine);
    app.markMainWindow(&sheet);
    sheet.exec();
    app.markMainWindow(nullptr);
  }
  state_.autoDialIndex.Save();
  ReleaseSession(state_.key, state_.ownPage);
  box::winHelp(nullptr, helpPath(), kHelpQuit, 0);
  return 0;
}

int TelvoraMain(int argc, char** argv) {
  plat::ui::Application app(argc, argv, TelvoraProgram());
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  auto answers = plat::ui::script::answersFromEnvironment();
  CTelvoraApp telvora;
  return telvora.InitInstance(app);
}

}  // namespace telvora
