// The single-window items, the simple items (a label, an input, a right
// text) and the EDIT, COMBOBOX, RADIO and SPIN kinds.
#include <prefs/column_widths.h>
#include <prefs/item_controls.h>
#include <prefs/item_kinds.h>
#include <toollib/cfg_text.h>
#include <toollib/tool_dialogs.h>
#include <plat/ui/dialog_items.h>

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

#include "item_measure.h"

namespace prefs {

namespace {

// An inverted rectangle gets size 0 instead of a negative width or height.
void place(QWidget* w, const ItemRect& r) {
  w->setGeometry(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
}

// A null window is passed over, so callers can hand in pointers whose widget is already gone.
void moveBy(QWidget* w, int dx, int dy) {
  if (w) w->move(w->x() + dx, w->y() + dy);
}

// A window of the item: numbered and hidden until the page shows the items.
void adoptWindow(QWidget* w, int id) {
  plat::ui::setControlId(w, id);
  w->setVisible(false);
}

}  // namespace

// --- single window -----------------------------------------------------------

CMfpSingleWindowItem::~CMfpSingleWindowItem() { delete window_.data(); }

void CMfpSingleWindowItem::GetBoundingRect(ItemRect& r) const { r = RectOf(window_); }
void CMfpSingleWindowItem::ShiftX(int dx) { moveBy(window_, dx, 0); }
// Bottom moves along with the window, so the layout that reads it stays in step after a shift.
void CMfpSingleWindowItem::ShiftY(int dy) {
  moveBy(window_, 0, dy);
  Bottom += dy;
}
void CMfpSingleWindowItem::Show(bool show) {
  if (window_) window_->setVisible(show);
}

int CMfpStaticItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  auto* label = new CItemLabel(LeftText, parent);
  place(label, {x, y, x + m.Width(LeftText), y + m.Height()});
  adoptWindow(label, firstId);
  window_ = label;
  NextId = firstId + 1;
  Left = x;
  Bottom = y + m.Height();
  return 1;
}

int CMfpGroupBoxItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  auto* frame = new CItemGroupBox(LeftText, parent);
  // Only a starting size: FitGroupBox stretches the frame once the extent of the framed items is
  // known.
  place(frame, {x, y, x + m.Width(LeftText) + 16, y + 16});
  adoptWindow(frame, firstId);
  frame->lower();  // under the items it frames
  window_ = frame;
  NextId = firstId + 1;
  Left = x;
  Bottom = y + 16;
  return 1;
}

// Keeps the frame's left and top and puts its right edge 24 and its bottom edge 16 beyond the
// given content edges. The second number returned leaves out that margin: with an old bottom of
// 116 and a content bottom of 200, the frame ends at 216 and the result is {16, 84}.
ShiftPair CMfpGroupBoxItem::FitGroupBox(int right, int bottom) {
  ItemRect r = RectOf(window_);
  const int oldBottom = r.bottom;
  r.right = right + 24;
  r.bottom = bottom + 16;
  if (window_) place(window_, r);
  return {16, bottom - oldBottom};
}

// --- simple items ---------------------------------------------------------------

CMfpSimpleItem::~CMfpSimpleItem() {
  // windows() returns a separate list of the widgets that still exist, so an input the parent has
  // already destroyed is not deleted twice.
  for (QWidget* w : windows()) delete w;
}

std::vector<QWidget*> CMfpSimpleItem::windows() const {
  std::vector<QWidget*> out;
  if (label_) out.push_back(label_);
  for (const QPointer<QWidget>& w : inputs_)
    if (w) out.push_back(w);
  if (right_) out.push_back(right_);
  return out;
}

void CMfpSimpleItem::createLabel(QWidget* parent, int firstId, int x, int y, int dy) {
  const ItemMeasure m(parent);
  auto* label = new CItemLabel(LeftText, parent);
  place(label, {x, y + dy, x + m.Width(LeftText), y + dy + m.Height()});
  adoptWindow(label, firstId);
  label_ = label;
}

// The order of the calls fixes each input's index: the spin item finds its arrows at index 1, and
// the radio item pairs button i with ItemValues[i].
void CMfpSimpleItem::placeInput(QWidget* input, const ItemRect& r, int id) {
  place(input, r);
  adoptWindow(input, id);
  inputs_.emplace_back(input);
}

