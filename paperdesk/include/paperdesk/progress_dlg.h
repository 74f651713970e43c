#pragma once
// CProgressDlg: the modeless window shown while a long operation runs on
// the main thread: a message line, an optional progress bar and a Cancel
// button.  The owner sets the texts, creates it, then calls SetMessage,
// SetProgress and CheckCancel in its loop; each of these lets the events
// waiting for the program's windows run, so the user interface stays alive
// (and may change the owner's state) inside the call.  Once Cancel was
// pressed, CheckCancel answers 0 until the owner destroys the dialog.
#include <plat/ui/dialog.h>

#include <string>

namespace paperdesk {

class CProgressDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 175;
  enum { IdMessage = 1049, IdBar = 1099, IdCancel = 1002 };

  explicit CProgressDlg(QWidget* parent = nullptr);
  ~CProgressDlg() override;

  int SetCaption(const std::string& text);  // before Create
  int SetCancelButtonText(const std::string& text);
  int SetMessage(const std::string& text);
  // Creates and shows the dialog under `parent`; false when it cannot be.
  bool Create(QWidget* parent, bool withProgressBar);
  int SetProgress(unsigned percent);
  // 0 once Cancel was pressed, else 1.
  int CheckCancel();
  void OnCancelButton() { cancelRequest_ = 1; }

 protected:
  bool OnInitDialog() override;
  // Enter and Escape keep their dialog handling: Cancel (IDCANCEL) is not a
  // control here, so they end nothing.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void dispatchPending();
  bool exists() const { return created_; }

  int cancelRequest_ = 0;
  bool withBar_ = false;
  unsigned percent_ = 0;
  std::string message_, caption_, cancelText_;
  bool created_ = false;
};

}  // namespace paperdesk
