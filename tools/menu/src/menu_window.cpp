#include <menu/menu_window.h>

#include <plat/process.h>
#include <plat/shell.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <filesystem>

namespace menu {
namespace {

void warnBox(QWidget* parent, const char* text) {
  plat::ui::messageBox(parent, text, kMessageCaption, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

// F1 on every page shows the launcher's help page.
constexpr const char* kHelpFile = "menu.hlp";

// The pages' texts in the desktop's font, so that they grow with it.
QFont pageFont() { return QApplication::font(); }

}  // namespace

// ---- artwork

Artwork::Artwork(std::string folder) : folder_(std::move(folder)) {}

const QPixmap& Artwork::bitmap(int id) {
  auto it = cache_.find(id);
  if (it == cache_.end()) {
    it = cache_.emplace(id, QPixmap(QString::fromStdString(folder_ + "/" + std::to_string(id) + ".png"))).first;
  }
  return it->second;
}

// ---- pages

MenuPage::MenuPage(const PageSpec& spec, Launcher& launcher, QWidget* parent)
    : Dialog(parent), spec_(spec), launcher_(launcher) {
  setWindowTitle(QString::fromStdString(spec.caption));
  setFont(pageFont());
  setFixedSize(kPageWidth, kPageHeight);
  setMouseTracking(true);
  plat::ui::addHelpKey(this, kHelpFile);
}

void MenuPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Artwork& art = launcher_.artwork();
  p.drawPixmap(0, 0, art.bitmap(kBackgroundBitmap), 0, 0, kPageWidth, kPageHeight);
  for (size_t i = 0; i < spec_.strips.size(); ++i) {
    const Strip& s = spec_.strips[i];
    const int id = static_cast<int>(i) == hover_ ? s.hoverBitmap : s.normalBitmap;
    p.drawPixmap(kStripX, s.top, art.bitmap(id), 0, 0, kStripWidth, kStripHeight);
  }
  p.drawPixmap(374, 344, art.bitmap(kBackBitmap));
  p.drawPixmap(490, 344, art.bitmap(kExitBitmap));
}

void MenuPage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const Hit hit = hitTest(spec_, at.x(), at.y());
  const int hover = hit.kind == Hit::Kind::Strip ? hit.strip : -1;
  if (hover != hover_) {
    hover_ = hover;
    update();
  }
}

void MenuPage::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  const Hit hit = hitTest(spec_, at.x(), at.y());
  switch (hit.kind) {
    case Hit::Kind::Strip: perform(spec_.strips[hit.strip].action); break;
    case Hit::Kind::Back: perform(spec_.back); break;
    case Hit::Kind::Exit: perform(spec_.exit); break;
    case Hit::Kind::None: break;
  }
}

void MenuPage::keyPressEvent(QKeyEvent* e) {
  // Enter is the page's OK (1), Escape its Cancel (2): both end the launcher.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    done(1);
  } else if (e->key() == Qt::Key_Escape) {
    done(kResultExit);
  } else {
    Dialog::keyPressEvent(e);
  }
}

void MenuPage::closeEvent(QCloseEvent* e) {
  e->accept();
  done(kResultExit);
}

void MenuPage::perform(const Action& a) {
  if (const std::optional<int> result = launcher_.perform(a, this)) done(*result);
}

// ---- choice dialogs

namespace {

plat::ui::DialogTemplate choiceTemplate(const char* caption, const char* group, const char* first, const char* second) {
  using namespace plat::ui;
  return DialogTemplate{{caption, 150, 74, 9},
                        {
                            {Ctl::GroupBox, IDC_STATIC, group, {7, 7, 136, 40}},
                            {Ctl::AutoRadioButton, 1027, first, {14, 18, 122, 10}, ws::Group},
                            {Ctl::AutoRadioButton, 1028, second, {14, 31, 122, 10}},
                            {Ctl::DefPushButton, IDOK, "OK", {38, 53, 50, 14}, ws::Group},
                            {Ctl::PushButton, IDCANCEL, "Cancel", {93, 53, 50, 14}},
                        }};
}

}  // namespace

ChoiceDialog::ChoiceDialog(const char* caption, const char* group, const char* first, const char* second,
                           const char* warning, QWidget* parent)
    : Dialog(choiceTemplate(caption, group, first, second), parent), warning_(warning) {
  onClicked(1027, [this] { choice_ = 0; });
  onClicked(1028, [this] { choice_ = 1; });
}

void ChoiceDialog::choose(int index) { GetDlgItem<QAbstractButton>(1027 + index)->click(); }

