/*
 * Reads the About box's texts from the configuration, measures them and lets `versionLayout` turn
 * the widths into pixel places for the labels and the OK button. `OnInitDialog` works in that
 * fixed order, since each step needs the one before. It leaves the logo, the cell, the layout and
 * the line count in members, from which `paintEvent` draws the background, the logo and the rule,
 * so it has to run before the first paint.
 */
#include "version_dlg.h"

#include <paperdesk/app.h>

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <QPushButton>

#include "pictures.h"
#include "product_texts.h"

namespace paperdesk {

CVersionDialog::CVersionDialog(QWidget* parent) : Dialog(parent) {}
CVersionDialog::~CVersionDialog() = default;

bool CVersionDialog::OnInitDialog() {
  using plat::ui::Ctl;
  const std::string& cfg = CPaperdeskApp::current().GetConfigFilePath();
  const ProductTexts product;
  CPaperdeskApp::GetConfigString("Version Dialog", "Caption", "About Digital Paperdesk", texts_.caption, cfg);
  CPaperdeskApp::GetConfigString("Version Dialog", "VersionInformation", "", texts_.versionInformation, cfg);
  std::string informationText;
  // The keys run from "Information1" to "Information5". Empty ones are left out and the rest close
  // up: with the first and third set, the label gets two lines and the count is 2. The count adds
  // to the member, so this runs once for a dialog.
  for (int i = 0; i < 5; ++i) {
    CPaperdeskApp::GetConfigString("Version Dialog", "Information" + std::to_string(i + 1), "", texts_.information[i],
                                   cfg);
    if (texts_.information[i].empty()) continue;
    ++informationLines_;
    informationText += texts_.information[i] + "\n";
  }
  CPaperdeskApp::GetConfigString("Version Dialog", "OKBtnName", "&OK", texts_.ok, cfg);
  versionLine_ = versionLine(product.caption, product.version, product.major, product.minor, texts_.versionInformation);
  notice_ = product.notice;

  setWindowIcon(programIcon());
  setWindowTitle(QString::fromStdString(texts_.caption));
  logo_ = logoPicture();
  const TextMeasure measure(guiFont());
  cell_ = measure.cell();
  const int okWidth = measure.width(texts_.ok);
  // The information lines take no part in the width, so a long one does not widen the window.
  const int widest = std::max({measure.width(versionLine_), measure.width(notice_), okWidth});
  layout_ = versionLayout(cell_, widest, okWidth, logo_.size(), informationLines_, captionedFrame());

  const QFont font = qtFont(guiFont());
  auto label = [&](Ctl kind, int id, const std::string& text, const QRect& place) {
    auto* l = addItem<QLabel>({kind, id, text.c_str(), {}, kind == Ctl::CText ? plat::ui::ss::NoWrap : 0u});
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFont(font);
    l->setAlignment((kind == Ctl::CText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    placeItem(l, place);
    return l;
  };
  label(Ctl::CText, IdVersion, versionLine_, layout_.version);
  label(Ctl::CText, IdNotice, notice_, layout_.notice);
  QLabel* info = label(Ctl::LText, IdInformation, informationText, layout_.information);
  // The label is made even without lines, but hidden, as its place is then empty.
  info->setVisible(informationLines_ > 0);
  auto* ok = addItem<QPushButton>({Ctl::DefPushButton, IdOk, texts_.ok.c_str(), {}});
  ok->setFont(font);
  placeItem(ok, layout_.ok);
  onClicked(IdOk, [this] { EndDialog(plat::ui::IDOK); });
  setFixedSize(layout_.client);
  return true;
}

void CVersionDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawPixmap((width() - logo_.width()) / 2, cell_.height / 2, logo_);
  // Without information lines the layout sets no place for the rule.
  if (informationLines_ == 0) return;
  // The etched rule: a shadow line with a light line below it.
  const int y = layout_.ruleY, left = 2 * cell_.width, right = width() - 2 * cell_.width;
  p.setPen(QColor(128, 128, 128));
  // `drawLine` includes its end point, hence the - 1: a width of 300 with cells 7 wide gives
  // columns 14 to 285.
  p.drawLine(left, y, right - 1, y);
  p.setPen(Qt::white);
  p.drawLine(left, y + 1, right - 1, y + 1);
}

}  // namespace paperdesk
