#pragma once
// The dust box's two dialogs.  CDustBoxDlg (template 152) shows the dust
// box's row of copies with where the chosen one came from, and Undo,
// Delete, Empty and Close; CDustBoxErrorDlg (template 164) asks whether a
// document that could not go into the dust box is deleted for good.  Both
// are laid out from the GUI font's character cell.
#include <paperdesk/dust_box.h>
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <memory>
#include <string>

namespace paperdesk {

class CDustBoxDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 152;
  enum { IdUndo = 1044, IdDelete = 1083, IdEmpty = 1045, IdClose = 1046, IdPlaceLabel = 1043, IdPlace = 1018 };
  static constexpr int kClosed = 8;
  static constexpr int kIdClose = 8;  // IDCLOSE

  explicit CDustBoxDlg(QWidget* parent = nullptr);
  ~CDustBoxDlg() override;

  int SetCaption(const std::string& s) { return set(caption_, s); }
  int SetOriginalPlaceText(const std::string& s) { return set(placeText_, s); }
  int SetUndoButtonText(const std::string& s) { return set(undoText_, s); }
  int SetDeleteButtonText(const std::string& s) { return set(deleteText_, s); }
  int SetEmptyButtonText(const std::string& s) { return set(emptyText_, s); }
  int SetCloseButtonText(const std::string& s) { return set(closeText_, s); }
  int SetMultipleSelectMessage(const std::string& s) { return set(multipleText_, s); }

  // The dust box window the dialog shows (none before its start).
  CDustBoxWnd* dustBox() const { return box_.get(); }
  // Before the start: the box's questions answered by the caller.
  std::function<bool(const std::string&, const std::string&)> askYesNo;
  void OnSelectionChange();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(kClosed); }
  void done(int r) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  static int set(std::string& field, const std::string& s) {
    field = s;
    return 1;
  }
  void OnUndo();
  void OnDelete();
  void OnEmpty();

  std::unique_ptr<CDustBoxWnd> box_;
  std::string caption_, placeText_, undoText_, deleteText_, emptyText_, closeText_, multipleText_;
  QRect boxRect_;
  bool v2_ = true;
};

class CDustBoxErrorDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 164;
  enum { IdYes = 1076, IdAllDelete = 1077, IdNo = 1078, IdCancel = 1002, IdMessage = 1080, IdIcon = 1082 };

  explicit CDustBoxErrorDlg(QWidget* parent = nullptr);

  int SetErrorKind(uint8_t kind);
  int SetErrorDocument(FolderNo folder, DocumentNo document);
  int SetMultiple(bool several) {
    multiple_ = several;
    return 1;
  }
  // Runs the dialog: 0 Yes, 1 All delete, 2 No (and Escape), 3 Cancel.
  int Ask();
  // The message as shown, for the tests.
  const std::string& message() const { return message_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override { answer(2); }
  void OnOK() override {}

 private:
  // The modal loop's own end codes cannot carry 0: the answer is kept apart.
  void answer(int a) {
    answer_ = a;
    EndDialog(a + 1);
  }
  int answer_ = 2;

  uint8_t kind_ = 1;
  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  bool multiple_ = false;
  std::string message_;
};

// The Dust box dialog over `parent` with the texts of Paperdesk.cfg; its end code.
int OpenDustBoxDialog(QWidget* parent);

}  // namespace paperdesk
