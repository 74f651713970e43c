#include <portreg/port_dialog.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <plat/ui/message_box.h>

namespace portreg {
namespace {

QRect pixels(const Box& b) { return QRect(b.x, b.y, b.width, b.height); }

}  // namespace

FontMeasure screenFontMeasure() {
  // The font the dialog shows its texts in.
  const QFontMetrics fm(QApplication::font());
  FontMeasure m;
  m.averageCharWidth = fm.averageCharWidth();
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.minTrackHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  m.textWidth = [fm](const std::string& text) {
    return text.empty() ? 0 : fm.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(text)).width();
  };
  if (const QScreen* screen = QGuiApplication::primaryScreen()) m.availableWidth = screen->availableGeometry().width();
  m.wrappedHeight = [fm](const std::string& text, int width) {
    return fm.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::TextExpandTabs, QString::fromStdString(text))
        .height();
  };
  return m;
}

PortDialog::PortDialog(const PortSetupDefinition& def, const Selection& preset, const FontMeasure& font,
                       QWidget* parent)
    : Dialog(parent), def_(def), layout_(layoutPortDialog(def, font)) {
  using plat::ui::Ctl;
  setWindowTitle(QString::fromStdString(def.caption));
  setFont(QApplication::font());
  // The controls stand where the layout measured them, in pixels.
  if (layout_.showInformation) {
    information_ = addItem<QLabel>({Ctl::LText, 1000, def.information.c_str()});
    placeItem(information_, pixels(layout_.information));
  }
  ok_ = addItem<QPushButton>({Ctl::DefPushButton, 1001, def.okText.c_str()});
  placeItem(ok_, pixels(layout_.ok));
  cancel_ = addItem<QPushButton>({Ctl::PushButton, 1002, def.cancelText.c_str()});
  placeItem(cancel_, pixels(layout_.cancel));
  for (const PortLayout::Row& row : layout_.rows) {
    const ChoiceList& list = def.lists[row.list];
    auto* label = addItem<QLabel>({Ctl::LText, 1003 + 2 * row.list, list.label.c_str(), {}, plat::ui::ss::NoWrap});
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeItem(label, pixels(row.label));
    const int comboId = 1004 + 2 * row.list;
    auto* combo = addItem<QComboBox>({Ctl::ComboBox, comboId, ""});
    combo->setMaxVisibleItems(std::max(1, row.droppedHeight / std::max(1, layout_.lineHeight)));
    for (int e = 0; e < list.count; ++e) AddString(comboId, list.texts[e]);
    if (list.count > 0) SetCurSel(comboId, preset[row.list]);
    placeItem(combo, pixels(row.combo));
    combos_[row.list] = combo;
  }
  // The client area: the dialog's height less the frame's tracking height.
  setFixedSize(layout_.width, layout_.height - font.minTrackHeight);
  onClicked(1001, [this] { confirm(); });
  onClicked(1002, [this] { EndDialog(plat::ui::IDCANCEL); });
}

Selection PortDialog::selection() const {
  Selection sel{};
  for (int i = 0; i < kListCount; ++i) sel[i] = combos_[i] ? std::max(0, combos_[i]->currentIndex()) : 0;
  return sel;
}

void PortDialog::confirm() {
  // Settings that did not reach the registry are said so; the dialog stays,
  // for another try or Cancel.
  if (!writePortSettings(selection(), def_)) {
    plat::ui::messageBox(this, kNotSavedText, def_.caption, plat::ui::mb::Ok | plat::ui::mb::IconError);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

}  // namespace portreg
