#pragma once
// A dialog in the shape of a Win32 dialog box: controls placed at their
// template positions and found by their control numbers, OnInitDialog run
// before the dialog first shows, OK and Cancel through OnOK and OnCancel,
// and DoModal giving the code EndDialog set (IDOK 1, IDCANCEL 2).
#include <plat/export.h>
#include <plat/ui/dialog_items.h>

#include <QDialog>
#include <QRect>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plat::ui {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class PLAT_EXPORT ModalDialog : public QDialog {
 public:
  explicit ModalDialog(QWidget* parent = nullptr);
  ~ModalDialog() override;

  // Runs OnInitDialog (once), then the modal loop; the code EndDialog gave.
  int DoModal();
  // Runs OnInitDialog (once) and shows the dialog without a modal loop.
  void Create();
  // Ends the modal loop (or hides a modeless dialog) with `result`.
  void EndDialog(int result);
  // The code the dialog ended with, 0 while it runs.
  int GetResult() const { return ended_; }

  template <class W = QWidget>
  W* GetDlgItem(int id) const {
    return dlgItem<W>(this, id);
  }
  void EnableDlgItem(int id, bool enable) const;
  void ShowDlgItem(int id, bool show) const;
  bool IsDlgItemEnabled(int id) const;
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const std::string& text) const;
  // Gives a control the focus with its text selected, as a refused check
  // leaves the offending field.
  void GotoDlgCtrl(QWidget* control) const;
  void GotoDlgCtrl(int id) const { GotoDlgCtrl(GetDlgItem(id)); }
  // Moves the focus to the next control in the tab order.
  void NextDlgCtrl();

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  // Controls at their template places, numbered; `id` 0 leaves one unnumbered.
  // Buttons 1 and 2 run OnOK and OnCancel.
  QPushButton* addButton(int id, const char* text, const QRect& r);
  QLabel* addLabel(int id, const char* text, const QRect& r);
  QLineEdit* addEdit(int id, const QRect& r, int maxLength);
  QRadioButton* addRadio(int id, const char* text, const QRect& r);
  QFrame* addSeparator(int id, const QRect& r);
  template <class W>
  W* place(W* control, int id, const QRect& r) {
    control->setParent(this);
    if (id) setControlId(control, id);
    control->setGeometry(r);
    return control;
  }

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void done(int r) override;

 private:
  void initOnce();

  bool initialised_ = false;
  int ended_ = 0;
};

}  // namespace plat::ui
