// The line and shape style dialog: the style options with their sample
// lines, the width box and its arrows, the outline options and the fill box.
#include <coverlet/designer/line_style_dialog.h>

#include "twips_layout.h"

#include <faxtools/form_helpers.h>
#include <plat/ui/control_notify.h>

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>

namespace coverlet::designer {

namespace pu = plat::ui;

namespace {

constexpr int kSolid = 1, kStyles = 6, kShapes = 3, kMaxWidth = 9;

// A sample line in one style, or a sample outline.
class StyleSample : public QWidget {
 public:
  StyleSample(Qt::PenStyle pen, int shape) : pen_(pen), shape_(shape) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, shape_ > 0);
    p.setPen(QPen(palette().windowText().color(), 1, pen_));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (shape_) {
      case -1: p.drawLine(0, height() / 2, width(), height() / 2); break;
      case 0: p.drawRect(r); break;
      case 1: p.drawEllipse(r); break;
      default: p.drawRoundedRect(r, 25, 25, Qt::RelativeSize); break;
    }
  }

 private:
  Qt::PenStyle pen_;
  int shape_;
};

pu::DialogItem sample(int id, const pu::DlgRect& r) { return {pu::Ctl::Custom, id, "", r}; }

}  // namespace

LineStyleDialog::LineStyleDialog(const Labels& labels, QWidget* parent)
    : Dialog({{"", clientDluX(7020), clientDluY(3585), 0}, {}}, parent), labels_(labels) {
  using pu::Ctl;
  addItem({Ctl::GroupBox, IdStyleFrame, "", twipsRect(120, 120, 3312, 2835)});
  addItem({Ctl::AutoRadioButton, IdStyle, "", {}, pu::ws::Group | pu::ws::Hidden});
  static constexpr Qt::PenStyle kPens[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                           Qt::DashDotDotLine};
  // The first row a little lower than the form had it, clear of the
  // frame's title in any font.
  for (int s = 1; s < kStyles; ++s) {
    const int top = 360 + 400 * (s - 1);
    addItem({Ctl::AutoRadioButton, IdStyle + s, "", twipsRect(360, top, 240, 240), pu::ws::TabStop});
    addItem(sample(IdStyleSample + s, twipsRect(660, top, 2340, 200)), new StyleSample(kPens[s], -1));
  }
  addItem({Ctl::LText, IdWidthLabel, "", twipsRect(240, 2400, 1500, 300)});
  addItem({Ctl::EditText, IdWidth, "", twipsRect(1800, 2400, 375, 300), pu::es::Right | pu::ws::TabStop | pu::ws::Group});
  addItem({Ctl::UpDown, IdSpin, "", twipsRect(2160, 2400, 240, 300)});
  addItem({Ctl::GroupBox, IdShapeFrame, "", twipsRect(3660, 120, 3192, 2835)});
  static constexpr int kOptionPlaces[kShapes][2] = {{120, 480}, {120, 1200}, {1620, 480}};
  for (int i = 0; i < kShapes; ++i) {
    const int left = 3660 + kOptionPlaces[i][0], top = 120 + kOptionPlaces[i][1];
    addItem({Ctl::AutoRadioButton, IdShape + i, "", twipsRect(left, top, 240, 240),
             pu::ws::TabStop | (i == 0 ? pu::ws::Group : 0u)});
    addItem(sample(IdShapeSample + i, twipsRect(left + 300, top - 120, 792, 492)), new StyleSample(Qt::SolidLine, i));
  }
  addItem({Ctl::AutoCheckBox, IdFill, "", twipsRect(3780, 1920, 240, 240), pu::ws::TabStop | pu::ws::Group});
  addItem({Ctl::LText, IdFillLabel, "", twipsRect(4140, 1920, 2400, 300)});
  // The fill box is only as wide as its box; the label beside it names it.
  GetDlgItem<QLabel>(IdFillLabel)->setBuddy(GetDlgItem(IdFill));
  addItem({Ctl::DefPushButton, pu::IDOK, "", twipsRect(3720, 3120, 1455, 375), pu::ws::TabStop | pu::ws::Group});
  addItem({Ctl::PushButton, pu::IDCANCEL, "", twipsRect(5400, 3120, 1455, 375), pu::ws::TabStop});
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

  LimitText(IdWidth, 1);
  // Backspace and the digits 1 to 9 only; with the text selected on focus
  // a digit replaces the width.
  auto* box = GetDlgItem<QLineEdit>(IdWidth);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression("[1-9]?"), box));
  onCommand(IdWidth, pu::en::SetFocus, [this] { dispatcher::selectActiveText(this); });
  for (int s = 0; s < kStyles; ++s) onClicked(IdStyle + s, [this, s] { applyStyle(s); });
  // The arrows step the width; the control itself never moves, so that it
  // never reaches an end of its range.
  auto* arrows = GetDlgItem<QScrollBar>(IdSpin);
  arrows->setValue(50);
  pu::onNotify(arrows, pu::udn::DeltaPos, [this](const pu::Notification& n) {
    spin(n.delta);
    return true;
  });
}