// Starts 8 pixels right of the last input, or of the label when there is none, so the label and
// all inputs must be placed before this call.
void CMfpSimpleItem::createRightText(QWidget* parent, int id, int y, int dy) {
  const ItemMeasure m(parent);
  const int left = inputs_.empty() ? RectOf(label_).right + 8 : RectOf(inputs_.back()).right + 8;
  auto* right = new CItemLabel(RightText, parent);
  place(right, {left, y + dy, left + m.Width(RightText), y + dy + m.Height()});
  adoptWindow(right, id);
  right_ = right;
}

// Finishes an item of one label, one input and a right text; createLabel must have run with the
// same firstId. From firstId 100 the label has 100, the input 101 and the right text 102, and
// NextId becomes 103.
void CMfpSimpleItem::placeField(QWidget* input, const ItemRect& r, int firstId, int x) {
  placeInput(input, r, firstId + 1);
  Bottom = r.bottom;
  createRightText(input->parentWidget(), firstId + 2, r.top);
  Left = x;
  NextId = firstId + 3;
}

bool CMfpSimpleItem::GetLabelRect(ItemRect& r) const {
  if (!label_) return false;
  r = RectOf(label_);
  return true;
}

// The label stays put while the inputs and the right text move by one common distance, which keeps
// their gaps. The result is the height added by wrapping, 0 here because nothing wraps.
int CMfpSimpleItem::AlignInput(int x, const ItemRect&) {
  if (!input()) return 0;
  const int dx = x - input()->x();
  for (const QPointer<QWidget>& w : inputs_) moveBy(w, dx, 0);
  moveBy(right_, dx, 0);
  return 0;
}

void CMfpSimpleItem::GetBoundingRect(ItemRect& r) const {
  r = kEmptyUnion;
  for (QWidget* w : windows()) Unite(r, RectOf(w));
}

void CMfpSimpleItem::ShiftX(int dx) {
  for (QWidget* w : windows()) moveBy(w, dx, 0);
}

void CMfpSimpleItem::ShiftY(int dy) {
  for (QWidget* w : windows()) moveBy(w, 0, dy);
  Bottom += dy;
}

void CMfpSimpleItem::Show(bool show) {
  for (QWidget* w : windows()) w->setVisible(show);
}

bool CMfpSimpleItem::OwnsWindow(const QWidget* w) const {
  const std::vector<QWidget*> all = windows();
  return w && std::find(all.begin(), all.end(), w) != all.end();
}

// Greys the label and right text together with the inputs. EnableFlag is not touched, so what
// GetValue returns does not depend on this call.
void CMfpSimpleItem::Enable(bool enable) {
  for (QWidget* w : windows()) w->setEnabled(enable);
}

// --- EDIT ------------------------------------------------------------------------

int CMfpEditItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  createLabel(parent, firstId, x, y);
  // The clamp bounds the drawn width only; SetLimit below still gets the full CharCount. A count
  // of 64 gives a field 32 characters wide that scrolls.
  const int chars = std::clamp(CharCount, 0, 32);
  const int left = RectOf(label_).right + 8;
  // Digits are measured exactly, with room for one more; other text is estimated at the mean of
  // the average and widest character. With 7 and 15 pixels, 10 characters take 110.
  const int width = CharType == "NUMBER" ? m.Width(std::string(static_cast<size_t>(chars) + 1, '9'))
                                         : chars * ((m.average + m.widest) / 2);
  const int height = m.H * 149 / 100 + 2 * ItemMeasure::cyEdge;
  auto* edit = new CCheckedEdit(context_, parent);
  // Read-only rather than disabled: runChecks passes a read-only edit at once, so a value that is
  // only shown cannot fail validation.
  edit->setReadOnly(!EnableFlag);
  if (DisplayType == "PASSWORD") edit->setEchoMode(QLineEdit::Password);
  // The digits-only pattern goes in before SetLimit, which writes the limit into whichever
  // validator the edit holds at that moment.
  if (CharType == "NUMBER")
    toollib::MfpCodePageCheck(edit, 0, QStringLiteral("[0-9]*"));
  edit->SetLimit(CharCount);
  edit->SetChecks(CheckItems);
  placeField(edit, {left, y, left + width + 4 * ItemMeasure::cxEdge, y + height}, firstId, x);
  return 1;
}

