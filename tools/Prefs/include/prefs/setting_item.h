#pragma once
// The setting items of a page: each made from one CONTROL line of PREFS.CFG
// and showing one device setting (a group name and a variable name) in a
// few child windows of the page's parent: as a rule a label, an input and
// a text at its right.  CMfpItemSlot makes the item of the line's control
// type and forwards the page's operations to it.
//
// Geometry is in pixels of the parent's client area, measured with the
// parent's font; rectangles are Win32's (right and bottom exclusive).  The
// gap between items is S × 8 / 100 of the screen scale S.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace prefs {

class CMfpSettingCfg;
class CSettingValueStore;
class ColumnWidths;

// What every item of a page relies on.
struct ItemContext {
  const CMfpSettingCfg& setting;
  const CSettingValueStore& store;
  int scale = 80;       // S: 80 at 96 dpi, 100 at 120 dpi
  std::string caption;  // of the message boxes
  ColumnWidths* columns = nullptr;  // the radio buttons' shared columns
  // Told of every click on an item's radio button (the page refreshes the
  // item that owns it).
  std::function<void(const QWidget*)> buttonClicked;
  int Gap() const { return scale * 8 / 100; }
  int Margin() const { return scale * 32 / 100; }
};

struct ItemRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ItemRect&, const ItemRect&) = default;
};
// The start of a union: any window's rectangle replaces it.
inline constexpr ItemRect kEmptyUnion{99999, 99999, -1, -1};
void Unite(ItemRect& into, const ItemRect& r);
ItemRect RectOf(const QWidget* w);

struct ShiftPair {
  int dx = 0, dy = 0;
  friend bool operator==(const ShiftPair&, const ShiftPair&) = default;
};

class CMfpItem {
 public:
  explicit CMfpItem(const ItemContext& context) : context_(context) {}
  virtual ~CMfpItem();
  CMfpItem(const CMfpItem&) = delete;
  CMfpItem& operator=(const CMfpItem&) = delete;

  void SetDefinition(std::string line);
  void Parse();
  int GetNextId() const { return NextId; }
  void GetNextPosition(int& x, int& y) const;

  // Makes the item's windows at (x, y) with ids from `firstId`; 1 when made.
  virtual int Create(const std::string& line, QWidget* parent, int firstId, int x, int y) = 0;
  virtual int GetGroupItemCount() const { return 0; }
  // The label's rectangle; false (rectangle untouched) for kinds without one.
  virtual bool GetLabelRect(ItemRect&) const { return false; }
  // Moves the input part to start at x; the height the item grew by.
  // `area` is the page's, for kinds that wrap.
  virtual int AlignInput(int /*x*/, const ItemRect& /*area*/) { return 0; }
  virtual void GetBoundingRect(ItemRect& r) const = 0;
  virtual ShiftPair FitGroupBox(int /*right*/, int /*bottom*/) { return {}; }
  virtual void ShiftX(int dx) = 0;
  virtual void ShiftY(int dy) = 0;
  virtual void Show(bool show) = 0;
  virtual void SetValue(std::string_view /*value*/) {}
  virtual bool GetKey(std::string& group, std::string& variable) const;
  // The shown value; the answer is whether the page writes it back.
  virtual bool GetValue(std::string& /*value*/) const { return false; }
  virtual bool Validate() { return true; }
  virtual bool OwnsWindow(const QWidget* w) const = 0;
  // Brings the windows that depend on the item's choice up to date: before
  // the page shows the item, and after each click on one of its buttons.
  virtual void PrepareShow() {}

  std::string Definition;
  int NextId = 0;
  int Left = 0;
  int Bottom = 0;
  std::string GroupName, VariableName, ControlType, LeftText, RightText;
  bool EnableFlag = false;
  int ItemCount = 0;
  std::vector<std::string> ItemTexts, ItemValues;
  int CharCount = 0;
  std::string CharType, DisplayType;
  std::string MinValue, MaxValue, SkipValue;
  int CheckCount = 0;
  std::vector<std::string> CheckItems;
  int GroupItemCount = 0;

 protected:
  // The value to show: `value`, or the [Default] value when it is empty.
  std::string ValueOrDefault(std::string_view value) const;

  const ItemContext& context_;
};

// Makes an item of a control type (null for a type without a kind here).
using ItemMaker = std::unique_ptr<CMfpItem> (*)(const ItemContext&);
std::unique_ptr<CMfpItem> MakeItem(std::string_view controlType, const ItemContext& context);

class CMfpItemSlot {
 public:
  explicit CMfpItemSlot(const ItemContext& context) : context_(context) {}

  // The factory: 0 when the raw line has no "," (or, past "STATIC" and
  // "GROUPBOX", no second ","); else 1, also when the type names no kind
  // and the slot stays empty.
  int Create(const std::string& line, QWidget* parent, int firstId, int x, int y);

  CMfpItem* Item() const { return item_.get(); }
  int GetNextId() const { return item_ ? item_->GetNextId() : -1; }
  void GetNextPosition(int& x, int& y) const;
  std::string GetControlType() const { return item_ ? item_->ControlType : std::string(); }
  int GetGroupItemCount() const { return item_ ? item_->GetGroupItemCount() : 0; }
  bool GetLabelRect(ItemRect& r) const { return item_ && item_->GetLabelRect(r); }
  int AlignInput(int x, const ItemRect& area) { return item_ ? item_->AlignInput(x, area) : 0; }
  // An empty slot's rectangle is the empty union.
  void GetBoundingRect(ItemRect& r) const;
  ShiftPair FitGroupBox(int right, int bottom) { return item_ ? item_->FitGroupBox(right, bottom) : ShiftPair{}; }
  void ShiftX(int dx) {
    if (item_) item_->ShiftX(dx);
  }
  void ShiftY(int dy) {
    if (item_) item_->ShiftY(dy);
  }
  void Show(bool show) {
    if (item_) item_->Show(show);
  }
  void SetValue(std::string_view value) {
    if (item_) item_->SetValue(value);
  }
  bool GetKey(std::string& group, std::string& variable) const { return item_ && item_->GetKey(group, variable); }
  bool GetValue(std::string& value) const { return item_ && item_->GetValue(value); }
  bool Validate() { return !item_ || item_->Validate(); }
  bool OwnsWindow(const QWidget* w) const { return item_ && item_->OwnsWindow(w); }
  void PrepareShow() {
    if (item_) item_->PrepareShow();
  }

 private:
  const ItemContext& context_;
  std::unique_ptr<CMfpItem> item_;
};

}  // namespace prefs
