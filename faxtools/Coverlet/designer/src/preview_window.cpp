// The preview window: the sheet's work file rendered by SheetKit into a
// one-page TIFF, shown in two image views, the quarter and the full size.
#include <coverlet/designer/preview_window.h>

#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/sheet_file.h>

#include <coverlet/preview_render.h>
#include <faxtools/sheetkit_api.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/beep.h>
#include <plat/ui/frame.h>
#include <plat/ui/image_view.h>
#include <plat/ui/message_box.h>
#include <plat/ui/status_bar.h>
#include <plat/ui/user_settings.h>

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace coverlet::designer {

namespace pu = plat::ui;
namespace fs = std::filesystem;

std::string previewWorkFolder() {
  const std::string folder = plat::path::join(plat::folders::tempFolder(), "Coverlet-" + std::to_string(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  // A folder someone else made, or one others may write into, is not taken.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0)
    return {};
  return folder;
}

namespace {

CoverFieldRecord sampleRecord(const Labels& labels, int firstLabel, int fields) {
  CoverFieldRecord r = emptyRecord();
  for (int i = 0; i < fields; ++i) setField(r, i, labels.get(firstLabel + i));
  return r;
}

// The designed places, twips: the views, the message on the quarter view,
// the button strip and its buttons, the window's outer size.
constexpr int kViewWidth = 6585, kViewHeight = 5800;
constexpr int kStripLeft = 3120, kStripTop = 5820, kStripWidth = 3435, kStripHeight = 435;
constexpr int kStatusHeight = 255;

}  // namespace

CoverFieldRecord sampleRecipient(const Labels& labels) { return sampleRecord(labels, 401, kCoverFields); }
CoverFieldRecord sampleSender(const Labels& labels) { return sampleRecord(labels, 421, kCoverFields - 1); }

bool checkFreeSpace(const Program& program, const std::string& folder, QWidget* parent) {
  char value[64] = {};
  plat::profile::getString("initialization", "FreeSpace2", "", value, sizeof value,
                           plat::path::join(program.programFolder, "Dedid.cfg"));
  char* end = nullptr;
  const long kb = std::strtol(value, &end, 10);
  int32_t amount = (end == value) ? 1000 : int32_t(kb);
  int32_t unit = 2;
  dispatcher::SheetKitApi kit;
  std::string why;
  // Without SheetKit the preview cannot be made either; the window says so.
  if (!kit.load(why) || kit.systemFreeSpace(folder.c_str(), &amount, &unit) != -1) return true;
  pu::messageBox(parent, program.labels.get(174), program.labels.get(201), pu::mb::Ok | pu::mb::IconWarning);
  return false;
}

PreviewWindow::PreviewWindow(const Program& program, std::string workFolder, const std::string& sheetName,
                             QWidget* parent)
    // The window places and sizes itself in pixels from its drawn twips.
    : Dialog({{"", 0, 0, 0, pu::ws::ThickFrame}, {}}, parent),
      program_(program),
      workFolder_(std::move(workFolder)),
      sheetName_(sheetName) {
  using pu::Ctl;
  addItem({Ctl::Custom, IdQuarter, "", {}}, new pu::ImageView);
  addItem({Ctl::Custom, IdFull, "", {}}, new pu::ImageView);
  addItem({Ctl::CText, IdMessage, "", {}});
  addItem({Ctl::PushButton, IdSwitch, "", {}, pu::ws::TabStop});
  addItem({Ctl::PushButton, IdClose, "", {}, pu::ws::TabStop});
  status_ = new pu::StatusBar;
  addItem({Ctl::Custom, IdStatus, "", {}}, status_);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  onClicked(IdSwitch, [this] { switchView(); });
  onClicked(IdClose, [this] { OnCancel(); });
}

PreviewWindow::~PreviewWindow() = default;

pu::ImageView& PreviewWindow::quarterView() const { return *static_cast<pu::ImageView*>(GetDlgItem(IdQuarter)); }
pu::ImageView& PreviewWindow::fullView() const { return *static_cast<pu::ImageView*>(GetDlgItem(IdFull)); }

int PreviewWindow::toPixels(double twips) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return int(std::lround(twips * (s ? s->logicalDotsPerInchX() : 96.0) / 1440.0));
}
double PreviewWindow::toTwips(int pixels) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return pixels * 1440.0 / (s ? s->logicalDotsPerInchX() : 96.0);
}

std::string PreviewWindow::work(const char* name) const { return plat::path::join(workFolder_, name); }

bool PreviewWindow::OnInitDialog() {
  const Labels& l = program_.labels;
  firstActivation_ = true;
  setWindowTitle(QString::fromStdString(l.get(201) + "  " + sheetName_));
  SetDlgItemText(IdSwitch, l.get(211));
  SetDlgItemText(IdClose, l.get(212));
  QWidget* message = GetDlgItem(IdMessage);
  QFont f = message->font();
  f.setPointSize(12);
  message->setFont(f);
  static_cast<QLabel*>(message)->setWordWrap(true);
  // The designed layout, in pixels; the margins come from it.
  const QRect view(0, 0, toPixels(kViewWidth), toPixels(kViewHeight));
  placeItem(IdQuarter, view);
  placeItem(IdFull, view);
  placeItem(IdMessage, {toPixels(1500), toPixels(2460), toPixels(3255), toPixels(555)});
  const int stripLeft = toPixels(kStripLeft), stripTop = toPixels(kStripTop);
  placeStrip(stripLeft, stripTop);
  const int clientW = view.width(), clientH = toPixels(kStripTop + kStripHeight) + statusHeight();
  placeItem(IdStatus, {0, clientH - statusHeight(), clientW, statusHeight()});
  status_->setPanes({{0, clientW, true}});
  status_->setSizeGripEnabled(false);
  resize(clientW, clientH);
  heightMargin_ = clientH - view.height();
  widthMargin_ = clientW - view.width();
  stripTopGap_ = stripTop - view.height();
  stripRightGap_ = clientW - toPixels(kStripWidth) - stripLeft;
  GetDlgItem(IdFull)->hide();

  if (fs::exists(work(kPreviewSheet))) {
    GetDlgItem(IdMessage)->hide();
    renderPreview();
  } else {
    showMessage(232);
    EnableDlgItem(IdSwitch, false);
  }
  auto stored = [](const char* key, int def) {
    return pu::placementNumber(pu::userSetting(DesignerWindow::kProgramTitle, DesignerWindow::kSettingsSection, key),
                               def);
  };
  // The stored rectangle is the outer one; one saved on a larger screen,
  // or on one no longer there, is fitted onto the screens there are.
  const QRect outer = plat::ui::fitOnScreens(QRect(toPixels(stored("PreviewLeft", 1000)),
                                                   toPixels(stored("PreviewTop", 1000)),
                                                   toPixels(stored("PreviewWidth", 6705)),
                                                   toPixels(stored("PreviewHeight", 6705))));
  move(outer.topLeft());
  resize(outer.width() - (frameGeometry().width() - width()), outer.height() - (frameGeometry().height() - height()));
  return true;
}

void PreviewWindow::renderPreview() {
  const Labels& l = program_.labels;
  const CoverFieldRecord recipient = sampleRecipient(l), sender = sampleSender(l);
  const std::string comment = l.get(441), subject = l.get(442);
  int32_t noFitCheck = 0;
  dispatcher::SheetKitApi kit;
  std::string why;
  const std::string quarter = work(kPreviewQuarter), full = work(kPreviewFull);
  // SheetKit takes relative picture names in the program folder's terms;
  // the designer writes whole paths, so the current folder stays as it is.
  if (!kit.load(why) || kit.psfToTiff(work(kPreviewSheet).c_str(), quarter.c_str(), &recipient, &sender,
                                      comment.c_str(), subject.c_str(), &noFitCheck) != 0) {
    showMessage(233);
    return;
  }
  std::error_code ec;
  fs::copy_file(quarter, full, fs::copy_options::overwrite_existing, ec);
  // PageResize: the page at a quarter of its size.
  pu::ImageView& q = quarterView();
  if (ec || q.load(quarter) != plat::imagekit::Status::Ok || fullView().load(full) != plat::imagekit::Status::Ok) {
    q.clear();
    fullView().clear();
    showMessage(233);
    return;
  }
  q.resizeImage(q.imageWidth() / 4.0f, q.imageHeight() / 4.0f);
  q.show();
  fullView().hide();
}

void PreviewWindow::showMessage(int label) {
  SetDlgItemText(IdMessage, program_.labels.get(label));
  QWidget* message = GetDlgItem(IdMessage);
  message->show();
  message->raise();
}

void PreviewWindow::switchView() {
  QWidget* q = GetDlgItem(IdQuarter);
  QWidget* f = GetDlgItem(IdFull);
  const bool toQuarter = f->isVisible();
  q->setVisible(toQuarter);
  f->setVisible(!toQuarter);
  // The message lies on the quarter view and goes with it.
  QWidget* message = GetDlgItem(IdMessage);
  if (!GetDlgItemText(IdMessage).empty()) message->setVisible(toQuarter);
  SetDlgItemText(IdSwitch, program_.labels.get(toQuarter ? 211 : 221));
}

void PreviewWindow::OnCancel() {
  // The close button and the close box alike: the work files go.
  std::error_code ec;
  for (const char* name : {kPreviewSheet, kPreviewQuarter, kPreviewFull}) fs::remove(work(name), ec);
  EndDialog(pu::IDCANCEL);
}

void PreviewWindow::layout() {
  if (heightMargin_ == 0 && widthMargin_ == 0) return;  // not laid out yet
  const int h = height(), w = width();
  const int v = h - heightMargin_;
  const QRect view(0, 0, std::max(0, w - widthMargin_), v >= 0 ? v : std::max(0, h - toPixels(kStatusHeight)));
  placeItem(IdQuarter, view);
  placeItem(IdFull, view);
  QWidget* message = GetDlgItem(IdMessage);
  message->move(std::max(0, (view.width() - message->width()) / 2), message->y());
  const int u = w - stripWidth() - stripRightGap_;
  const int stripLeft = u >= 0 ? u : 0, stripTop = view.height() + stripTopGap_;
  placeStrip(stripLeft, stripTop);
  placeItem(IdStatus, {0, h - statusHeight(), w, statusHeight()});
  status_->setPaneWidth(0, w);
}

// The buttons as drawn, or as wide as the longest of their texts needs
// in the font in use; the strip holding them grows with them.
int PreviewWindow::buttonWidth() const {
  const QFontMetrics fm = GetDlgItem(IdSwitch)->fontMetrics();
  int width = toPixels(1455);
  for (int label : {211, 221, 212})
    width = std::max(width, fm.size(Qt::TextShowMnemonic, QString::fromStdString(program_.labels.get(label))).width() +
                                2 * fm.averageCharWidth());
  return width;
}

int PreviewWindow::stripWidth() const { return toPixels(240 + 225 + 60) + 2 * buttonWidth(); }

void PreviewWindow::placeStrip(int left, int top) {
  const int width = buttonWidth();
  const int height = std::max(toPixels(375), GetDlgItem(IdSwitch)->fontMetrics().height() + 6);
  placeItem(IdSwitch, {left + toPixels(240), top + toPixels(60), width, height});
  placeItem(IdClose, {left + toPixels(240 + 225) + width, top + toPixels(60), width, height});
}

// The status bar as drawn, or as high as the bar can be.
int PreviewWindow::statusHeight() const {
  return std::max({toPixels(kStatusHeight), status_->minimumHeight(), status_->sizeHint().height()});
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
  Dialog::resizeEvent(e);
  layout();
  storePlacement();
}

void PreviewWindow::changeEvent(QEvent* e) {
  Dialog::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) storePlacement();
}