void ChoiceDialog::confirm() {
  if (choice_ < 0) {
    warnBox(this, warning_);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

std::optional<int> askModel(QWidget* parent) {
  ChoiceDialog d("Norvalent-QLS", "Model Selection", "TALViO series", "Telvora series", "Please choose a model.",
                 parent);
  return d.DoModal() == plat::ui::IDOK ? std::optional<int>(d.choice()) : std::nullopt;
}

std::optional<int> askReadMe(QWidget* parent) {
  ChoiceDialog d("Printer Driver", "Read Me First", "Printer Driver", "LPR Monitor", "Please choose either one.",
                 parent);
  return d.DoModal() == plat::ui::IDOK ? std::optional<int>(d.choice()) : std::nullopt;
}

// ---- the launcher

Launcher::Launcher(int countryCode, bool family9x, std::string artFolder)
    : countryCode_(countryCode), family9x_(family9x), artwork_(std::move(artFolder)) {
  pageRunner = [this](PageKind kind) {
    MenuPage page(pageSpec(kind), *this);
    return plat::ui::runModal(page);
  };
}

int Launcher::showPage(PageKind kind) { return pageRunner(kind); }

std::optional<PageKind> Launcher::pageAfterMenu(int result) const {
  switch (result) {
    case kResultSuite: return PageKind::Suite;
    case kResultPrinterDriver: return family9x_ ? PageKind::PrinterDriver9x : PageKind::PrinterDriverNt;
    case kResultFaxGateway: return PageKind::FaxGateway;
    case kResultFirmware: return PageKind::Firmware;
    default: return std::nullopt;
  }
}

void Launcher::run() {
  if (showWelcome(artwork_)) menuLoop();
}

void Launcher::menuLoop() {
  for (;;) {
    const int result = showPage(countryCode_ == 1 ? PageKind::UsMenu : PageKind::GeneralMenu);
    const std::optional<PageKind> next = pageAfterMenu(result);
    if (!next) return;
    if (showPage(*next) != pageSpec(*next).back.result) return;
  }
}

bool Launcher::openDocument(Viewer viewer, const std::string& document, QWidget* page) {
  const ViewerStart start = viewerCommand(viewer, document);
  if (start.commandLine) return startViewer(start);
  // No registered viewer: the desktop's own program for the document's type.
  std::error_code ec;
  const std::string path = std::filesystem::absolute(localDocumentPath(document), ec).lexically_normal().string();
  const plat::shell::OpenStatus opened = plat::shell::openFile(path).status;
  if (opened == plat::shell::OpenStatus::Started || opened == plat::shell::OpenStatus::HandedOver) return true;
  const std::string why = opened == plat::shell::OpenStatus::FileMissing
                              ? "The document " + path + " cannot be found."
                              : "No program of this desktop opens the document " + path + ".";
  warnBox(page, why.c_str());
  return false;
}

bool Launcher::viewerMissing(Viewer viewer, std::initializer_list<const char*> documents, QWidget* page) {
  const ViewerStart start = viewerCommand(viewer, "");
  if (!start.message) return false;
  for (const char* document : documents)
    if (!plat::shell::defaultApplication(localDocumentPath(document)).empty()) return false;
  warnBox(page, start.message);
  return true;
}

std::optional<int> Launcher::perform(const Action& action, QWidget* page) {
  switch (action.kind) {
    case Action::Kind::EndPage: return action.result;
    case Action::Kind::OpenDocument: openDocument(action.viewer, action.document, page); return std::nullopt;
    case Action::Kind::RunInstaller:
      installers_.run(action.installer, installerStart(action.installer, countryCode_));
      return std::nullopt;
    case Action::Kind::SuiteManual: {
      // The reader's absence is told before the model is asked.
      if (viewerMissing(Viewer::AcrobatReader, {cd::kManualRz, cd::kManualTw}, page)) return std::nullopt;
      if (const std::optional<int> model = askModel(page)) {
        openDocument(Viewer::AcrobatReader, *model == 0 ? cd::kManualRz : cd::kManualTw, page);
      }
      return std::nullopt;
    }
    case Action::Kind::ReadMeChoice: {
      if (viewerMissing(Viewer::WordPad, {cd::kSuiteReadme, cd::kLprReadme}, page)) return std::nullopt;
      if (const std::optional<int> which = askReadMe(page)) {
        openDocument(Viewer::WordPad, *which == 0 ? cd::kSuiteReadme : cd::kLprReadme, page);
      }
      return std::nullopt;
    }
    case Action::Kind::Restart: {
      plat::process::Process again;
      plat::process::Process::start(std::vector<std::string>{cd::kLauncher, "1"}, {}, again);
      return kResultRestart;
    }
  }
  return std::nullopt;
}

bool showWelcome(Artwork& art) {
  // The pictures stand one under the other at their own sizes, Next below.
  plat::ui::Dialog d;
  d.setWindowTitle("Welcome");
  d.setFont(pageFont());
  plat::ui::addHelpKey(&d, kHelpFile);
  int width = 0, y = 0;
  for (int id : {207, 271, 267}) {
    const QPixmap& picture = art.bitmap(id);
    auto* l = d.addItem<QLabel>({plat::ui::Ctl::Picture, id, ""});
    l->setPixmap(picture);
    d.placeItem(l, QRect(QPoint(0, y), picture.size()));
    y += picture.height();
    width = std::max(width, picture.width());
  }
  const QRect next = d.MapDialogRect({0, 0, 50, 14});
  d.placeItem(d.addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "Next"}),
              QRect(width - next.width() - 4, y + 4, next.width(), next.height()));
  d.setFixedSize(width, y + next.height() + 8);
  return d.DoModal() == plat::ui::IDOK;
}

}  // namespace menu
