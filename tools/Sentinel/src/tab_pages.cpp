// The status, config and tray pages (see tab_pages.h).
#include <sentinel/tab_pages.h>

#include <plat/ui/dialog_items.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace sentinel {

namespace {

using plat::ui::Ctl;
using plat::ui::DialogItem;
using plat::ui::DialogTemplate;
namespace es = plat::ui::es;
namespace ws = plat::ui::ws;

constexpr uint32_t kReadOnlyMulti = es::Multiline | es::ReadOnly | ws::VScroll;

void showImage(QLabel* label, const QImage& image, int size) {
  if (!label) return;
  if (image.isNull())
    label->clear();
  else
    label->setPixmap(QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

int lineCount(const std::string& text) {
  if (text.empty()) return 0;
  int n = 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++n;
  return n;
}

DialogTemplate statusTemplate() {
  return {{"", 250, 150},
          {
              {Ctl::GroupBox, CStatusTabPage::kModelGroup, "", {4, 2, 242, 28}},
              {Ctl::Picture, CStatusTabPage::kModelIcon, "", {10, 11, 16, 16}},
              {Ctl::LText, CStatusTabPage::kModelName, "", {32, 15, 208, 10}, plat::ui::ss::NoPrefix},
              {Ctl::GroupBox, CStatusTabPage::kStatusGroup, "", {4, 32, 242, 114}, ws::Hidden},
              {Ctl::Picture, CStatusTabPage::kStatusIcon, "", {8, 36, 24, 24}},
              {Ctl::LText, CStatusTabPage::kStatusLabel, "", {126, 36, 118, 8}},
              {Ctl::EditText, CStatusTabPage::kStatusEdit, "", {126, 45, 118, 20}, kReadOnlyMulti},
              {Ctl::LText, CStatusTabPage::kPanelLabel, "", {126, 68, 118, 8}},
              {Ctl::EditText, CStatusTabPage::kPanelEdit, "", {126, 77, 118, 20}, kReadOnlyMulti},
              {Ctl::LText, CStatusTabPage::kMessageLabel, "", {8, 100, 200, 8}},
              {Ctl::EditText, CStatusTabPage::kMessageEdit, "", {8, 109, 200, 36}, kReadOnlyMulti},
              {Ctl::PushButton, CStatusTabPage::kLeft, "", {212, 118, 16, 14}},
              {Ctl::PushButton, CStatusTabPage::kRight, "", {230, 118, 16, 14}},
          }};
}

DialogTemplate configTemplate() {
  return {{"", 250, 150},
          {
              {Ctl::GroupBox, CConfigTabPage::kModelGroup, "", {4, 2, 242, 28}},
              {Ctl::Picture, CConfigTabPage::kModelIcon, "", {10, 11, 16, 16}},
              {Ctl::LText, CConfigTabPage::kModelName, "", {32, 15, 208, 10}, plat::ui::ss::NoPrefix},
              {Ctl::GroupBox, CConfigTabPage::kConfigGroup, "", {4, 32, 242, 114}},
              {Ctl::TreeView, CConfigTabPage::kLines, "", {10, 42, 230, 98}, ws::Border | ws::TabStop},
          }};
}

DialogTemplate trayTemplate() {
  DialogTemplate t{{"", 250, 150},
                   {
                       {Ctl::GroupBox, CTrayTabPage::kGroup, "", {4, 2, 242, 144}},
                       {Ctl::LText, CTrayTabPage::kNameLabel, "", {10, 12, 50, 8}},
                       {Ctl::LText, CTrayTabPage::kTypeLabel, "", {62, 12, 70, 8}},
                       {Ctl::LText, CTrayTabPage::kSizeLabel, "", {134, 12, 50, 8}},
                       {Ctl::LText, CTrayTabPage::kRemainLabel, "", {186, 12, 44, 8}},
                   }};
  for (int r = 0; r < CTrayTabPage::kRows; ++r) {
    const int y = 22 + r * 24;
    t.items.push_back({Ctl::EditText, CTrayTabPage::kName0 + r, "", {10, y, 50, 22}, kReadOnlyMulti | ws::Hidden});
    t.items.push_back({Ctl::EditText, CTrayTabPage::kType0 + r, "", {62, y, 70, 22}, ws::TabStop | ws::Hidden});
    t.items.push_back({Ctl::EditText, CTrayTabPage::kSize0 + r, "", {134, y, 50, 22}, kReadOnlyMulti | ws::Hidden});
    t.items.push_back(
        {Ctl::EditText, CTrayTabPage::kRemain0 + r, "", {186, y, 44, 22}, kReadOnlyMulti | ws::Hidden});
  }
  t.items.push_back({Ctl::Custom, CTrayTabPage::kScroll, "", {232, 22, 10, 118}, ws::Hidden,
                     plat::ui::makeControl<QScrollBar>});
  return t;
}

}  // namespace

// ---- common -----------------------------------------------------------------

QImage IconFileImage(toollib::CIcon& reader, const std::string& path, int size) {
  reader.SetFileName(path);
  QImage image = reader.GetIcon(size, size, 4);
  if (image.isNull()) image = reader.GetImageIcon(0);
  return image;
}

void ShowEditText(plat::ui::DialogForm& form, int id, const std::string& text, int lines) {
  form.SetDlgItemText(id, text);
  if (auto* e = form.GetDlgItem<QPlainTextEdit>(id))
    e->setVerticalScrollBarPolicy(lineCount(text) > lines ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void CTabPage::SetTitle(int id, const std::string& text, std::string& last) {
  if (text.empty() || text == last) return;
  last = text;
  SetDlgItemText(id, text);
}

void CTabPage::ShowHeader(const PageHeader& header, int iconId, int nameId) {
  if (header.modelIconPath != shown_.modelIconPath) {
    shown_.modelIconPath = header.modelIconPath;
    showImage(GetDlgItem<QLabel>(iconId), IconFileImage(modelIcon_, header.modelIconPath, 32), 32);
  }
  if (header.modelName != shown_.modelName) {
    shown_.modelName = header.modelName;
    SetDlgItemText(nameId, header.modelName);
  }
}

void CTabPage::keyPressEvent(QKeyEvent* e) {
  const int key = plat::ui::virtualKey(*e);
  if (keys_ && (key == plat::ui::vk::F1 + 4 || (passEscape_ && key == plat::ui::vk::Escape))) {
    keys_(key);
    e->accept();
    return;
  }
  ChildDialog::keyPressEvent(e);
}

// ---- status page ------------------------------------------------------------

CStatusTabPage::CStatusTabPage(QWidget* parent, const QIcon& left, const QIcon& right)
    : CTabPage(statusTemplate(), parent) {
  passEscape_ = true;
  picture_ = addItem({Ctl::Custom, kPicture, "", {36, 36, 84, 60}},
                     new toollib::CStaticBitmap(nullptr, toollib::PictureStyle::Monitor));
  picture_->setAutoFillBackground(true);
  QPalette p = picture_->palette();
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  picture_->setPalette(p);
  GetDlgItem<QPushButton>(kLeft)->setIcon(left);
  GetDlgItem<QPushButton>(kRight)->setIcon(right);
  onClicked(kLeft, [this] {
    if (index_ > 0) {
      --index_;
      ShowEntry();
    }
  });
  onClicked(kRight, [this] {
    if (index_ + 1 < static_cast<int>(entries_.size())) {
      ++index_;
      ShowEntry();
    }
  });
  // The titles the template gives the two groups count as set.
  titles_[0] = GetDlgItemText(kModelGroup);
  titles_[1] = GetDlgItemText(kStatusGroup);
  ShowEntry();
}

void CStatusTabPage::SetTitles(const std::string& modelGroup, const std::string& statusGroup,
                               const std::string& statusLabel, const std::string& panelLabel,
                               const std::string& messageLabel) {
  SetTitle(kModelGroup, modelGroup, titles_[0]);
  SetTitle(kStatusGroup, statusGroup, titles_[1]);
  SetTitle(kStatusLabel, statusLabel, titles_[2]);
  SetTitle(kPanelLabel, panelLabel, titles_[3]);
  SetTitle(kMessageLabel, messageLabel, titles_[4]);
}

void CStatusTabPage::SetContents(const PageHeader& header, const std::vector<StatusEntry>& entries) {
  ShowHeader(header, kModelIcon, kModelName);
  if (entries == entries_) return;
  entries_ = entries;
  index_ = 0;
  ShowEntry();
}

void CStatusTabPage::ShowEntry() {
  if (entries_.empty()) {
    for (int id : {kStatusEdit, kPanelEdit, kMessageEdit}) ShowEditText(id, "", 2);
    setFocus();
    EnableDlgItem(kLeft, false);
    EnableDlgItem(kRight, false);
    return;
  }
  const StatusEntry& e = entries_[index_];
  showImage(GetDlgItem<QLabel>(kStatusIcon), IconFileImage(statusIcon_, e.iconPath, 48), 48);
  picture_->LoadBitmapFile(e.picturePath);
  ShowEditText(kStatusEdit, e.statusText, 2);
  ShowEditText(kPanelEdit, e.displayText, 2);
  ShowEditText(kMessageEdit, e.commentText, 5);
  EnableDlgItem(kLeft, index_ > 0);
  EnableDlgItem(kRight, index_ + 1 < static_cast<int>(entries_.size()));
}

// ---- config page ------------------------------------------------------------

CConfigTabPage::CConfigTabPage(QWidget* parent) : CTabPage(configTemplate(), parent) {}

void CConfigTabPage::SetTitles(const std::string& modelGroup, const std::string& configGroup) {
  SetTitle(kModelGroup, modelGroup, titles_[0]);
  SetTitle(kConfigGroup, configGroup, titles_[1]);
}

void CConfigTabPage::SetContents(const PageHeader& header, const std::vector<std::string>& lines) {
  ShowHeader(header, kModelIcon, kModelName);
  if (lines == lines_) return;
  lines_ = lines;
  ++rebuilds_;
  auto* tree = GetDlgItem<QTreeWidget>(kLines);
  tree->clear();
  for (const std::string& line : lines) {
    auto* item = new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(line));
  }
}

// ---- tray page --------------------------------------------------------------

CTrayTabPage::CTrayTabPage(QWidget* parent) : CTabPage(trayTemplate(), parent) {
  passEscape_ = true;
  for (int r = 0; r < kRows; ++r) LimitText(kType0 + r, kPaperTypeChars);
  scroll_ = GetDlgItem<QScrollBar>(kScroll);
  scroll_->setRange(0, 0);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(4);
  // Dragging the thumb moves the rows when it is let go.
  scroll_->setTracking(false);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value == position_) return;
    TakeEdits();
    position_ = value;
    DrawRows();
  });
}

