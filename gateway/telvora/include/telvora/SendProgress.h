#pragma once
// The progress dialog of a send: the status line ("Processing Attachment
// %d of %d" or "Contacting MAPI..."), the six-frame animation and Cancel,
// which asks the worker to stop after the current attachment.
#include <telvora/SendWorker.h>

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace telvora {

// The animation strip: six frames stacked vertically, each a sixth of the
// strip's height.
QImage AnimationStrip();

class CSendProgressDlg : public QDialog {
 public:
  CSendProgressDlg(SendShared& shared, QWidget* owner);
  // WM_USER: draw frame `frame` and refresh the status line.
  void ShowFrame(int frame);
  void UpdateStatus();
  QString StatusText() const;
  int Frame() const { return frame_; }
  void OnCancel();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void reject() override { OnCancel(); }

 private:
  SendShared& shared_;
  QString pattern_;
  QLabel* status_ = nullptr;
  QLabel* stopping_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QImage strip_;
  int frame_ = 0;
};

}  // namespace telvora
