// The attribute lists as Qt combo boxes: values in the items' data, rows and
// the closed field drawn through a surface.
#include "attr_combos.h"

#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

#include "gui_font.h"
#include "surface_copy.h"

namespace zelmain {

namespace attr_combos {

// Each item keeps its value in the item data under a role of its own and its label as the item's
// text, so items are added, selected and read by value. The closed field and the dropped rows meet
// in DrawRow, which has DrawAttrItem draw into an off-screen surface that is then copied to the
// widget as an image. Heights come from Measure, which FitItemHeight stores for the rows to use.
constexpr int kValueRole = Qt::UserRole + 1;

// The rows of the dropped list, drawn as the items are.
class RowDelegate : public QStyledItemDelegate {
 public:
  // The combo is the delegate's parent, so Qt deletes the delegate with it and the plain pointer
  // needs no separate care.
  explicit RowDelegate(CZelAttrCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    plat::gfx::Surface s;
    if (!fitSurface(s, option.rect.width(), option.rect.height())) return;
    AttrItemState state;
    state.enabled = combo_->isEnabled();
    state.selected = option.state & QStyle::State_Selected;
    // DrawAttrItem uses the highlight colours only for an item both selected and focused, so the
    // selected row must report both.
    state.focused = state.selected;
    combo_->DrawRow(s, index.row(), state);
    painter->drawImage(option.rect.topLeft(), plat::ui::memoryImage(s));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A size hint set on the item itself wins. Otherwise the stored height counts, and while that
    // is still 0, before FitItemHeight has run, the height is measured afresh.
    const QVariant fixed = index.data(Qt::SizeHintRole);
    if (fixed.isValid()) return fixed.toSize();
    const int h = combo_->ItemHeight();
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), h > 0 ? h : combo_->Measure(false).cy);
  }

 private:
  CZelAttrCombo* combo_;
};

}  // namespace attr_combos

CZelAttrCombo::CZelAttrCombo(AttrList list, QWidget* parent) : QComboBox(parent), list_(list) {
  setFont(DefaultGuiFont());
  setItemDelegate(new attr_combos::RowDelegate(this));
}

int CZelAttrCombo::AddItem(uint32_t value, std::string_view text) {
  // A repeated value counts as success, but the first label stays and the new one is dropped.
  for (int i = 0; i < count(); ++i)
    if (itemData(i, attr_combos::kValueRole).toUInt() == value) return 1;
  // QComboBox silently ignores an item beyond its maxCount, so the count shows whether the item
  // went in. Only then is its value stored, at the old count, which is the appended item's index.
  const int before = count();
  addItem(QString::fromUtf8(text.data(), qsizetype(text.size())));
  if (count() != before + 1) return 0;
  setItemData(before, value, attr_combos::kValueRole);
  return 1;
}

int CZelAttrCombo::SelectValue(uint32_t value) {
  for (int i = 0; i < count(); ++i) {
    if (itemData(i, attr_combos::kValueRole).toUInt() == value) {
      setCurrentIndex(i);
      return 1;
    }
  }
  return 0;
}

uint32_t CZelAttrCombo::GetValue() const {
  const int i = currentIndex();
  if (i >= 0) return itemData(i, attr_combos::kValueRole).toUInt();
  // With nothing selected each list has its own answer: 0 would not do for colours, because it is
  // black.
  switch (list_) {
    case AttrList::Colour: return kNoColour;
    case AttrList::LineStyle: return kLineNone;
    default: return 0;
  }
}

Extent CZelAttrCombo::Measure(bool dropped) const {
  namespace m = plat::ui::metrics;
  const QFontMetrics fm(DefaultGuiFont());
  int widest = -1, textHeight = fm.height();
  for (int i = 0; i < count(); ++i) {
    QString t = itemText(i);
    // Colour items have no text, so two letters stand in to give the list some width.
    if (t.isEmpty() && list_ == AttrList::Colour) t = QStringLiteral("XX");
    const int w = fm.horizontalAdvance(t);
    if (w > widest) widest = w;
  }
  widest = std::max(widest, 0);
  // DrawAttrItem starts the text at 98 for line styles and at 33 for the others, so both figures
  // leave 8 pixels to spare after the text.
  const int extra = list_ == AttrList::LineStyle ? 106 : 41;
  const int width = widest + m::systemMetric(m::SM_CXVSCROLL) + extra;
  // The text height plus 4, but at least 10 for alignments: a text height of 16 gives 20, one of 5
  // gives 10 and not 9.
  const int item = list_ == AttrList::Align && textHeight < 7 ? 10 : textHeight + 4;
  if (!dropped) return {width, item};
  // One row more than there are items, up to the limit. With 21 colour items of height 20 that is
  // 10 rows, so 208 pixels.
  const int rows = std::min(count() + 1, list_ == AttrList::Colour ? 10 : 5);
  return {width, rows * item + 8};
}

void CZelAttrCombo::FitItemHeight() {
  itemHeight_ = Measure(false).cy;
  SetComboItemHeight(this, itemHeight_);
}

void CZelAttrCombo::DrawRow(plat::gfx::Surface& s, int index, const AttrItemState& state) const {
  plat::gfx::DeviceContext dc(s);
  const RECT r{0, 0, s.width(), s.height()};
  // No item: the background alone (a colour item without a colour).
  if (index < 0 || index >= count()) return DrawAttrItem(dc, AttrList::Colour, r, kNoColour, {}, state);
  const std::string text = itemText(index).toStdString();
  DrawAttrItem(dc, list_, r, itemData(index, attr_combos::kValueRole).toUInt(), text, state);
}

void CZelAttrCombo::DrawField(plat::gfx::Surface& s) const {
  AttrItemState state;
  state.enabled = isEnabled();
  state.focused = state.selected = hasFocus();
  DrawRow(s, currentIndex(), state);
}

void CZelAttrCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws only the frame and the arrow. Text and icon are emptied first because
  // DrawField paints the edit field afterwards.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  plat::gfx::Surface s;
  if (field.isEmpty() || !fitSurface(s, field.width(), field.height())) return;
  DrawField(s);
  painter.drawImage(field.topLeft(), plat::ui::memoryImage(s));
}

int CZelColorCombo::FillColors(bool withNone) {
  clear();
  int n = 0;
  const uint32_t* colours = DefaultPaletteColours(&n);
  if (n == 0) return 0;
  // A failure here or in the loop leaves the list partly filled, as clear() has already removed
  // the old items.
  if (withNone && !AddItem(kNoColour, {})) return 0;
  for (int i = 0; i < n; ++i)
    if (!AddItem(colours[i], {})) return 0;
  return 1;
}

}  // namespace zelmain
