// The progress dialog of a send.
#include <telvora/SendProgress.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>

namespace telvora {

QImage AnimationStrip() {
  // Our own artwork: a page sliding into a fax tray, one step per frame.
  constexpr int w = 48, h = 32;
  QImage strip(w, h * 6, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter p(&strip);
  for (int k = 0; k < 6; ++k) {
    const int top = k * h;
    p.fillRect(4, top + 20, 40, 10, QColor(90, 90, 110));
    p.fillRect(14, top + 2 + k * 3, 20, 16, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(14, top + 2 + k * 3, 20, 16);
    for (int line = 0; line < 3; ++line) p.drawLine(17, top + 6 + k * 3 + line * 4, 31, top + 6 + k * 3 + line * 4);
  }
  return strip;
}

CSendProgressDlg::CSendProgressDlg(SendShared& shared, QWidget* owner)
    : QDialog(owner), shared_(shared), pattern_("Processing Attachment %1 of %2"), strip_(AnimationStrip()) {
  setObjectName("143");
  setWindowTitle("Processing Attachments");
  setFixedSize(320, 130);
  status_ = new QLabel(this);
  status_->setObjectName("1117");
  status_->setGeometry(80, 40, 230, 20);
  stopping_ = new QLabel(kStopAfterCurrent, this);
  stopping_->setObjectName("1118");
  stopping_->setWordWrap(true);
  stopping_->setGeometry(10, 76, 300, 30);
  stopping_->hide();
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(120, 100, 80, 24);
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
  if (owner) move(owner->geometry().center() - rect().center());
  UpdateStatus();
}

QString CSendProgressDlg::StatusText() const {
  if (shared_.contacting) return kContactingMapi;
  return pattern_.arg(shared_.current.load()).arg(shared_.count.load());
}

void CSendProgressDlg::UpdateStatus() { status_->setText(StatusText()); }

void CSendProgressDlg::ShowFrame(int frame) {
  frame_ = frame;
  repaint();
  UpdateStatus();
  if (frame == 5) QThread::msleep(500);
}

void CSendProgressDlg::OnCancel() {
  shared_.stop = true;
  stopping_->show();
  cancel_->setEnabled(false);
}

void CSendProgressDlg::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  const int h = strip_.height() / 6;
  p.drawImage(QPoint(15, 40), strip_, QRect(0, frame_ * h, strip_.width(), h));
}

}  // namespace telvora
