#include "splash_dlg.h"

#include <paperdesk/ui_text_table.h>

#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "pictures.h"
#include "product_texts.h"

namespace paperdesk {

namespace {

// Black text on white, in the GUI font.
void whiteLabel(QLabel* l, const QFont& f) {
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->setAutoFillBackground(true);
  l->setFont(f);
}

}  // namespace

CSplashDlg::CSplashDlg(QWidget* parent) : Dialog(parent) {}
CSplashDlg::~CSplashDlg() = default;

bool CSplashDlg::Create(int /*templateId*/, QWidget* parent) {
  const ProductTexts product;
  version_ = versionLine(product.caption, product.version, product.major, product.minor);
  notice_ = product.notice;
  const std::string& cfg = CPaperdeskApp::current().GetConfigFilePath();
  for (int i = 0; i < 5; ++i)
    CPaperdeskApp::GetConfigString("Splash Dialog", "InitialMessage" + std::to_string(i + 1), "", messages_[i], cfg);
  current_ = 0;
  setParent(parent, Qt::SplashScreen | Qt::FramelessWindowHint);
  Dialog::Create();
  exists_ = true;
  return true;
}

bool CSplashDlg::OnInitDialog() {
  using plat::ui::Ctl;
  const QFont font = qtFont(guiFont());
  const TextMeasure measure(guiFont());
  logo_ = logoPicture();
  cell_ = measure.cell();
  int widest = std::max(measure.width(version_), measure.width(notice_));
  for (const std::string& m : messages_) widest = std::max(widest, measure.width(m));
  const SplashLayout l = splashLayout(cell_, widest, logo_.size());
  const std::pair<int, const std::string*> lines[] = {{IdMessage, nullptr}, {IdVersion, &version_}, {IdNotice, &notice_}};
  const QRect places[] = {l.message, l.version, l.notice};
  for (int i = 0; i < 3; ++i) {
    const auto [id, text] = lines[i];
    auto* label =
        addItem<QLabel>({i == 0 ? Ctl::LText : Ctl::CText, id, text ? text->c_str() : "", {}, plat::ui::ss::NoWrap});
    whiteLabel(label, font);
    placeItem(label, places[i]);
  }
  setFixedSize(l.window);
  return false;  // the focus was not set
}

int CSplashDlg::SetMessage(unsigned n) {
  if (!exists_) return 0;
  const unsigned next = n >= 1 && n <= 5 ? n : 0;
  // Once painted, the message shown again leaves the window as it is (a
  // start asks for the same message many times over).
  if (painted_ && next == current_) return 1;
  current_ = next;
  SetDlgItemText(IdMessage, current_ ? messages_[current_ - 1] : std::string());
  // Once the whole window is on screen, only the message line changes.
  QWidget* line = painted_ ? GetDlgItem<QWidget>(IdMessage) : nullptr;
  if (line) line->repaint();
  else repaint();
  painted_ = true;
  return 1;
}

bool CSplashDlg::DestroyWindow() {
  if (!exists_) return false;
  exists_ = false;
  hide();
  return true;
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawPixmap((width() - logo_.width()) / 2, cell_.height / 2, logo_);
}

}  // namespace paperdesk