CCheckedEdit* CMfpEditItem::Edit() const { return static_cast<CCheckedEdit*>(input()); }

void CMfpEditItem::SetValue(std::string_view value) {
  if (Edit()) Edit()->ShowText(qs(ValueOrDefault(value)));
}

// The text is delivered even when the result is false; the result only reports EnableFlag.
bool CMfpEditItem::GetValue(std::string& value) const {
  value = Edit() ? Edit()->text().toStdString() : std::string();
  return EnableFlag;
}

// Passes when the edit is gone, and also when another check is already running, because Check()
// counts the -1 of runChecks as passed.
bool CMfpEditItem::Validate() { return !Edit() || Edit()->Check(); }

// The extra check holds for this one call; CheckWith takes it off the list again afterwards.
bool CMfpEditItem::ValidateWith(const std::string& check) { return !Edit() || Edit()->CheckWith(check); }

// --- COMBOBOX --------------------------------------------------------------------

int CMfpComboItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  createLabel(parent, firstId, x, y);
  size_t longest = 0;
  // Lengths are taken in the code page, not in UTF-8 bytes, and the longest is capped at 4096 so
  // that a huge text cannot blow up the width. For 10 characters and H = 12 the width is 72 * 120
  // / 100 + 4 + 6 = 96.
  for (const std::string& t : ItemTexts) longest = std::max(longest, toollib::MfpCodePageLength(t));
  const int chars = static_cast<int>(std::min<size_t>(longest, 4096));
  const int left = RectOf(label_).right + 8;
  const int width = ((chars + 2) * m.H / 2) * 120 / 100 + 2 * ItemMeasure::cxEdge + 6;
  // The closed field; the dropped list shows six lines.
  const int height = m.H * 149 / 100 + 2 * ItemMeasure::cyEdge;
  auto* list = new CItemComboBox(parent);
  list->setMaxVisibleItems(6);
  list->setEnabled(EnableFlag);
  // The texts must keep their order: SetValue and GetValue use a list index directly as an index
  // into ItemValues.
  for (const std::string& t : ItemTexts) list->addItem(qs(t));
  placeField(list, {left, y, left + width, y + height}, firstId, x);
  return 1;
}

CItemComboBox* CMfpComboItem::List() const { return static_cast<CItemComboBox*>(input()); }

void CMfpComboItem::SetValue(std::string_view value) {
  CItemComboBox* list = List();
  if (!list) return;
  const std::string shown = ValueOrDefault(value);
  unlisted_.clear();
  const auto it = std::find(ItemValues.begin(), ItemValues.end(), shown);
  if (it != ItemValues.end()) {
    list->setCurrentIndex(static_cast<int>(it - ItemValues.begin()));
  } else if (!value.empty()) {
    // The device holds a value that is none of the choices: nothing is
    // selected and the value stays until the user picks a choice.
    list->setCurrentIndex(-1);
    unlisted_ = shown;
  } else {
    // No value, or a default that is none of the choices: the first.
    list->setCurrentIndex(ItemValues.empty() ? -1 : 0);
  }
}

// With nothing selected the unlisted value comes back unchanged. For choices A and B and a device
// value C, this gives C until the user picks B, and then B; the leftover unlisted_ no longer
// counts.
bool CMfpComboItem::GetValue(std::string& value) const {
  const int sel = List() ? List()->currentIndex() : -1;
  value = sel >= 0 && static_cast<size_t>(sel) < ItemValues.size() ? ItemValues[static_cast<size_t>(sel)] : unlisted_;
  return EnableFlag;
}

// --- RADIO -----------------------------------------------------------------------

CMfpRadioItem::~CMfpRadioItem() { delete group_; }

int CMfpRadioItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  createLabel(parent, firstId, x, y, 0);
  const int rowHeight = m.H * 120 / 100;
  Bottom = y + rowHeight;
  // The group has no Qt parent, so the item's destructor deletes it.
  group_ = new QButtonGroup;
  int left = RectOf(label_).right + 8;
  for (size_t i = 0; i < ItemTexts.size(); ++i) {
    auto* b = new QRadioButton(qs(ItemTexts[i]), parent);
    // Exclusivity comes from group_ alone, so radio items that share a parent widget do not
    // uncheck each other's buttons.
    b->setAutoExclusive(false);
    group_->addButton(b);
    b->setEnabled(EnableFlag);
    // A click goes up to the page, which refreshes the item that owns the button.
    QObject::connect(b, &QAbstractButton::clicked, b, [this, b] {
      // clicked is not emitted by setChecked, so SetValue does not reach this callback. The
      // connection ends with the button, which the item's destructor deletes, so the captured item
      // is still there when it runs.
      if (context_.buttonClicked) context_.buttonClicked(b);
    });
    const int right = left + m.Width(ItemTexts[i]) + m.H * 200 / 100;
    placeInput(b, {left, y, right, y + rowHeight}, firstId + 1 + static_cast<int>(i));
    left = right + 8;
  }
  // Some choice is checked even before the first SetValue; without texts there is no button to
  // check.
  if (!ItemTexts.empty()) static_cast<QRadioButton*>(input())->setChecked(true);
  createRightText(parent, firstId + static_cast<int>(ItemTexts.size()) + 1, y, 0);
  Left = x;
  // The label, one id per choice and the right text: three choices from 100 use 100 to 104, and
  // NextId is 105.
  NextId = firstId + static_cast<int>(ItemTexts.size()) + 2;
  return 1;
}

// Besides returning the label's rectangle, this records the button widths in the shared columns.
// AlignInput reads them back, so the label pass must come first for them to count.
bool CMfpRadioItem::GetLabelRect(ItemRect& r) const {
  if (context_.columns)
    for (size_t i = 0; i < inputs_.size(); ++i)
      if (inputs_[i]) context_.columns->Record(static_cast<int>(i), inputs_[i]->width());
  return CMfpSimpleItem::GetLabelRect(r);
}

int CMfpRadioItem::AlignInput(int x, const ItemRect& area) {
  std::vector<QWidget*> b;
  for (const QPointer<QWidget>& w : inputs_)
    if (w) b.push_back(w);
  if (b.empty()) return 0;
  // The buttons into the shared columns.
  int left = b.front()->x();
  // Taken before the widening below, so that the right text can later move up to the last button's
  // real end instead of its column's end.
  const int lastWidth = b.back()->width();
  for (size_t i = 0; i < b.size(); ++i) {
    const int own = b[i]->width();
    const int width = context_.columns ? std::max(context_.columns->Get(static_cast<int>(i)), own) : own;
    b[i]->setGeometry(left, b[i]->y(), width, b[i]->height());
    left += width + 8;
  }
  if (right_) right_->move(left, right_->y());
  // Shifted to x, wrapping into rows that end before the area's right edge − 8.
  const int limit = area.right - 8;
  // d is the shift still owed to the buttons not yet placed. Take 60-wide, 20-high buttons at 100,
  // 168 and 236, with x = 120 and limit 300: d is 20, the first two go to 120 and 188, and the
  // third would end at 316, so it wraps to 120, 28 lower.
  int d = x - b.front()->x();
  size_t rowStart = 0;
  int added = 0;
  for (size_t j = 0; j < b.size(); ++j) {
    if (j > 0 && RectOf(b[j]).right + d > limit) {
      const int dx = b[rowStart]->x() - b[j]->x(), dy = b[rowStart]->height() + 8;
      for (size_t k = j; k < b.size(); ++k) moveBy(b[k], dx, dy);
      moveBy(right_, dx, dy);
      added += dy;
      // The wrap has already carried all remaining buttons to the row's final left edge, so no
      // shift is owed any more.
      d = 0;
      rowStart = j;
    } else {
      moveBy(b[j], d, 0);
    }
  }
  if (right_) {
    if (RectOf(right_).right + d > limit && !RightText.empty()) {
      // Before taking a new row, the right text is tried directly behind the last button's own
      // width, giving up the column padding. An empty right text never causes a row.
      const int p = b.back()->x() + lastWidth + 8;
      if (p + right_->width() < limit) {
        right_->move(p, right_->y());
      } else {
        const QWidget* start = b[rowStart];
        right_->move(start->x(), start->y() + start->height() + 8);
        added += start->height() + 8;
      }
    } else {
      moveBy(right_, d, 0);
    }
  }
  // The height the wrapped rows added; RADIO_MULTI moves its sub-items down by it.
  return added;
}

