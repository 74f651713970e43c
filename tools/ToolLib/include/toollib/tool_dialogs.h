#pragma once
// The two small windows that the setting editors share at start-up: the
// start-up message window (a picture from the program folder over a text,
// on white, shown while the editor connects) and the question asked when
// the device does not answer (retry, work offline or exit).
#include <plat/ui/dialog.h>

#include <string>

namespace toollib {

class CStaticBitmap;

class CSplashMessageDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTextId = 1007, kBitmapId = 1050;
  // `bitmap`: the picture file ("SplSetng.bmp" in the program folder); a
  // missing file leaves the picture out.  Shown at once, painted.
  CSplashMessageDlg(const std::string& text, const std::string& bitmap, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void showEvent(QShowEvent* e) override;

 private:
  std::string text_, bitmap_;
  QSize size_;
  CStaticBitmap* picture_ = nullptr;
};

struct NoReplyTexts {
  std::string caption, message, retry, offline, exit, ok;
};

class CNoReplyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kMessageId = 1017, kRetryId = 1033, kOfflineId = 1034, kExitId = 1035;
  enum Choice { Retry = 0, Offline = 1, Exit = 2 };
  explicit CNoReplyDlg(NoReplyTexts texts, QWidget* parent = nullptr, int choice = Retry);
  int GetChoice() const { return choice_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // The layout is fitted to the texts once the form has laid itself out.
  void showEvent(QShowEvent* e) override;

 private:
  void fitLayout();
  bool fitted_ = false;
  NoReplyTexts texts_;
  int choice_;
};

}  // namespace toollib
