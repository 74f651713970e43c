// The draw-attribute page.
#include "ant_draw_page.h"

#include <plat/ui/metrics.h>

#include <QScrollBar>

#include <algorithm>
#include <string>

#include "ant_kind_rules.h"
#include "attr_combos.h"
#include "dialog_texts.h"
#include "num_edit.h"
#include "zel_dialog.h"

namespace zelmain {

namespace ant_draw_page {

using plat::ui::Ctl;
using plat::ui::DialogItem;
using P = CZelAntDrawPage;

// The Custom entries below name a function that makes their control, so each combo class has a
// small one here that returns a new control with no parent set.
QWidget* lineStyleCombo() { return new CZelLineStyleCombo; }
QWidget* colourCombo() { return new CZelColorCombo; }
QWidget* arrowCombo() { return new CZelArrowCombo; }

const std::vector<DialogItem>& items() {
  // Built on the first call and shared by each later window of the page. The texts are empty
  // because InitWindow fills them in through SetTexts.
  static const std::vector<DialogItem> kItems = {
      {Ctl::LText, P::IdStyleLabel, ""},
      {Ctl::Custom, P::IdStyle, "", {}, plat::ui::ws::TabStop, lineStyleCombo},
      {Ctl::LText, P::IdWeightLabel, ""},
      {Ctl::Custom, P::IdWeight, "", {}, plat::ui::ws::TabStop, plat::ui::makeControl<CZelNumEdit>},
      {Ctl::UpDown, P::IdWeightSpin, ""},
      {Ctl::LText, P::IdLineColorLabel, ""},
      {Ctl::Custom, P::IdLineColor, "", {}, plat::ui::ws::TabStop, colourCombo},
      {Ctl::EtchedHorz, P::IdSeparator1, ""},
      {Ctl::LText, P::IdFillLabel, ""},
      {Ctl::Custom, P::IdFill, "", {}, plat::ui::ws::TabStop, colourCombo},
      {Ctl::AutoCheckBox, P::IdHalfTone, "", {}, plat::ui::ws::TabStop},
      {Ctl::EtchedHorz, P::IdSeparator2, ""},
      {Ctl::LText, P::IdArrowLabel, ""},
      {Ctl::Custom, P::IdArrow, "", {}, plat::ui::ws::TabStop, arrowCombo},
  };
  return kItems;
}

// Gives null for a null window, but most callers use the result unchecked, so they must test the
// window first.
template <class W>
W* item(CZelChildDialog* w, int id) {
  return w ? w->GetDlgItem<W>(id) : nullptr;
}

}  // namespace ant_draw_page

// window_ is set before InitWindow, which reads it. As a QPointer it turns null when the dialog
// deletes this window, and the page's window tests rely on that between runs.
CZelChildDialog* CZelAntDrawPage::Create(QWidget* parent) {
  auto* w = new CZelChildDialog(dlgsec::Annotation, {{}, ant_draw_page::items()}, parent);
  window_ = w;
  InitWindow();
  return w;
}

// Fills the lists and the weight pair first, connects the handlers next and loads the working form
// last, so the first values written to the weight controls do not come back through the handlers.
void CZelAntDrawPage::InitWindow() {
  using namespace ant_draw_page;
  CZelChildDialog* w = window_;
  w->SetTexts({{IdStyleLabel, "LineStyle", IdStyle},
               {IdWeightLabel, "LineWeight", IdWeight},
               {IdLineColorLabel, "LineColor", IdLineColor},
               {IdFillLabel, "FillColor", IdFill},
               {IdHalfTone, "HalfTone"},
               {IdArrowLabel, "ArrowStyle", IdArrow}});
  for (int id : {IdStyleLabel, IdWeightLabel, IdLineColorLabel, IdFillLabel, IdHalfTone, IdArrowLabel})
    GetTextExtent(w->GetDlgItem(id));
  auto* styles = item<CZelAttrCombo>(w, IdStyle);
  const std::pair<uint32_t, const char*> kStyles[] = {{kLineNone, "NULL"}, {kLineSolid, "Solid"},     {kLineDash, "Dash"},
                                                      {kLineDot, "Dot"},   {kLineDashDot, "DashDot"}, {kLineDashDotDot, "DashDotDot"}};
  for (const auto& [value, key] : kStyles) styles->AddItem(value, DialogText(dlgsec::LineStyleItems, key));
  auto* line = item<CZelColorCombo>(w, IdLineColor);
  line->FillColors(false);
  line->SelectValue(lineColor_);
  auto* fill = item<CZelColorCombo>(w, IdFill);
  fill->FillColors(true);
  fill->SelectValue(fill_);
  auto* arrows = item<CZelAttrCombo>(w, IdArrow);
  arrows->clear();
  const std::pair<uint32_t, const char*> kArrows[] = {
      {kArrowNone, "NULL"},          {kArrowLeftOpen, "LeftArrow"},  {kArrowLeftFilled, "LeftFillArrow"},
      {kArrowRightOpen, "RightArrow"}, {kArrowRightFilled, "RightFillArrow"}, {kArrowBothOpen, "BothArrow"},
      {kArrowBothFilled, "BothFillArrow"}};
  for (const auto& [value, key] : kArrows) arrows->AddItem(value, DialogText(dlgsec::ArrowStyleItems, key));
  auto* spin = item<QScrollBar>(w, IdWeightSpin);
  spin->setRange(1, 99);
  spin->setValue(weight_);
  auto* edit = item<CZelNumEdit>(w, IdWeight);
  edit->SetValue(uint32_t(weight_));
  edit->SetRange(1, 99);

  w->onCommand(IdStyle, plat::ui::cbn::SelChange, [this] {
    // Stored at once, because ApplyEnableRules takes the line style from style_ and not from the
    // list.
    style_ = int32_t(item<CZelAttrCombo>(window_, IdStyle)->GetValue());
    ApplyEnableRules();
  });
  // The fill colour itself is taken when the page is saved: the no-colour
  // item keeps the one the item had for a later fill.
  w->onCommand(IdFill, plat::ui::cbn::SelChange, [this] { ApplyEnableRules(); });
  w->onCommand(IdWeight, plat::ui::en::Change, [this] { WeightEdited(); });
  // The window is the context object, so the connection ends with it and no later signal reaches
  // controls that are gone.
  QObject::connect(spin, &QScrollBar::valueChanged, w, [this](int position) {
    if (setting_) return;
    // Positions run from 1 to 99 and fit in the low 16 bits, so the mask leaves them as they are.
    weight_ = position & 0xFFFF;
    // Writing the field can report a change of its own; the flag makes WeightEdited return at once
    // instead of setting the bar again.
    setting_ = true;
    item<CZelNumEdit>(window_, IdWeight)->setText(QString::number(weight_));
    setting_ = false;
  });
  // Has to follow the filling of the lists, since it selects among their items, and it ends by
  // applying the enable rules.
  ToControls();
}

// Takes a typed weight into the bar and the working form, held to 1 to 99. Typing 150 gives weight
// 99, moves the bar to 99 and rewrites the field as 99; typing 0 gives 1. A number already in
// range leaves the field untouched, so the user's typing is not disturbed.
void CZelAntDrawPage::WeightEdited() {
  using namespace ant_draw_page;
  if (setting_ || !window_) return;
  bool ok = false;
  const int typed = window_->GetDlgItemInt(IdWeight, &ok, true);
  // An emptied field holds no number yet: the user is about to type one.
  if (!ok) return;
  auto* spin = item<QScrollBar>(window_, IdWeightSpin);
  const int weight = std::clamp(typed, 1, 99);
  // Keeps the bar's handler from writing the field back while the user types, and the rewrite
  // below from entering this method again.
  setting_ = true;
  spin->setRange(1, 99);
  spin->setValue(weight);
  // A number that had to be held in the range is shown as held.
  if (weight != typed) window_->SetDlgItemInt(IdWeight, weight);
  setting_ = false;
  weight_ = weight;
}

// Direction 1 loads the working form, any other value writes it out. The kind and the two extents
// have no control on this page and go back as they came.
void CZelAntDrawPage::Exchange(ZelAntPropertyInfo& r, int direction) {
  if (direction == 1) {
    kind_ = r.drawKind;
    style_ = r.lineStyle;
    weight_ = r.lineWeight;
    lineColor_ = r.lineColor;
    fill_ = r.fillColor;
    fillMode_ = r.fillMode;
    arrow_ = r.arrowStyle;
    extent1_ = r.extent1;
    extent2_ = r.extent2;
    present_ = r.hasDraw;
    // Only a solid line may be wider than 1: a dashed record with weight 5 is loaded with weight
    // 1.
    if (style_ != kLineSolid) weight_ = 1;
    if (window_) ToControls();
    return;
  }
  // The controls are read first; otherwise the record would miss edits that no handler has stored,
  // such as the line colour or the arrow.
  Save();
  r.drawKind = kind_;
  r.lineStyle = style_;
  r.lineWeight = weight_;
  r.lineColor = lineColor_;
  r.fillColor = fill_;
  r.fillMode = fillMode_;
  r.arrowStyle = arrow_;
  r.extent1 = extent1_;
  r.extent2 = extent2_;
  r.hasDraw = present_;
}

void CZelAntDrawPage::Save() {
  if (window_) FromControls();
  // After a change from solid to dashed the disabled field still shows the old weight, say 5, and
  // FromControls reads it. It becomes 1 only here, so going back to solid before a save still
  // finds the 5.
  if (style_ != kLineSolid) weight_ = 1;
}

void CZelAntDrawPage::ToControls() {
  using namespace ant_draw_page;
  CZelChildDialog* w = window_;
  item<CZelAttrCombo>(w, IdStyle)->SelectValue(uint32_t(style_));
  // Both weight controls are written under the flag, so neither handler answers with a write to
  // the other.
  setting_ = true;
  w->SetDlgItemText(IdWeight, std::to_string(weight_));
  item<QScrollBar>(w, IdWeightSpin)->setValue(weight_);
  setting_ = false;
  item<CZelAttrCombo>(w, IdLineColor)->SelectValue(lineColor_);
  // A fill colour is selected only for the opaque and half-tone modes; for others the list shows
  // no colour while fill_ keeps its value.
  item<CZelAttrCombo>(w, IdFill)->SelectValue(fillMode_ == kFillOpaque || fillMode_ == kFillHalf ? fill_ : kNoColour);
  w->CheckDlgButton(IdHalfTone, fillMode_ == kFillHalf ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  item<CZelAttrCombo>(w, IdArrow)->SelectValue(uint32_t(arrow_));
  // Comes last because the rules read the fill list, which must already show the new selection.
  ApplyEnableRules();
}

void CZelAntDrawPage::FromControls() {
  using namespace ant_draw_page;
  CZelChildDialog* w = window_;
  style_ = int32_t(item<CZelAttrCombo>(w, IdStyle)->GetValue());
  // An emptied field keeps the last weight.
  if (!w->GetDlgItemText(IdWeight).empty()) weight_ = w->GetDlgItemInt(IdWeight);
  lineColor_ = item<CZelAttrCombo>(w, IdLineColor)->GetValue();
  const uint32_t fill = item<CZelAttrCombo>(w, IdFill)->GetValue();
  if (fill == kNoColour) {
    fillMode_ = kFillNone;  // the colour stays for a later fill
  } else {
    fill_ = fill;
    // The half-tone box counts only with a colour chosen; without one the mode is none, whatever
    // the box shows.
    fillMode_ = w->IsDlgButtonChecked(IdHalfTone) == plat::ui::BST_CHECKED ? kFillHalf : kFillOpaque;
  }
  arrow_ = int32_t(item<CZelAttrCombo>(w, IdArrow)->GetValue());
}

// Combines the kind's flags with the current style and fill. A line item (kind 2) has style,
// weight, colour and arrow but no fill or half-tone; choosing a dash also disables the weight, and
// choosing no line the colour too. A kind without a record disables them all.
void CZelAntDrawPage::ApplyEnableRules() {
  using namespace ant_draw_page;
  CZelChildDialog* w = window_;
  if (!w) return;
  // The new-item table serves existing items too, as both tables have the same control flags. A
  // control flag changed only in the existing-item table would have no effect here.
  const ZelAntKindRules* k = AntKindRules(kind_, true);
  // Read from the list, since fill_ and fillMode_ follow a new choice only when the page is saved.
  const uint32_t fill = item<CZelAttrCombo>(w, IdFill)->GetValue();
  auto enable = [w](std::initializer_list<int> ids, bool on) {
    for (int id : ids) w->EnableDlgItem(id, on);
  };
  enable({IdStyleLabel, IdStyle}, k && k->lineStyle);
  enable({IdWeightLabel, IdWeight, IdWeightSpin}, k && k->lineWeight && style_ == kLineSolid);
  enable({IdLineColorLabel, IdLineColor}, k && k->lineColor && style_ != kLineNone);
  enable({IdFillLabel, IdFill}, k && k->fill);
  enable({IdHalfTone}, k && k->halfTone && fill != kNoColour);
  enable({IdArrowLabel, IdArrow}, k && k->arrow);
}

Extent CZelAntDrawPage::MinimumSize() {
  using namespace ant_draw_page;
  // Without a window the result is still zero and is not kept, so a later call can measure. Once
  // measured, the size also serves later runs.
  if (minimum_.cx > 0 || !window_) return minimum_;
  CZelChildDialog* w = window_;
  const Extent weightLabel = w->TextExtent(IdWeightLabel);
  const Extent edit = w->TextExtent(IdWeight, "XXXX");
  const Extent spin = w->TextExtent(IdWeightSpin, "XX");
  const Extent check = CheckExtent(w->GetDlgItem(IdHalfTone));
  int labels = 0, lists = 0, heights = 0;
  for (int id : {IdStyleLabel, IdWeightLabel, IdLineColorLabel, IdFillLabel, IdArrowLabel})
    labels = std::max(labels, w->TextExtent(id).cx);
  for (int id : {IdStyle, IdLineColor, IdFill, IdArrow}) {
    const Extent e = item<CZelAttrCombo>(w, id)->Measure(false);
    lists = std::max(lists, e.cx);
    heights += e.cy;
  }
  const int right = std::max(weightLabel.cx + edit.cx + spin.cx, check.cx + plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXSIZE));
  // With labels 80, lists 120 and a right part of 150 the width is 380. Layout then puts the lists
  // at 90 and the right part at 220, which ends at 370 and leaves a margin of 10.
  minimum_ = {right + labels + lists + 30, heights + 98};
  return minimum_;
}

void CZelAntDrawPage::Layout(const QRect& r) {
  using namespace ant_draw_page;
  CZelChildDialog* w = window_;
  if (!w) return;
  const Extent min = MinimumSize();
  // The page is never laid out narrower than its minimum, so in a smaller rectangle it reaches
  // past the edge instead of overlapping its controls.
  const int width = std::max(r.width(), min.cx);
  int labels = 0, lists = 0;
  for (int id : {IdStyleLabel, IdWeightLabel, IdLineColorLabel, IdFillLabel, IdArrowLabel})
    labels = std::max(labels, w->TextExtent(id).cx);
  for (int id : {IdStyle, IdLineColor, IdFill, IdArrow}) lists = std::max(lists, item<CZelAttrCombo>(w, id)->Measure(false).cx);
  const Extent weightLabel = w->TextExtent(IdWeightLabel);
  const Extent edit = w->TextExtent(IdWeight, "XXXX");
  const Extent spin = w->TextExtent(IdWeightSpin, "XX");
  const Extent check = CheckExtent(w->GetDlgItem(IdHalfTone));
  const int rightPart = std::max(weightLabel.cx + edit.cx + spin.cx, check.cx);
  // Labels start at 10, so the widest one ends just where the lists begin.
  const int K = labels + 10;
  // Half of the spare width goes before the right part and the rest stays as its margin: in the
  // example of MinimumSize, a width of 480 gives a gap of 60.
  const int gap = std::max(0, (width - rightPart - lists - labels - 10) / 2);
  const int right = K + lists + gap;
  auto placeList = [&](int id, int x, int y) {
    auto* c = item<CZelAttrCombo>(w, id);
    c->FitItemHeight();
    const Extent e = c->Measure(false);
    const Extent dropped = c->Measure(true);
    // A dropped height of 148 with items of 20 gives 140 / 20 - 1 = 6 visible items. The inner
    // limit avoids a division by zero, the outer one keeps at least one item.
    c->setMaxVisibleItems(std::max(1, (dropped.cy - 8) / std::max(e.cy, 1) - 1));
    w->Place(c, x, y, lists, e.cy);
  };
  auto placeLabel = [&](int id, int x, int y) {
    const Extent e = w->TextExtent(id);
    w->Place(id, x, y, e.cx, e.cy);
    return e;
  };
  // Row 1: line style; the weight on the right.
  const Extent styleLabel = placeLabel(IdStyleLabel, 10, 10);
  placeList(IdStyle, K, 6);
  placeLabel(IdWeightLabel, right, 10);
  w->Place(IdWeight, right + weightLabel.cx, 4, edit.cx, edit.cy + 8);
  w->Place(IdWeightSpin, right + weightLabel.cx + edit.cx, 4, spin.cx, edit.cy + 8);
  // Row 2: line colour.
  const int y2 = styleLabel.cy + 30;
  const Extent colourLabel = placeLabel(IdLineColorLabel, 10, y2);
  placeList(IdLineColor, K, y2 - 4);
  w->Place(IdSeparator1, 10, y2 + colourLabel.cy + 15, width - 20, 2);
  // Row 3: fill, with the half-tone box on the right.
  const int y3 = y2 + colourLabel.cy + 27;
  const Extent fillLabel = placeLabel(IdFillLabel, 10, y3);
  placeList(IdFill, K, y3 - 4);
  w->Place(IdHalfTone, right, y3 - 4, check.cx,
           std::max(check.cy, plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYSIZE)));
  w->Place(IdSeparator2, 10, y3 + fillLabel.cy + 15, width - 20, 2);
  // Row 4: arrows.
  const int y4 = y3 + fillLabel.cy + 32;
  placeLabel(IdArrowLabel, 10, y4);
  placeList(IdArrow, K, y4 - 4);
  w->setGeometry(r.x(), r.y(), width, std::max(r.height(), min.cy));
}

}  // namespace zelmain
