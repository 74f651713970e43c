#pragma once
// The item kinds: the single-window STATIC and GROUPBOX, the simple kinds
// of a label, an input and a right text (EDIT, COMBOBOX, RADIO, SPIN), and
// the composites made of simple sub-items from sub-lines of their own
// making (COMBOBOX2, COMBOBOX3, RADIO2, RADIO3, EDITX, EDIT_RADIO,
// RADIO_EDIT2, RADIO_MULTI, STATICX).
#include <prefs/setting_item.h>

#include <QPointer>
#include <QWidget>

class QButtonGroup;

namespace prefs {

class CCheckedEdit;
class CItemComboBox;
class CRangeSpinButton;
class CSpinEdit;

// One window: "STATIC" text or the "GROUPBOX" frame.
class CMfpSingleWindowItem : public CMfpItem {
 public:
  using CMfpItem::CMfpItem;
  ~CMfpSingleWindowItem() override;
  void GetBoundingRect(ItemRect& r) const override;
  void ShiftX(int dx) override;
  void ShiftY(int dy) override;
  void Show(bool show) override;
  bool GetKey(std::string&, std::string&) const override { return false; }
  bool OwnsWindow(const QWidget* w) const override { return w && w == window_; }

 protected:
  QPointer<QWidget> window_;
};

class CMfpStaticItem : public CMfpSingleWindowItem {
 public:
  using CMfpSingleWindowItem::CMfpSingleWindowItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
};

class CMfpGroupBoxItem : public CMfpSingleWindowItem {
 public:
  using CMfpSingleWindowItem::CMfpSingleWindowItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  int GetGroupItemCount() const override { return GroupItemCount; }
  // Right edge to right + 24, bottom to bottom + 16; (16, bottom − old bottom).
  ShiftPair FitGroupBox(int right, int bottom) override;
};

// A label, an input (with an up-down button for numbers) and a right text.
class CMfpSimpleItem : public CMfpItem {
 public:
  using CMfpItem::CMfpItem;
  ~CMfpSimpleItem() override;
  bool GetLabelRect(ItemRect& r) const override;
  int AlignInput(int x, const ItemRect& area) override;
  void GetBoundingRect(ItemRect& r) const override;
  void ShiftX(int dx) override;
  void ShiftY(int dy) override;
  void Show(bool show) override;
  bool OwnsWindow(const QWidget* w) const override;
  // Enables or disables all the item's windows.
  void Enable(bool enable);

 protected:
  // The label at (x, y + dy), id firstId.
  void createLabel(QWidget* parent, int firstId, int x, int y, int dy = 4);
  // An input placed at `r` with id `id`.
  void placeInput(QWidget* input, const ItemRect& r, int id);
  // The one input of an item made at x (id firstId + 1, its lower edge the
  // item's bottom), then the right text (firstId + 2).
  void placeField(QWidget* input, const ItemRect& r, int firstId, int x);
  // The right text 8 pixels after the last input, at y + dy, id `id`.
  void createRightText(QWidget* parent, int id, int y, int dy = 4);
  std::vector<QWidget*> windows() const;
  QWidget* input() const { return inputs_.empty() ? nullptr : inputs_.front().data(); }

  QPointer<QWidget> label_, right_;
  std::vector<QPointer<QWidget>> inputs_;  // the edit (and its arrows), the list, the buttons
};

class CMfpEditItem : public CMfpSimpleItem {
 public:
  using CMfpSimpleItem::CMfpSimpleItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
  bool ValidateWith(const std::string& check);
  CCheckedEdit* Edit() const;
};

class CMfpComboItem : public CMfpSimpleItem {
 public:
  using CMfpSimpleItem::CMfpSimpleItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  CItemComboBox* List() const;

 private:
  // A stored value that is none of the choices, kept until the user picks one.
  std::string unlisted_;
};

// One radio button per choice after the label, then the right text; the
// buttons line up in the page's shared columns and wrap into rows.
class CMfpRadioItem : public CMfpSimpleItem {
 public:
  using CMfpSimpleItem::CMfpSimpleItem;
  ~CMfpRadioItem() override;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  // The label's rectangle; records the buttons' widths in the column table.
  bool GetLabelRect(ItemRect& r) const override;
  int AlignInput(int x, const ItemRect& area) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;

