/*
 * Shows the progress of a long job in a small window with a message, an optional bar and a cancel
 * button. Texts and percentage are kept in members, so they can be set before the window exists;
 * OnInitDialog builds the controls from them, and later calls update the controls directly.
 * Waiting events are handled inside SetMessage, SetProgress and CheckCancel, so the job must call
 * these often to keep the window painted and the button alive.
 */
#include <paperdesk/progress_dlg.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "window_layout.h"

namespace paperdesk {

CProgressDlg::CProgressDlg(QWidget* parent) : Dialog(parent) {}
CProgressDlg::~CProgressDlg() = default;

// Only stored: OnInitDialog reads the caption, so it has to be set before Create. The same goes
// for the cancel button's text.
int CProgressDlg::SetCaption(const std::string& text) {
  caption_ = text;
  return 1;
}

int CProgressDlg::SetCancelButtonText(const std::string& text) {
  cancelText_ = text;
  return 1;
}

void CProgressDlg::dispatchPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

int CProgressDlg::SetMessage(const std::string& text) {
  message_ = text;
  if (exists()) {
    dispatchPending();
    SetDlgItemText(IdMessage, message_);
  }
  return 1;
}

int CProgressDlg::SetProgress(unsigned percent) {
  percent_ = percent;
  if (exists()) {
    dispatchPending();
    // Clamped while still unsigned, so that a huge value cannot turn negative: 130 shows as 100.
    if (auto* bar = GetDlgItem<QProgressBar>(IdBar)) bar->setValue(int(std::min(percent_, 100u)));
  }
  return 1;
}

int CProgressDlg::CheckCancel() {
  // Handled first, so that a click still waiting in the queue counts for this answer, where 0
  // means cancelled and 1 go on.
  if (exists()) dispatchPending();
  return cancelRequest_ ? 0 : 1;
}

bool CProgressDlg::Create(QWidget* parent, bool withProgressBar) {
  withBar_ = withProgressBar;
  setParent(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Dialog::Create();
  created_ = true;
  raise();
  activateWindow();
  return true;
}

bool CProgressDlg::OnInitDialog() {
  using plat::ui::Ctl;
  setWindowTitle(QString::fromStdString(caption_));
  const QFont font = qtFont(guiFont());
  const CharCell cell = TextMeasure(templateFont()).cell();
  const TextMeasure gui(guiFont());
  const int messageWidth = gui.width(message_, true);
  const int buttonWidth = gui.width(cancelText_) + 3 * cell.width;
  const ProgressLayout l =
      progressLayout(cell, messageWidth, buttonWidth, withBar_, caption_.size(), captionedFrame());

  auto* message = addItem<QLabel>({Ctl::LText, IdMessage, message_.c_str(), {}, plat::ui::ss::NoPrefix});
  message->setFont(font);
  message->setAlignment((withBar_ ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
  placeItem(message, l.message);
  // Made even when not wanted, then hidden and disabled, so the item exists in both forms of the
  // window.
  auto* bar = addItem<QProgressBar>({Ctl::Progress, IdBar, "", {}});
  bar->setRange(0, 100);
  bar->setValue(int(std::min(percent_, 100u)));
  bar->setTextVisible(false);
  placeItem(bar, l.bar);
  bar->setVisible(withBar_);
  bar->setEnabled(withBar_);
  auto* cancel = addItem<QPushButton>({Ctl::PushButton, IdCancel, cancelText_.c_str(), {}});
  cancel->setFont(font);
  cancel->setAutoDefault(false);
  placeItem(cancel, l.button);
  onClicked(IdCancel, [this] { OnCancelButton(); });
  setFixedSize(l.client);
  cancel->setFocus();
  return false;
}

}  // namespace paperdesk
