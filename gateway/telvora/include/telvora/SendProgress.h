#pragma once
// The progress dialog of a send: the status line ("Processing Attachment
// %d of %d" or "Contacting MAPI..."), the six-frame animation and Cancel,
// which asks the worker to stop after the current attachment.
#include <plat/ui/dialog.h>
#include <telvora/SendWorker.h>

#include <QImage>

namespace telvora {

// The animation strip: six frames stacked vertically, each a sixth of the
// strip's height.
QImage AnimationStrip();

class CSendProgressDlg : public plat::ui::Dialog {
 public:
  CSendProgressDlg(SendShared& shared, QWidget* owner);
  // WM_USER: draw frame `frame` and refresh the status line.
  void ShowFrame(int frame);
  void UpdateStatus();
  QString StatusText() const;
  int Frame() const { return frame_; }
  void OnCancel() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  SendShared& shared_;
  QString pattern_;
  QImage strip_;
  int frame_ = 0;
};

}  // namespace telvora