void CTrayTabPage::SetTitles(const std::string& group, const std::string& name, const std::string& type,
                             const std::string& size, const std::string& remain) {
  SetTitle(kGroup, group, titles_[0]);
  SetTitle(kNameLabel, name, titles_[1]);
  SetTitle(kTypeLabel, type, titles_[2]);
  SetTitle(kSizeLabel, size, titles_[3]);
  SetTitle(kRemainLabel, remain, titles_[4]);
}

void CTrayTabPage::SetTrays(const std::vector<TrayRecord>& trays) {
  bool sameTrays = trays.size() == trays_.size();
  for (size_t i = 0; sameTrays && i < trays.size(); ++i) sameTrays = trays[i].trayKey == trays_[i].trayKey;
  if (!sameTrays) {
    trays_ = trays;
    const int count = static_cast<int>(trays_.size());
    position_ = 0;
    const QSignalBlocker quiet(scroll_);
    scroll_->setRange(0, count > kRows ? count - kRows : 0);
    scroll_->setValue(0);
    scroll_->setVisible(count > kRows);
    DrawRows();
    return;
  }
  TakeEdits();
  for (size_t i = 0; i < trays.size(); ++i) {
    TrayRecord& r = trays_[i];
    const TrayRecord& n = trays[i];
    const bool changed = r.trayName != n.trayName || r.paperSize != n.paperSize || r.paperRemain != n.paperRemain ||
                         (r.edited == 0 && r.paperType != n.paperType);
    r.trayName = n.trayName;
    r.paperSize = n.paperSize;
    r.paperRemain = n.paperRemain;
    if (r.edited == 0) r.paperType = n.paperType;
    const int row = static_cast<int>(i) - position_;
    if (changed && row >= 0 && row < kRows) DrawRow(row);
  }
}

std::vector<TrayRecord> CTrayTabPage::GetTrays() {
  TakeEdits();
  return trays_;
}

void CTrayTabPage::TakeEdits() {
  for (int row = 0; row < kRows; ++row) {
    const size_t index = static_cast<size_t>(position_ + row);
    if (index >= trays_.size()) break;
    const std::string typed = GetDlgItemText(kType0 + row);
    if (typed != trays_[index].paperType) {
      trays_[index].paperType = typed;
      trays_[index].edited = 1;
    }
  }
}

void CTrayTabPage::DrawRow(int row) {
  const size_t index = static_cast<size_t>(position_ + row);
  const bool shown = index < trays_.size();
  for (int first : {kName0, kType0, kSize0, kRemain0}) ShowDlgItem(first + row, shown);
  if (!shown) return;
  const TrayRecord& r = trays_[index];
  ShowEditText(kName0 + row, r.trayName, 2);
  SetDlgItemText(kType0 + row, r.paperType);
  ShowEditText(kSize0 + row, r.paperSize, 2);
  ShowEditText(kRemain0 + row, r.paperRemain, 1);
}

void CTrayTabPage::DrawRows() {
  for (int row = 0; row < kRows; ++row) DrawRow(row);
}

}  // namespace sentinel