 private:
  QButtonGroup* group_ = nullptr;
  std::string unlisted_;  // a stored value that is none of the choices
};

// A number field with its up-down arrows at its right, over the range and
// step of the line; a value outside the range shows as its lower bound.
class CMfpSpinItem : public CMfpSimpleItem {
 public:
  using CMfpSimpleItem::CMfpSimpleItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
  CSpinEdit* Edit() const;
  CRangeSpinButton* Arrows() const;
};

// Sub-items in order; every operation goes to all of them.
class CMfpCompositeItem : public CMfpItem {
 public:
  using CMfpItem::CMfpItem;
  bool GetLabelRect(ItemRect& r) const override;
  // Each sub-item moved down by the growth so far, then aligned.
  int AlignInput(int x, const ItemRect& area) override;
  void GetBoundingRect(ItemRect& r) const override;
  void ShiftX(int dx) override;
  void ShiftY(int dy) override;
  void Show(bool show) override;
  bool OwnsWindow(const QWidget* w) const override;
  size_t SubItemCount() const { return subs_.size(); }
  CMfpItem* SubItem(size_t i) const { return subs_[i].get(); }

 protected:
  // The fields of the line (quotes kept), the item's place and its key;
  // false when the line has fewer than `least` fields.
  bool begin(const std::string& line, std::vector<std::string>& f, size_t least, const char* type, int firstId, int x,
             int y);
  // A line that ends before the fields it needs: nothing made, and the id
  // and place the item was given handed on to the next item; 0.
  int handOn();
  // Makes `sub` at (x, y) with `id`; both then give the next sub-item's.
  void stack(std::unique_ptr<CMfpItem> sub, const std::string& line, QWidget* parent, int& id, int& x, int& y);

  std::vector<std::unique_ptr<CMfpItem>> subs_;

 private:
  int firstId_ = 0, y_ = 0;
};

// Rows of two or three lists ("COMBOBOX2", "COMBOBOX3") or radio groups
// ("RADIO2", "RADIO3"), one row per element of the stored value; an
// element is its choices joined with ':'.
class CMfpRowsItem : public CMfpCompositeItem {
 public:
  CMfpRowsItem(const ItemContext& context, int perRow, bool radio)
      : CMfpCompositeItem(context), perRow_(perRow), radio_(radio) {}
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  int Rows() const { return rows_; }

 private:
  int perRow_;
  bool radio_;
  int rows_ = 0;
};

// One edit box per element of the stored value, at most field 3 of them.
class CMfpEditXItem : public CMfpCompositeItem {
 public:
  using CMfpCompositeItem::CMfpCompositeItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
  int EditCount() const { return static_cast<int>(subs_.size()); }
};

// An edit box with radio buttons below it: "text,choice".
class CMfpEditRadioItem : public CMfpCompositeItem {
 public:
  using CMfpCompositeItem::CMfpCompositeItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
};

// Radio buttons with two edit boxes below them, enabled, checked and
// written only for the line's effective choices: "choice,text1,text2", or
// the choice alone.
class CMfpRadioEdit2Item : public CMfpCompositeItem {
 public:
  using CMfpCompositeItem::CMfpCompositeItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
  // The edits enabled for an effective choice, disabled for any other.
  void PrepareShow() override;

 private:
  bool effective() const;
  std::vector<std::string> effective_;
};

// Radio buttons and, in one place below them, sub-items (EDIT, SPIN,
// RADIO, COMBOBOX) of which the choice shows the one its map names:
// "choice,value of that sub-item", or the choice alone.
class CMfpRadioMultiItem : public CMfpCompositeItem {
 public:
  using CMfpCompositeItem::CMfpCompositeItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  // The radio buttons' growth, and the tallest growth of the sub-items,
  // which all start under them.
  int AlignInput(int x, const ItemRect& area) override;
  void Show(bool show) override;
  void SetValue(std::string_view value) override;
  bool GetValue(std::string& value) const override;
  bool Validate() override;
  // Shows the sub-item the choice maps to and hides the others.
  void PrepareShow() override;
  // The sub-items below the buttons (the buttons are sub-item 0).
  size_t Choices() const { return subs_.empty() ? 0 : subs_.size() - 1; }

 private:
  std::string choice() const;
  // The sub-item (index into subs_) the choice maps to; 0 for none.
  size_t mapped(const std::string& choice) const;
  std::vector<std::string> mapValues_;
  std::vector<size_t> mapSubs_;  // 0: names no sub-item, ignored
};

// Read-only edit boxes, one per "/" element of the stored value, at most
// field 3 of them, each with its own caption and right text; never written back.
class CMfpStaticXItem : public CMfpCompositeItem {
 public:
  using CMfpCompositeItem::CMfpCompositeItem;
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) override;
  void SetValue(std::string_view value) override;
  int Rows() const { return static_cast<int>(subs_.size()); }
};

// Joins fields into a sub-line, each field's "," and "\" escaped again so
// that the sub-item reads the fields it was given.
std::string JoinFields(const std::vector<std::string>& fields);

}  // namespace prefs
