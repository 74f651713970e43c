#pragma once
// The items of a dialog or a property page, in the shape of Win32's
// dialog functions: made from template lines (<plat/ui/dialog_template.h>),
// placed in dialog units of the form's font, reached by their control
// numbers (GetDlgItemText, CheckDlgButton, the list and combo box
// messages) and reporting to OnCommand with the WM_COMMAND notification
// codes (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, ...).
//
// Layout: the units come from the font's average character width and
// height; before the form first shows, they grow until every text item's
// text fits its rectangle whole, so that a long translation widens the
// whole form instead of being cut.  Items the program places itself in
// pixels (placeItem) keep their place.
#include <plat/export.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QButtonGroup;
class QLabel;

namespace plat::ui {

// Pixels for four horizontal and eight vertical dialog units.
struct DialogUnits {
  double x = 0;
  double y = 0;
};

// The units of a font as Win32 takes them: the average width of the 52
// letters, and the height.
PLAT_EXPORT DialogUnits fontDialogUnits(const QFont& font);

// A window opens ready to type in: when the focus in `form` is not already
// on a field the user types into, the first such field (enabled, shown, not
// read-only, in the tab order) takes it with its text selected.  False when
// the form has no such field.
PLAT_EXPORT bool focusFirstTextField(QWidget& form);
// The first such field of `form` in the tab order; null for none.
PLAT_EXPORT QWidget* firstTextField(QWidget& form);
// Whether the focus in `form` is on such a field.
PLAT_EXPORT bool typingFieldHasFocus(QWidget& form);

// Makes a W for a Ctl::Custom item.
template <class W>
QWidget* makeControl() {
  return new W;
}

class PLAT_EXPORT DialogForm {
 public:
  virtual ~DialogForm();
  DialogForm(const DialogForm&) = delete;
  DialogForm& operator=(const DialogForm&) = delete;

  // --- items ---------------------------------------------------------------
  // Makes the item's control on the form at its place; null when the item
  // names no control (a Custom item without `make`).
  QWidget* addItem(const DialogItem& item);
  template <class W>
  W* addItem(const DialogItem& item) {
    return dynamic_cast<W*>(addItem(item));
  }
  // A control of the program's own class, made with arguments, as the
  // item of the line (a Custom line; `make` is not used).
  template <class W>
  W* addItem(const DialogItem& item, W* control) {
    adopt(item, control);
    return control;
  }
  void addItems(const std::vector<DialogItem>& items);
  // The form's size in dialog units (a template's cx, cy).
  void setDialogSize(int cx, int cy);

  template <class W = QWidget>
  W* GetDlgItem(int id) const {
    return dlgItem<W>(form_, id);
  }

  // --- texts and numbers -------------------------------------------------
  // An edit's, button's, static's or group box's text; a combo box's edit
  // text or chosen item.  Multi-line edits give their lines with CR LF.
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, std::string_view text);
  // The text read as a decimal number: leading blanks, a sign when
  // `isSigned`, digits; what follows is ignored.  `translated` false (and
  // 0) for no digits or a number out of range.  Unsigned values above
  // INT_MAX come back in the int's bits, as Win32's UINT.
  int GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;
  void SetDlgItemInt(int id, int value, bool isSigned = true);
  // EM_LIMITTEXT / CB_LIMITTEXT: at most `chars` characters typed.
  void LimitText(int id, int chars);

  // --- buttons -------------------------------------------------------------
  void CheckDlgButton(int id, int check);  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
  int IsDlgButtonChecked(int id) const;
  // Checks `check` and clears the other radio buttons from `first` to `last`.
  void CheckRadioButton(int first, int last, int check);

  // --- state -----------------------------------------------------------------
  void EnableDlgItem(int id, bool enable);  // EnableWindow(GetDlgItem(id), ...)
  bool IsDlgItemEnabled(int id) const;
  void ShowDlgItem(int id, bool show);  // ShowWindow(GetDlgItem(id), SW_SHOW / SW_HIDE)
  bool IsDlgItemVisible(int id) const;  // not hidden (the form itself may be)

