// The monitor's message dialog (see message_dlg.h).
#include <sentinel/message_dlg.h>

#include <plat/ui/dialog_template.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace sentinel {

namespace {

using plat::ui::Ctl;

plat::ui::DialogTemplate messageTemplate() {
  return {{"", 180, 62},
          {
              {Ctl::Picture, CMonitorMessageDlg::kIcon, "", {8, 12, 20, 20}},
              {Ctl::LText, CMonitorMessageDlg::kText, "", {36, 10, 136, 24}, plat::ui::ss::NoPrefix},
              {Ctl::DefPushButton, CMonitorMessageDlg::kClose, "OK", {65, 42, 50, 14}},
          }};
}

// A CFG text may hold CR LF pairs: they stay inside their line.
QString lineText(const std::string& line) { return QString::fromStdString(line); }

}  // namespace

CMonitorMessageDlg::CMonitorMessageDlg(QWidget* parent) : Dialog(messageTemplate(), parent) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  onClicked(kClose, [this] { Close(); });
}

bool CMonitorMessageDlg::OnInitDialog() {
  auto* text = GetDlgItem<QLabel>(kText);
  minText_ = text->size();
  margins_ = size() - text->size();
  auto* button = GetDlgItem<QPushButton>(kClose);
  buttonGap_ = height() - button->geometry().bottom() - 1;
  setWindowTitle(QString::fromStdString(title_.empty() ? QApplication::applicationName().toStdString() : title_));
  SetLines(lines_);
  SetButtonText(buttonText_);
  SetIcon(icon_);
  return true;
}

void CMonitorMessageDlg::SetTitle(const std::string& title) {
  title_ = title;
  if (!title.empty()) setWindowTitle(QString::fromStdString(title));
}

void CMonitorMessageDlg::SetMessage(const char* text) {
  std::vector<std::string> lines;
  if (text) lines.emplace_back(text);
  SetLines(lines);
}

void CMonitorMessageDlg::SetLines(const std::vector<std::string>& lines) {
  lines_ = lines;
  QStringList joined;
  for (const std::string& l : lines_) joined << lineText(l);
  GetDlgItem<QLabel>(kText)->setText(joined.join('\n'));
  Resize();
}

void CMonitorMessageDlg::SetButtonText(const std::string& text) {
  buttonText_ = text;
  if (!text.empty()) SetDlgItemText(kClose, text);
}

void CMonitorMessageDlg::SetIcon(const QIcon& icon) {
  icon_ = icon;
  auto* label = GetDlgItem<QLabel>(kIcon);
  if (icon.isNull())
    label->clear();
  else
    label->setPixmap(icon.pixmap(32, 32));
  Resize();
}

void CMonitorMessageDlg::Resize() {
  if (minText_.isEmpty()) return;  // not initialised yet
  auto* text = GetDlgItem<QLabel>(kText);
  const QFontMetrics metrics(text->font());
  int width = 0, height = 0;
  for (const std::string& l : lines_) {
    // A line with CR LF inside is measured as the one line it is.
    const QRect r = metrics.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, lineText(l));
    width = std::max(width, r.width());
    height += r.height();
  }
  width = std::max(width, minText_.width());
  height = std::max(height, minText_.height());
  setFixedSize(width + margins_.width(), height + margins_.height());
  text->resize(width, height);
  text->setAlignment(Qt::AlignLeft | (lines_.size() == 1 ? Qt::AlignVCenter : Qt::AlignTop));
  auto* icon = GetDlgItem<QLabel>(kIcon);
  icon->move(icon->x(), text->y() + (height - icon->height()) / 2);
  auto* button = GetDlgItem<QPushButton>(kClose);
  button->move((this->width() - button->width()) / 2, this->height() - buttonGap_ - button->height());
}

int CMonitorMessageDlg::DoModal() {
  modal_ = true;
  return Dialog::DoModal();
}

void CMonitorMessageDlg::ShowModeless() {
  modal_ = false;
  if (!isVisible()) {
    Create();
    const QWidget* parent = parentWidget();
    const QRect around = parent ? parent->frameGeometry() : screen() ? screen()->availableGeometry() : QRect();
    if (!around.isNull()) move(around.center() - rect().center());
    show();
  }
  raise();
  update();
}

void CMonitorMessageDlg::HideModeless() {
  if (isVisible()) hide();
}

void CMonitorMessageDlg::Close() {
  if (modal_)
    EndDialog(0);
  else
    HideModeless();
}

}  // namespace sentinel
