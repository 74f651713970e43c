// The main dialog's special pages: the journal, the device lists to print,
// the binary objects received into files and a file sent as one, with the
// rows' scrolling and the transfer progress window.
#include <prefs/common_cfg.h>
#include <prefs/journal_list.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <prefs/setting_cfg.h>

#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace prefs {

using plat::ui::Ctl;

namespace {

// The transfer progress window: a bar, the elapsed time, the bytes so far
// and the total.
class CTransferProgressDlg : public plat::ui::Dialog {
 public:
  static constexpr int kBarId = 1044, kElapsedId = 1035, kTotalId = 1045, kDoneId = 1046;
  explicit CTransferProgressDlg(QWidget* parent)
      : Dialog({{"", 240, 42, 8},
                {{Ctl::Progress, kBarId, "", {7, 7, 226, 14}},
                 {Ctl::RText, kElapsedId, "", {7, 29, 35, 8}},
                 {Ctl::RText, kDoneId, "", {137, 29, 40, 8}},
                 {Ctl::LText, kTotalId, "", {177, 29, 56, 8}}}},
               parent) {}
  QProgressBar* Bar() const { return GetDlgItem<QProgressBar>(kBarId); }
};

QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// A control of a special page, placed in pixels and shown.
template <class W>
W* PageControl(W* w, int id, const QRect& place, std::vector<QPointer<QWidget>>& page) {
  if (id) plat::ui::setControlId(w, id);
  w->setGeometry(place);
  w->show();
  page.emplace_back(w);
  return w;
}

QFrame* EtchedLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  return line;
}

void Destroy(std::vector<QPointer<QWidget>>& page) {
  for (QPointer<QWidget>& w : page) delete w.data();
  page.clear();
}

// "%M:%S" of the seconds since `start`.
std::string Elapsed(std::time_t start) {
  const long seconds = static_cast<long>(std::difftime(std::time(nullptr), start));
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld", (seconds / 60) % 60, seconds % 60);
  return text;
}

// A name a file may take as it stands: no separator, not "." or "..".
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The top of the button below the rows of a page in area `a`, for a font
// `h` pixels high.
int RowButtonTop(const ItemRect& a, int h) { return a.bottom - (18 * h + 144) / 10; }

// The rows shown of `n` items: at most 14, and no more than fit between
// the first row's top and the etched line above the button (a larger font
// in a smaller page area); the scroll bar reaches the others.
int RowsShown(int n, const ItemRect& a, int h) {
  const int room = RowButtonTop(a, h) - 6 - (a.top + 3 * h + 24);
  return std::min({n, CPrefsDlg::kMaxRows, std::max(1, room / (h + 8))});
}

// The frame the ListPrint and BinaryReceive pages share round their rows:
// the centred title, the two etched lines, the button below and the
// vertical scroll bar from the first row's top (its left edge at
// `barLeft`), range and page set for `n` items in `rows` rows.
struct RowFrameIds {
  int title, topLine, bottomLine, button, scroll;
};
struct RowFrame {
  QPushButton* button;
  QScrollBar* bar;
};
RowFrame BuildRowFrame(QWidget* dialog, const ItemRect& a, const RowFrameIds& ids, const std::string& title,
                       const std::string& buttonText, int n, int rows, int barLeft,
                       std::vector<QPointer<QWidget>>& page) {
  const QFontMetrics metrics(dialog->font());
  const int h = metrics.height(), aw = a.right - a.left;
  const auto width = [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
  const int tw = width(title) + 4;
  PageControl(new QLabel(QString::fromStdString(title), dialog), ids.title,
              QRect(a.left + (aw - tw) / 2, a.top + h + 8, tw, h + 8), page)
      ->setFont(dialog->font());
  // The lines are drawn three pixels high: the top one in the middle of
  // the band between the title and the first row, the bottom one just
  // above the button, so that neither lies over a row or the button.
  const int buttonTop = RowButtonTop(a, h), firstRow = a.top + 3 * h + 24;
  PageControl(EtchedLine(dialog), ids.topLine, QRect(a.left + 4, firstRow - (h + 8) / 2 - 1, aw - 8, 3), page);
  PageControl(EtchedLine(dialog), ids.bottomLine, QRect(a.left + 4, buttonTop - 6, aw - 8, 3), page);
  const int bw = std::max(width(buttonText), 128) + 32;
  auto* button = PageControl(new QPushButton(QString::fromStdString(buttonText), dialog), ids.button,
                             QRect(a.left + (aw - bw) / 2, buttonTop, bw, (15 * h + 120) / 10), page);
  button->setFont(dialog->font());
  const int barWidth = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  auto* bar = PageControl(new QScrollBar(Qt::Vertical, dialog), ids.scroll,
                          Span(barLeft, a.top + 3 * h + 24, barLeft + barWidth, a.bottom - (3 * h + 24)), page);
  // Qt's maximum is the last first row: the range 0 .. n - 1 less a page.
  bar->setRange(0, std::max(0, n - rows));
  bar->setPageStep(std::max(rows, 1));
  bar->setValue(0);
  bar->setVisible(n > rows);
  return {button, bar};
}

// Down and Page Down on the last row shown, Up and Page Up on the first,
// scroll the rows by one or by a page: the focus and the check stay on the
// row and follow its new content, so that the keys reach every item.
class RowScrollKeys : public QObject {
 public:
  RowScrollKeys(QScrollBar* bar, QWidget* first, QWidget* last) : QObject(bar), bar_(bar), first_(first), last_(last) {
    first->installEventFilter(this);
    if (last != first) last->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !bar_ || bar_->maximum() <= 0) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    int by = 0;
    if (watched == last_) {
      if (key->key() == Qt::Key_Down) by = 1;
      else if (key->key() == Qt::Key_PageDown) by = bar_->pageStep();
    }
    if (watched == first_) {
      if (key->key() == Qt::Key_Up) by = -1;
      else if (key->key() == Qt::Key_PageUp) by = -bar_->pageStep();
    }
    const int to = std::clamp(bar_->value() + by, 0, bar_->maximum());
    if (by == 0 || to == bar_->value()) return false;
    bar_->setValue(to);
    return true;
  }

 private:
  QPointer<QScrollBar> bar_;
  QObject* first_;
  QObject* last_;
};

}  // namespace

