#pragma once
// The window classes of the setting items: labels, the group box frame, the
// drop-down list, the checked edit of EDIT items and the number edit with
// its up-down button of SPIN items.  All are children of the page's parent
// and take its font; they are created hidden and shown by the page.
//
// The edits run their value checks when the focus leaves them for another
// control of the page, when Enter is pressed in them, and when the page asks
// (Check, with NEED enforced).  A failed check shows the model's [Check]
// text, puts the focus back with the whole text selected, and answers 0.
// While one check runs (its message box open) no other starts.
#include <plat/ui/scroll_bar.h>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <string>
#include <vector>

namespace prefs {

struct ItemContext;

// 1 when the last edit check passed (the main dialog refuses to close after a failed one).
int LastCheckPassed();

class CItemLabel : public QLabel {
 public:
  CItemLabel(const std::string& text, QWidget* parent);
};

class CItemGroupBox : public QGroupBox {
 public:
  CItemGroupBox(const std::string& caption, QWidget* parent);
};

// A drop-down list without typing.
class CItemComboBox : public QComboBox {
 public:
  explicit CItemComboBox(QWidget* parent);
};

class CCheckedEdit : public QLineEdit {
 public:
  CCheckedEdit(const ItemContext& context, QWidget* parent);

  void SetChecks(std::vector<std::string> checks) { checks_ = std::move(checks); }
  const std::vector<std::string>& Checks() const { return checks_; }
  // The text limit in characters for typing (0 leaves the largest); as in
  // Win32, a longer text the program shows is shown whole.
  void SetLimit(int chars);
  void ShowText(const QString& text);
  int Limit() const { return limit_; }
  // The full check, NEED enforced: 1 passed (or skipped), 0 failed.
  int Check();
  // Check with one more check name for this call only.
  int CheckWith(const std::string& extra);

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The check of leaving the field (NEED not enforced); the number edit
  // adds its range check.
  virtual int leaveCheck();
  // The value checks with the message of the first that fails: 1 passed,
  // 0 failed, -1 skipped because another check runs.
  int runChecks(int need);
  // The focus back in the field, its text selected.
  void refocus();

  const ItemContext& context_;

 private:
  std::vector<std::string> checks_;
  int limit_ = 0;
};

class CSpinEdit;

// The up-down arrows of a number edit: positions count steps of the range.
class CRangeSpinButton : public plat::ui::UpDownArrows {
 public:
  explicit CRangeSpinButton(QWidget* parent);

  void SetEdit(CSpinEdit* edit) { edit_ = edit; }
  // Scale (10 to the step's decimals), step and range from the texts.
  void SetRange(const std::string& minimum, const std::string& maximum, const std::string& step);
  // The position of a value text, brought into the range, shown in the edit.
  void SetPosFromText(const std::string& value);
  // The position of a value already multiplied by the scale.
  void SetPos(long long scaled);

  int Scale() const { return scale_; }
  int Decimals() const { return decimals_; }
  long long Step() const { return step_; }
  int Lower() const { return minimum(); }
  int Upper() const { return maximum(); }
  // The value text of a position, with the step's decimals.
  std::string ValueText(long long position) const;
  // The position of a value text (value × scale ÷ step, truncated).
  long long PositionOf(const std::string& value) const;

 private:
  void arrowsMoved(int position);

  CSpinEdit* edit_ = nullptr;
  int scale_ = 1;
  int decimals_ = 0;
  long long step_ = 1;
  bool updating_ = false;
};

class CSpinEdit : public CCheckedEdit {
 public:
  CSpinEdit(const ItemContext& context, QWidget* parent);

  void SetSpin(CRangeSpinButton* button) { spin_ = button; }
  // The checks plus "NUMBER" for a whole step, else "FLOAT".
  void SetChecks(std::vector<std::string> checks);
  void SetValueText(long long position);
  // The range check: a value outside the range shows the range and fails;
  // one inside snaps down to a whole number of steps.
  int CheckRange();
  // The full check followed by the range check.
  int Check();

 protected:
  int leaveCheck() override;

 private:
  void textFollows(const QString& text);
  // The value checks, then the range check: 1 passed, 0 failed, -1 skipped.
  int checkAndRange(int need);

  CRangeSpinButton* spin_ = nullptr;
};

}  // namespace prefs
