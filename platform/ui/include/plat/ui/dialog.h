#pragma once
// A dialog box in the shape of Win32's: made from a template (or item by
// item), OnInitDialog run once before it first shows, WM_COMMAND from its
// controls through OnCommand, OK and Cancel (buttons, Enter, Escape, the
// close box) through OnOK and OnCancel, and DoModal giving the code
// EndDialog set.  Create shows it modeless.  Under a script
// (<plat/ui/script.h>) a dialog opening with a scripted title is driven by
// the script's function.  ChildDialog is the same form inside another
// window.
#include <plat/export.h>
#include <plat/ui/dialog_form.h>

#include <QDialog>
#include <QWidget>

namespace plat::ui {

class PLAT_EXPORT Dialog : public QDialog, public DialogForm {
 public:
  explicit Dialog(QWidget* parent = nullptr);
  explicit Dialog(const DialogTemplate& t, QWidget* parent = nullptr);
  ~Dialog() override;

  // Runs OnInitDialog (once), then the modal loop; the code EndDialog gave.
  // Once the program's end is forced (Application::endForced) the dialog
  // does not open and gives IDCANCEL at once; one open when a signal ends
  // the program is cancelled (OnCancel, then IDCANCEL if that refuses).
  int DoModal();
  // Runs OnInitDialog (once) and shows the dialog without a modal loop.
  void Create();
  // Ends the modal loop (or hides a modeless dialog) with `result`.
  void EndDialog(int result);
  // The code the dialog ended with, 0 while it runs.
  int GetResult() const { return ended_; }

  // QDialog's accept and reject (Enter and Escape among them) are IDOK and
  // IDCANCEL clicked.
  void accept() override { SendCommand(IDOK, bn::Clicked); }
  void reject() override { SendCommand(IDCANCEL, bn::Clicked); }

  // The default push button (DM_SETDEFID / DM_GETDEFID); 0 for none.
  void SetDefID(int id);
  int GetDefID() const;

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The handlers set with onCommand first; then IDOK and IDCANCEL clicked
  // run OnOK and OnCancel.
  bool OnCommand(int id, int code) override;

  void done(int r) override;
  void keyPressEvent(QKeyEvent* e) override;
  // A dialog shown another way than DoModal or Create initialises too.
  void showEvent(QShowEvent* e) override;

 private:
  void initOnce();

  bool initialised_ = false;
  bool focusChecked_ = false;
  int ended_ = 0;
};

// A form inside another window, as a Win32 child dialog: a page of a tab
// or a sheet, a pane.  It lays itself out when it first shows.
class PLAT_EXPORT ChildDialog : public QWidget, public DialogForm {
 public:
  explicit ChildDialog(QWidget* parent = nullptr);
  explicit ChildDialog(const DialogTemplate& t, QWidget* parent = nullptr);
  ~ChildDialog() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool laidOut_ = false;
};

}  // namespace plat::ui