int CPrefsDlg::CheckedRow(const std::vector<QRadioButton*>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void CPrefsDlg::DestroySpecialPages() {
  DestroyJournalPage();
  DestroyListPrintPage();
  DestroyBinaryReceivePage();
}

// --- journal ----------------------------------------------------------------

int CPrefsDlg::BuildJournalPage() {
  std::vector<std::string> lines;
  if (app_.Online()) {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    BeginBusy(Text("StatusStrings", "ReadMFP"));
    if (app_.Session().DCTJournalRetry(object_, lines) != 1) lines.clear();
    EndBusy();
  }
  CMfpJournalTable records(app_.Setting());
  records.Parse(lines);
  const ItemRect a = PageArea();
  auto* list = new CJournalListCtrl(this);
  list->setFont(font());
  plat::ui::setControlId(list, kJournalListId);
  list->setGeometry(Span(a.left + 4, a.top + 10, a.right - 4, a.bottom - 4));
  list->Fill(app_.Setting().Journal, records);
  list->show();
  journal_ = list;
  return 1;
}

void CPrefsDlg::DestroyJournalPage() { delete journal_.data(); }

// --- list print -------------------------------------------------------------

int CPrefsDlg::BuildListPrintPage() {
  DestroyListPrintPage();
  const QFontMetrics metrics(font());
  const int h = metrics.height();
  const ItemRect a = PageArea();
  // [ListPrint]: the list identifiers with their display names.
  const std::vector<std::string>& names = app_.Setting().ListButtons;
  const int n = static_cast<int>(names.size()), rows = RowsShown(n, a, h);
  const RowFrame frame =
      BuildRowFrame(this, a, {kListTitleId, kListTopLineId, kListBottomLineId, kPrintButtonId, kListScrollId},
                    Text("ListPrint", "Title"), Text("ListPrint", "PrintButton"), n, rows, a.right - 32, listPage_);
  int widest = 0;
  for (const std::string& name : names) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(name)));
  const int rw = widest + 24, top = a.top + 3 * h + 24;
  for (int i = 0; i < rows; ++i) {
    auto* radio = PageControl(new QRadioButton(QString::fromStdString(names[static_cast<size_t>(i)]), this),
                              kListFirstRowId + i,
                              QRect(a.left + (a.right - a.left - rw) / 2, top + i * (h + 8), rw, h + 8), listPage_);
    radio->setFont(font());
    listRows_.push_back(radio);
  }
  // The device is asked to print only while the editor is connected.
  frame.button->setEnabled(app_.Online());
  connect(frame.button, &QPushButton::clicked, this, [this] { OnListPrint(); });
  connect(frame.bar, &QScrollBar::valueChanged, this, [this, bar = frame.bar](int position) { OnPageScroll(bar, position); });
  listScroll_ = frame.bar;
  if (!listRows_.empty()) new RowScrollKeys(frame.bar, listRows_.front(), listRows_.back());
  if (!listRows_.empty()) {
    listRows_.front()->setChecked(true);
    listRows_.front()->setFocus();
  }
  return 1;
}

