#include "port_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace portreg {
namespace {

void place(QWidget* w, const Box& b) { w->setGeometry(b.x, b.y, b.width, b.height); }

}  // namespace

FontMeasure screenFontMeasure() {
  const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  FontMeasure m;
  m.averageCharWidth = fm.averageCharWidth();
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.minTrackHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  m.textWidth = [fm](const std::string& text) {
    return text.empty() ? 0 : fm.boundingRect(QRect(), Qt::TextExpandTabs, QString::fromStdString(text)).width();
  };
  return m;
}

PortDialog::PortDialog(const PortSetupDefinition& def, const Selection& preset, const FontMeasure& font,
                       QWidget* parent)
    : QDialog(parent), def_(def), layout_(layoutPortDialog(def, font)) {
  setWindowTitle(QString::fromStdString(def.caption));
  const QFont ui = QApplication::font();
  if (layout_.showInformation) {
    information_ = new QLabel(QString::fromStdString(def.information), this);
    information_->setFont(ui);
    information_->setObjectName("1000");
    place(information_, layout_.information);
  }
  ok_ = new QPushButton(QString::fromStdString(def.okText), this);
  ok_->setObjectName("1001");
  ok_->setFont(ui);
  ok_->setDefault(true);
  place(ok_, layout_.ok);
  cancel_ = new QPushButton(QString::fromStdString(def.cancelText), this);
  cancel_->setObjectName("1002");
  cancel_->setFont(ui);
  place(cancel_, layout_.cancel);
  for (const PortLayout::Row& row : layout_.rows) {
    const ChoiceList& list = def.lists[row.list];
    auto* label = new QLabel(QString::fromStdString(list.label), this);
    label->setObjectName(QString::number(1003 + 2 * row.list));
    label->setFont(ui);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(label, row.label);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(1004 + 2 * row.list));
    combo->setFont(ui);
    combo->setEditable(false);
    combo->setMaxVisibleItems(std::max(1, row.droppedHeight / std::max(1, layout_.lineHeight)));
    for (int e = 0; e < list.count; ++e) combo->addItem(QString::fromStdString(list.texts[e]));
    if (list.count > 0) combo->setCurrentIndex(preset[row.list]);
    place(combo, row.combo);
    combos_[row.list] = combo;
  }
  // The client area: the dialog's height less the frame's tracking height.
  setFixedSize(layout_.width, layout_.height - font.minTrackHeight);
  connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

Selection PortDialog::selection() const {
  Selection sel{};
  for (int i = 0; i < kListCount; ++i) sel[i] = combos_[i] ? std::max(0, combos_[i]->currentIndex()) : 0;
  return sel;
}

void PortDialog::confirm() {
  writePortSettings(selection(), def_);
  accept();
}

}  // namespace portreg