void CMfpRadioItem::SetValue(std::string_view value) {
  const std::string shown = ValueOrDefault(value);
  const auto it = std::find(ItemValues.begin(), ItemValues.end(), shown);
  unlisted_.clear();
  size_t checked = inputs_.size();  // none
  if (it != ItemValues.end()) checked = static_cast<size_t>(it - ItemValues.begin());
  else if (!value.empty()) unlisted_ = shown;  // the device's value, none of the choices: kept until one is clicked
  else checked = 0;  // no value, or a default that is none of the choices: the first
  if (!group_) return;
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
  // states are set. Otherwise an unlisted value could not leave all buttons unchecked.
  group_->setExclusive(false);
  for (size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i]) static_cast<QRadioButton*>(inputs_[i].data())->setChecked(i == checked);
  group_->setExclusive(true);
}

// A checked button wins over the kept device value. With neither, value is left as the caller
// passed it, so callers should start with an empty string.
bool CMfpRadioItem::GetValue(std::string& value) const {
  bool found = false;
  for (size_t i = 0; i < inputs_.size() && i < ItemValues.size() && !found; ++i)
    if (inputs_[i] && static_cast<QRadioButton*>(inputs_[i].data())->isChecked()) {
      value = ItemValues[i];
      found = true;
    }
  if (!found && !unlisted_.empty()) value = unlisted_;
  return EnableFlag;
}

// --- SPIN ------------------------------------------------------------------------

int CMfpSpinItem::Create(const std::string& line, QWidget* parent, int firstId, int x, int y) {
  SetDefinition(line);
  const ItemMeasure m(parent);
  createLabel(parent, firstId, x, y);
  // A width for at most 255 characters: a wild count makes no giant window.
  const int chars = std::clamp(CharCount, 0, 255);
  const int left = RectOf(label_).right + 8;
  const int right = left + (m.average + m.widest) / 2 * chars + 4 * ItemMeasure::cxEdge;
  const int bottom = y + m.H * 149 / 100 + 2 * ItemMeasure::cyEdge;
  auto* edit = new CSpinEdit(context_, parent);
  edit->setReadOnly(!EnableFlag);
  edit->SetLimit(CharCount);
  // The edit must be placed before the arrows: Arrows() looks at index 1, and the right text lines
  // up behind the last input placed.
  placeInput(edit, {left, y, right, bottom}, firstId + 1);
  auto* arrows = new CRangeSpinButton(parent);
  arrows->setEnabled(EnableFlag);
  placeInput(arrows, {right + 1, y, right + 17, bottom}, firstId + 2);
  edit->SetSpin(arrows);
  arrows->SetEdit(edit);
  // The range must be set before SetChecks, which reads the arrows' scale. A step of "0.5" gives
  // scale 10 and adds FLOAT; "5" gives scale 1 and adds NUMBER.
  arrows->SetRange(MinValue, MaxValue, SkipValue);
  edit->SetChecks(CheckItems);  // with NUMBER for a whole step, FLOAT for another
  Bottom = bottom;
  createRightText(parent, firstId + 3, y);
  Left = x;
  NextId = firstId + 4;
  return 1;
}

CSpinEdit* CMfpSpinItem::Edit() const { return static_cast<CSpinEdit*>(input()); }

CRangeSpinButton* CMfpSpinItem::Arrows() const {
  return inputs_.size() > 1 ? static_cast<CRangeSpinButton*>(inputs_[1].data()) : nullptr;
}

// Goes through the arrows, which set their position and then write the edit's text. A value
// outside the range shows as the lower bound: 50 in a range of 1 to 10 with step 1 shows 1.
void CMfpSpinItem::SetValue(std::string_view value) {
  if (Arrows()) Arrows()->SetPosFromText(ValueOrDefault(value));
}

// Returns the text as it stands. Rounding down to a whole step happens only in the check: with
// step 5, a typed 12 is returned as 12 until a passed check turns it into 10.
bool CMfpSpinItem::GetValue(std::string& value) const {
  value = Edit() ? Edit()->text().toStdString() : std::string();
  return EnableFlag;
}

bool CMfpSpinItem::Validate() { return !Edit() || Edit()->Check(); }

}  // namespace prefs