void CPrefsDlg::DestroyListPrintPage() {
  listRows_.clear();
  Destroy(listPage_);
}

void CPrefsDlg::OnListPrint() {
  const int row = CheckedRow(listRows_);
  if (row < 0 || !app_.Online()) return;
  const size_t index = static_cast<size_t>((listScroll_ ? listScroll_->value() : 0) + row);
  if (index >= app_.Setting().ListNames.size()) return;
  const plat::ui::CursorOverride wait(Qt::WaitCursor);
  if (app_.Session().DCTListPrintRetry(app_.Setting().ListNames[index]) == 1) Confirm("ListPrinted");
}

// --- binary receive ---------------------------------------------------------

int CPrefsDlg::BuildBinaryReceivePage() {
  DestroyBinaryReceivePage();
  if (!app_.Online()) return 1;
  std::vector<std::string> lines;
  int listed = 0;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    BeginBusy(Text("StatusStrings", "ReadMFP"));
    listed = app_.Session().DCTBinListRetry(lines);
    EndBusy();
  }
  if (listed != 1) return 0;
  binObjects_.Parse(lines);

  const QFontMetrics metrics(font());
  const int h = metrics.height();
  const auto width = [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
  const ItemRect a = PageArea();
  const int n = static_cast<int>(binObjects_.ObjectNames.size()), rows = RowsShown(n, a, h);
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const RowFrame frame = BuildRowFrame(
      this, a, {kReceiveTitleId, kReceiveTopLineId, kReceiveBottomLineId, kReceiveButtonId, kReceiveScrollId},
      Text("BinaryReceive", "Title"), Text("BinaryReceive", "OkButton"), n, rows, a.right - 32 - barWidth,
      receivePage_);
  int c = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    c = std::max(c, width(binObjects_.ObjectNames[static_cast<size_t>(i)]));
    b = std::max(b, width(binObjects_.SecondValues[static_cast<size_t>(i)]));
  }
  const int x0 = a.left + (a.right - a.left - b - c - 64) / 2, top = a.top + 3 * h + 24;
  for (int i = 0; i < rows; ++i) {
    const int y = top + i * (h + 8);
    auto* radio = PageControl(new QRadioButton(QString::fromStdString(binObjects_.ObjectNames[static_cast<size_t>(i)]), this),
                              kReceiveFirstRowId + i, Span(x0, y, x0 + c + 24, y + h + 8), receivePage_);
    radio->setFont(font());
    receiveRows_.push_back(radio);
    auto* second = PageControl(new QLabel(QString::fromStdString(binObjects_.SecondValues[static_cast<size_t>(i)]), this),
                               0, Span(x0 + c + 56, y, x0 + c + b + 64, y + h + 8), receivePage_);
    second->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    second->setFont(font());
    receiveSeconds_.push_back(second);
  }
  if (!receiveRows_.empty()) receiveRows_.front()->setChecked(true);
  connect(frame.button, &QPushButton::clicked, this, [this] { OnBinaryReceive(); });
  connect(frame.bar, &QScrollBar::valueChanged, this, [this, bar = frame.bar](int position) { OnPageScroll(bar, position); });
  receiveScroll_ = frame.bar;
  if (!receiveRows_.empty()) new RowScrollKeys(frame.bar, receiveRows_.front(), receiveRows_.back());
  return 1;
}

void CPrefsDlg::DestroyBinaryReceivePage() {
  receiveRows_.clear();
  receiveSeconds_.clear();
  Destroy(receivePage_);
}

void CPrefsDlg::OnPageScroll(QScrollBar* bar, int position) {
  // The checked state stays with the row: the choice follows its new content.
  if (bar == listScroll_) {
    const std::vector<std::string>& names = app_.Setting().ListButtons;
    for (size_t row = 0; row < listRows_.size(); ++row)
      if (const size_t i = static_cast<size_t>(position) + row; i < names.size())
        listRows_[row]->setText(QString::fromStdString(names[i]));
  } else if (bar == receiveScroll_) {
    for (size_t row = 0; row < receiveRows_.size(); ++row)
      if (const size_t i = static_cast<size_t>(position) + row; i < binObjects_.ObjectNames.size()) {
        receiveRows_[row]->setText(QString::fromStdString(binObjects_.ObjectNames[i]));
        receiveSeconds_[row]->setText(QString::fromStdString(binObjects_.SecondValues[i]));
      }
  }
}