void LineStyleDialog::choose(LineStyleChoice& choice) {
  choice_ = &choice;
  DoModal();
  choice_ = nullptr;
}

bool LineStyleDialog::OnInitDialog() {
  const LineStyleChoice& c = *choice_;
  setWindowTitle(QString::fromStdString(labels_.get(50)));
  SetDlgItemText(IdStyleFrame, labels_.get(50));
  SetDlgItemText(IdWidthLabel, labels_.get(87));
  SetDlgItemText(IdShapeFrame, labels_.get(86));
  SetDlgItemText(IdFillLabel, labels_.get(127));
  SetDlgItemText(pu::IDOK, labels_.get(51));
  SetDlgItemText(pu::IDCANCEL, labels_.get(52));
  const bool forRectangle = c.shape >= 0;
  for (int id : {int(IdShapeFrame), int(IdShape), IdShape + 1, IdShape + 2, int(IdFill), int(IdFillLabel)})
    EnableDlgItem(id, forRectangle);
  if (forRectangle) CheckRadioButton(IdShape, IdShape + kShapes - 1, IdShape + std::min(c.shape / 2, kShapes - 1));
  const int style = std::clamp<int>(c.lineStyle, 0, kStyles - 1);
  CheckRadioButton(IdStyle, IdStyle + kStyles - 1, IdStyle + style);
  applyStyle(style);
  CheckDlgButton(IdFill, c.fill != 0 ? pu::BST_CHECKED : pu::BST_UNCHECKED);
  // The caller's width, after the style rule.  It can be 0 where a thin
  // line was divided by the zoom; a solid line needs at least 1.
  if (style == kSolid) SetDlgItemInt(IdWidth, std::max<int>(c.borderWidth, 1));
  return true;
}

int LineStyleDialog::selectedStyle() const {
  for (int s = 0; s < kStyles; ++s)
    if (IsDlgButtonChecked(IdStyle + s) == pu::BST_CHECKED) return s;
  return 0;
}

int LineStyleDialog::boxWidth() const {
  bool ok = false;
  const int w = GetDlgItemInt(IdWidth, &ok, false);
  return ok && w >= 1 ? w : 1;  // an emptied box stands for 1
}

void LineStyleDialog::applyStyle(int style) {
  const bool solid = style == kSolid;
  SetDlgItemInt(IdWidth, solid ? boxWidth() : 1);
  auto* box = GetDlgItem<QLineEdit>(IdWidth);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, solid ? QColor(255, 255, 255) : QColor(192, 192, 192));
  box->setPalette(p);
  EnableDlgItem(IdWidth, solid);
  EnableDlgItem(IdSpin, solid);
}

void LineStyleDialog::spin(int delta) {
  if (selectedStyle() != kSolid) return;
  const int w = boxWidth();
  if ((delta < 0 && w > 1) || (delta > 0 && w < kMaxWidth)) SetDlgItemInt(IdWidth, w + (delta < 0 ? -1 : 1));
}

void LineStyleDialog::OnOK() {
  LineStyleChoice& c = *choice_;
  c.lineStyle = int16_t(selectedStyle());
  c.borderWidth = int16_t(c.lineStyle == kSolid ? boxWidth() : 1);
  if (IsDlgItemEnabled(IdShapeFrame))
    for (int i = 0; i < kShapes; ++i)
      if (IsDlgButtonChecked(IdShape + i) == pu::BST_CHECKED) {
        c.shape = int16_t(2 * i);
        break;
      }
  c.fill = IsDlgButtonChecked(IdFill) == pu::BST_CHECKED ? -1 : 0;
  EndDialog(pu::IDOK);
}

void LineStyleDialog::OnCancel() {
  // The close box is no cancel: the caller applies what it gave.
  if (!closeBox_) choice_->lineStyle = -1;
  EndDialog(pu::IDCANCEL);
}

void LineStyleDialog::closeEvent(QCloseEvent* e) {
  closeBox_ = true;
  Dialog::closeEvent(e);
  closeBox_ = false;
}

}  // namespace coverlet::designer