bool PreviewWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) activate();
  return Dialog::event(e);
}

void PreviewWindow::storePlacement() {
  if (firstActivation_) return;
  auto save = [](const char* key, const std::string& value) {
    pu::saveUserSetting(DesignerWindow::kProgramTitle, DesignerWindow::kSettingsSection, key, value);
  };
  const bool maximised = isMaximized();
  save("PreviewWState", maximised ? "2" : "0");
  if (maximised) return;
  const QRect r = frameGeometry();
  save("PreviewLeft", std::to_string(std::lround(toTwips(r.x()))));
  save("PreviewTop", std::to_string(std::lround(toTwips(r.y()))));
  save("PreviewWidth", std::to_string(std::lround(toTwips(r.width()))));
  save("PreviewHeight", std::to_string(std::lround(toTwips(r.height()))));
}

std::shared_ptr<const plat::imagekit::Bitmap> makePreviewPicture(const Program& program, const std::string& psfname,
                                                                 int16_t tourokuid, QWidget* parent) {
  PreviewSetting setting;
  setting.commonFolder = program.commonFolder;
  setting.programFolder = program.programFolder;
  setting.databasePath = program.databasePath;
  setting.workFolder = previewWorkFolder();
  setting.today = program.today ? program.today()
                                : std::chrono::year_month_day(
                                      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  const QScreen* s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  setting.dpi = s ? s->logicalDotsPerInchX() : 96.0;
  std::string sheet = kRenderFailed, fields = kRenderFailed;
  if (!setting.workFolder.empty()) {
    sheet = renderSheetBitmap(setting, psfname);
    // The recipient's fields are drawn on the sheet's picture: without it
    // there is nothing to draw on.
    if (sheet != kRenderFailed) fields = renderFieldBitmap(setting, psfname, tourokuid);
  }
  auto picture = std::make_shared<plat::imagekit::Bitmap>();
  const bool loaded = fields != kRenderFailed && plat::imagekit::load(fields, 1, 1, *picture) == plat::imagekit::Status::Ok;
  std::error_code ec;
  for (const std::string& made : {sheet, fields})
    if (made != kRenderFailed) fs::remove(made, ec);
  if (loaded) return picture;
  pu::messageBeep();
  pu::messageBox(parent, program.labels.get(153), program.labels.get(45), pu::mb::Ok | pu::mb::IconWarning);
  return nullptr;
}

void previewSheet(const Program& program, const SheetModel& model, const SheetServices& services, QWidget* parent,
                  const std::string& workFolder) {
  const std::string folder = workFolder.empty() ? previewWorkFolder() : workFolder;
  if (folder.empty()) {
    pu::messageBox(parent, program.labels.get(233), program.labels.get(201), pu::mb::Ok | pu::mb::IconWarning);
    return;
  }
  if (!checkFreeSpace(program, folder, parent)) return;
  // A sheet that cannot be written has had its box; the window then says
  // that there is no sheet to show.
  writePsfFile(model, plat::path::join(folder, kPreviewSheet), services);
  PreviewWindow window(program, folder, model.sheetName, parent);
  window.DoModal();
}

}  // namespace coverlet::designer