  // --- list and combo boxes (CB_ and LB_ messages) ---------------------------
  // The index of the new string (sorted boxes insert in order), -1 on failure.
  int AddString(int id, std::string_view text);
  int InsertString(int id, int index, std::string_view text);  // -1 appends
  int DeleteString(int id, int index);                         // the strings left, -1 for a bad index
  void ResetContent(int id);
  int GetCount(int id) const;
  int GetCurSel(int id) const;       // -1 for none
  int SetCurSel(int id, int index);  // -1 clears; gives the index, -1 for a bad one
  std::string GetItemText(int id, int index) const;
  // The first string after `after` equal to `text` without regard to case, -1 for none.
  int FindStringExact(int id, std::string_view text, int after = -1) const;
  void SetItemData(int id, int index, int64_t data);
  int64_t GetItemData(int id, int index) const;

  // --- focus and placement ---------------------------------------------------
  // Gives a control the focus, an edit's text selected (WM_NEXTDLGCTL).
  void GotoDlgCtrl(QWidget* control);
  void GotoDlgCtrl(int id) { GotoDlgCtrl(GetDlgItem(id)); }
  void NextDlgCtrl();
  // The rectangle in pixels of the form's units.
  QRect MapDialogRect(const DlgRect& r) const;
  DialogUnits units() const { return units_; }
  // Places a control in pixels (MoveWindow); later layouts leave it there,
  // as they leave a control the program moved or sized itself.  The pixels
  // are the form's as laid out: on a form widened past that (for its
  // title) they move with the centred controls.
  void placeItem(QWidget* control, const QRect& pixels);
  void placeItem(int id, const QRect& pixels) { placeItem(GetDlgItem(id), pixels); }
  // A control of the program's own class as item `id` (0 for none), placed
  // in pixels.
  template <class W>
  W* addPlacedItem(int id, W* control, const QRect& pixels) {
    adopt({.ctl = Ctl::Custom, .id = id}, control);
    placeItem(control, pixels);
    return control;
  }

  // Keeps the controls of a template form wider than they were laid out for
  // (a form widened for its title) centred across it, the menu bar stretched
  // over its top; moves them back when it is narrowed again.  A form with a
  // layout, or one the user may resize, places its controls itself.  A
  // form without a template size was laid out across `widthBefore`, its
  // width before it first widened.
  void centreControls(int widthBefore = 0);

  // --- notifications ---------------------------------------------------------
  // Runs `handler` when control `id` reports `code` (a message map line).
  void onCommand(int id, int code, std::function<void()> handler);
  void onClicked(int id, std::function<void()> handler) { onCommand(id, bn::Clicked, std::move(handler)); }

  // The form's widget.
  QWidget* formWidget() const { return form_; }

 protected:
  explicit DialogForm(QWidget* form);
  // WM_COMMAND from control `id`: runs the handler set for (id, code);
  // true when one ran.
  virtual bool OnCommand(int id, int code);
  // Sends WM_COMMAND as control `id` would.
  void SendCommand(int id, int code);
  // A template's caption, font, size and items.
  void applyTemplate(const DialogTemplate& t);
  // The layout before the form first shows: units grown to the texts,
  // every template item placed, the form sized.
  void finishLayout();

 private:
  struct Item {
    QPointer<QWidget> widget;
    DialogItem line;
    bool placedByProgram = false;
    QRect given;  // where the form placed it last
  };
  struct Reporter;

  Item* itemOf(const QWidget* w);
  void buddyToNextControl(QLabel* label);
  QWidget* adopt(const DialogItem& item, QWidget* control);
  QWidget* makeItemControl(const DialogItem& item);
  void connectNotifications(QWidget* w, const DialogItem& item);
  void joinRadioGroup(QWidget* w, const DialogItem& item);
  void place(Item& item);
  void placeAll();
  void noteProgramPlaces();
  void sizeForm();
  // A form without a template size that the program sizes again is laid
  // out across its new width: its controls are centred anew.
  void programSized();
  DialogUnits fittedUnits() const;

  QWidget* form_;
  std::vector<Item> items_;
  std::map<std::pair<int, int>, std::function<void()>> handlers_;
  DialogUnits units_;
  int cx_ = 0, cy_ = 0;
  int laidOutWidth_ = 0;  // the pixels the controls were laid out across
  int shiftX_ = 0;        // how far they were moved right to stay centred
  int centredFor_ = 0;    // the form's width they were last centred across
  bool resizable_ = false;
  int groupNumber_ = 0;
  std::map<int, QButtonGroup*> radioGroups_;
  int quiet_ = 0;                  // while above 0, list selections the form makes report nothing
  QPointer<QLabel> pendingBuddy_;  // a static with a mnemonic waiting for the next control
  QPointer<Reporter> reporter_;
};

}  // namespace plat::ui