void CPrefsDlg::OnBinaryReceive() {
  const int row = CheckedRow(receiveRows_);
  if (row < 0) return;
  const int index = (receiveScroll_ ? receiveScroll_->value() : 0) + row;
  if (index >= static_cast<int>(binObjects_.ObjectNames.size())) return;
  std::string path;
  if (!ChooseBinaryFile(index, path)) return;
  BeginProgress(Text("StatusStrings", "ReadMFP"));
  std::vector<uint8_t> bytes;
  if (app_.Session().DCTBinUploadRetry(binObjects_.ObjectNames[static_cast<size_t>(index)], bytes) == 1) {
    bool written = false;
    {
      const plat::ui::CursorOverride wait(Qt::WaitCursor);
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      written = file && file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) &&
                file.flush();
    }
    // A file that cannot be written is reported, never taken for a saved one.
    if (written)
      Tell("NormalMessage", "BinaryReceive", plat::ui::mb::IconWarning);
    else
      Tell("ErrorMessage", "BinaryFileSave", plat::ui::mb::IconWarning);
  }
  EndProgress();
}

// --- binary send ------------------------------------------------------------

void CPrefsDlg::OnBinarySend() {
  if (!app_.Online()) return;
  std::string path;
  if (!ChooseBinaryFile(-1, path)) return;
  std::vector<char> bytes;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (bytes.empty()) return;
  std::string name = std::filesystem::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
  // The name goes into the device's command line: one that could end it is refused here.
  if (!toollib::MfpIsCommandWord(name)) {
    Tell("ErrorMessage", "BinaryObjectName", plat::ui::mb::IconWarning);
    return;
  }
  BeginProgress(Text("StatusStrings", "SendMFP"));
  if (app_.Session().DCTBinDownloadRetry(name, bytes.data(), bytes.size()) == 1)
    Tell("NormalMessage", "BinarySend", plat::ui::mb::IconWarning);
  EndProgress();
}

int CPrefsDlg::ChooseBinaryFile(int index, std::string& path) {
  plat::ui::FileDialog d;
  d.filter = Text("BinarySend", "ExtBin") + "(*.bin)|*.bin|" + Text("BinarySend", "ExtAll") + "(*.*)|*.*||";
  std::optional<std::string> chosen;
  if (index < 0) {
    chosen = plat::ui::openFileName(this, d);
    if (chosen && !std::filesystem::is_regular_file(*chosen)) chosen.reset();
  } else {
    // The device's name is proposed only where it is a plain file name.
    const std::string& name = binObjects_.ObjectNames[static_cast<size_t>(index)];
    if (IsPlainFileName(name)) d.fileName = name;
    d.overwritePrompt = true;
    chosen = plat::ui::saveFileName(this, d);
  }
  if (!chosen) return 0;
  path = *chosen;
  return 1;
}

// --- transfer progress ------------------------------------------------------

void CPrefsDlg::BeginProgress(const std::string& title) {
  BeginBusy(title);
  progressStart_ = std::time(nullptr);
  auto dialog = std::make_unique<CTransferProgressDlg>(this);
  dialog->setWindowTitle(QString::fromStdString(title));
  dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowSystemMenuHint);
  dialog->Create();
  dialog->Bar()->setRange(0, 0);
  dialog->Bar()->setValue(0);
  for (int id : {CTransferProgressDlg::kTotalId, CTransferProgressDlg::kDoneId, CTransferProgressDlg::kElapsedId})
    dialog->SetDlgItemText(id, "");
  dialog->setEnabled(true);
  progress_ = std::move(dialog);
  app_.Session().SetProgress([this](int done, int total) { ProgressCallback(done, total); });
}

void CPrefsDlg::ProgressCallback(int done, int total) {
  auto* dialog = static_cast<CTransferProgressDlg*>(progress_.get());
  if (!dialog) return;
  if (total >= 0) {
    dialog->Bar()->setMaximum(total);
    dialog->SetDlgItemText(CTransferProgressDlg::kTotalId, "/" + std::to_string(total) + " byte");
  }
  if (done >= 0) {
    dialog->Bar()->setValue(done);
    dialog->SetDlgItemText(CTransferProgressDlg::kDoneId, std::to_string(done));
  }
  dialog->SetDlgItemText(CTransferProgressDlg::kElapsedId, Elapsed(progressStart_));
}

void CPrefsDlg::EndProgress() {
  app_.Session().SetProgress({});
  progress_.reset();
  EndBusy();
}

QWidget* CPrefsDlg::ProgressWindow() const { return progress_.get(); }

}  // namespace prefs
