// The progress dialog of a send.
#include <telvora/SendProgress.h>

#include <QPainter>
#include <QThread>

namespace telvora {

// Draws the six-frame animation once and shows it in a dialog with a status line and a Cancel
// button. The page's timer drives it through ShowFrame, which repaints and reads the progress
// again. SendShared is the link to the worker: counters come in through it, and the stop request
// goes out.
QImage AnimationStrip() {
  // Our own artwork: a page sliding into a fax tray, one step per frame.
  constexpr int w = 48, h = 32;
  QImage strip(w, h * 6, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter p(&strip);
  for (int k = 0; k < 6; ++k) {
    const int top = k * h;
    p.fillRect(4, top + 20, 40, 10, QColor(90, 90, 110));
    // The page is painted over the tray and sinks 3 pixels a frame, its top going from 2 to 17. In
    // the last frame its lower edge lies past the 32-pixel frame and is cut off by the end of the
    // strip.
    p.fillRect(14, top + 2 + k * 3, 20, 16, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(14, top + 2 + k * 3, 20, 16);
    for (int line = 0; line < 3; ++line) p.drawLine(17, top + 6 + k * 3 + line * 4, 31, top + 6 + k * 3 + line * 4);
  }
  return strip;
}

namespace {

const plat::ui::DialogTemplate& progressTemplate() {
  using namespace plat::ui;
  // The note shown after Cancel takes two lines below the animation (drawn
  // at pixels 15,40, 32 pixels high) and above the button.
  static const DialogTemplate t{{"Processing Attachments", 173, 95},
                                {
                                    {Ctl::LText, 1117, "Processing Attachment %d of %d", {43, 23, 124, 11}},
                                    {Ctl::LText, 1118, kStopAfterCurrent, {5, 54, 162, 18}, ws::Hidden},
                                    {Ctl::PushButton, IDCANCEL, "Cancel", {65, 75, 43, 14}},
                                }};
  return t;
}

}  // namespace

CSendProgressDlg::CSendProgressDlg(SendShared& shared, QWidget* owner)
    : Dialog(progressTemplate(), owner),
      shared_(shared),
      pattern_("Processing Attachment %1 of %2"),
      strip_(AnimationStrip()) {
  setObjectName("143");
  if (owner) move(owner->geometry().center() - rect().center());
  UpdateStatus();
}

QString CSendProgressDlg::StatusText() const {
  if (shared_.contacting) return kContactingMapi;
  return pattern_.arg(shared_.current.load()).arg(shared_.count.load());
}

void CSendProgressDlg::UpdateStatus() { SetDlgItemText(1117, StatusText().toStdString()); }

void CSendProgressDlg::ShowFrame(int frame) {
  frame_ = frame;
  repaint();
  UpdateStatus();
  // The last frame stays for half a second before the cycle restarts. This blocks the calling
  // thread, which is the user interface's.
  if (frame == 5) QThread::msleep(500);
}

// Only raises a flag, which RenderAttachments tests before each attachment, so one being converted
// is finished first. The dialog stays until OnSend deletes it.
void CSendProgressDlg::OnCancel() {
  shared_.stop = true;
  ShowDlgItem(1118, true);
  EnableDlgItem(plat::ui::IDCANCEL, false);
}

void CSendProgressDlg::paintEvent(QPaintEvent* e) {
  Dialog::paintEvent(e);
  QPainter p(this);
  const int h = strip_.height() / 6;
  // Copies one frame out of the strip: frame 3 starts at row 96.
  p.drawImage(QPoint(15, 40), strip_, QRect(0, frame_ * h, strip_.width(), h));
}

}  // namespace telvora
