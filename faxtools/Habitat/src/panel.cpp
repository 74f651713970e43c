// frmEnvironmentPanel: its controls, Form Load, the pages, the buttons and
// the menus; the box rules and the Edit menu are in panel_edit.cpp.
#include "panel_box.h"

#include <algorithm>

#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>
#include <plat/ui/frame.h>
#include <plat/ui/help.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/twips.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>

namespace habitat {
namespace {

using plat::ui::Ctl;
namespace mb = plat::ui::mb;

// The form's client area in twips: the outer width less a fixed border, and
// high enough for the button row at 5040; the menu bar comes on top.
constexpr int kClientWidth = 9240 - 90, kClientHeight = 5040 + 375 + 120;
constexpr int kLabelX = 480, kLabelWidth = 2400, kBoxX = 3000, kBoxWidth = 5400, kRowHeight = 315;

// The boxes, top to bottom on each page (see BoxRule).
const std::vector<BoxRule> kBoxes = {
    {21, 1, 10, 52, KeyRule::LimitedPrefix, 13, BoxRule::Dial, false, 5},
    {13, 1, 11, 53, KeyRule::LimitedPrefix, 22, BoxRule::Dial, false, 5},
    {22, 1, 24, 50, KeyRule::EnterOnly, 21, BoxRule::Dial, false, 5},
    {1, 2, 1, 7, KeyRule::LimitedText, 2, BoxRule::Tracked, true, 64},
    {2, 2, 2, 29, KeyRule::LimitedText, 3, BoxRule::Tracked, true, 32},
    {3, 2, 3, 8, KeyRule::LimitedText, 5, BoxRule::Tracked, true, 32},
    {5, 2, 4, 30, KeyRule::LimitedText, 6, BoxRule::Tracked, true, 32},
    {6, 2, 5, 32, KeyRule::LimitedText, 7, BoxRule::Tracked, true, 64},
    {7, 2, 6, 33, KeyRule::LimitedText, 8, BoxRule::Dial, false, 36},
    {8, 2, 7, 34, KeyRule::LimitedText, 9, BoxRule::Dial, false, 36},
    {9, 2, 13, 35, KeyRule::LimitedText, 10, BoxRule::Dial, false, 36},
    {10, 2, 14, 36, KeyRule::LimitedText, 1, BoxRule::Dial, false, 36},
    {12, 2, 8, 37, KeyRule::LimitedText, 11, BoxRule::Tracked, true, 60},
    {11, 2, 12, 38, KeyRule::Digits, 1, BoxRule::Tracked, true, 4},
    {18, 3, 26, 179, KeyRule::EnterOnly, 15, BoxRule::Untracked, false, 0},
    {15, 3, 19, 176, KeyRule::EnterOnly, 17, BoxRule::Untracked, false, 0},
    {17, 3, 20, 177, KeyRule::LastPath, 0, BoxRule::Untracked, false, 0},
    {4, 4, 9, 194, KeyRule::Pin, 0, BoxRule::Untracked, false, 36},
};

// The own-data boxes in the order of kOwnColumns.
constexpr int kOwnBoxes[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 12};
// The page-3 rows: box, browse button, folder-choice mode.
struct PathRow {
  int box, button, mode;
};
constexpr PathRow kPathRows[] = {{18, 4, 2}, {15, 10, 0}, {17, 11, 1}};

}  // namespace

EnvironmentPanel::EnvironmentPanel(Program program, Labels labels)
    : program_(std::move(program)), labels_(std::move(labels)) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  for (const BoxRule& b : kBoxes) boxes_.emplace(b.number, &b);
  buildMenus();
  build();
  const plat::ui::FontTwips twips = formTwips();
  setClientSize(twips.x(kClientWidth), twips.y(kClientHeight));
}

plat::ui::FontTwips EnvironmentPanel::formTwips() const {
  // The form's twips in the units of its font, so that it grows with it,
  // no wider than its screen (a larger font on a small screen).
  constexpr int kBorders = 8;
  return plat::ui::FontTwips(font(), kClientWidth, plat::ui::primaryScreenSize().width - kBorders);
}

QLineEdit* EnvironmentPanel::box(int n) const { return GetDlgItem<QLineEdit>(ctl::text(n)); }

void EnvironmentPanel::build() {
  const plat::ui::FontTwips twips = formTwips();
  auto at = [&twips](int x, int y, int w, int h) { return twips.rect(x, y, w, h); };
  auto* tabs = addPlacedItem(ctl::TabStrip1, new QTabBar, at(120, 120, 9000, 360));
  tabs->setExpanding(false);
  pages_.assign(4, {});
  for (int i = 0; i < 4; ++i) {
    placeItem(addItem({Ctl::GroupBox, ctl::frame(i), ""}), at(180, 480, 8880, 4395));
    pages_[i].push_back(ctl::frame(i));
  }
  auto addLabel = [&](int page, int id, QRect r) {
    placeItem(addItem({Ctl::LText, id, ""}), r);
    pages_[page - 1].push_back(id);
  };
  std::map<int, int> row;  // the next row of each page
  row[1] = 2;  // under Label23
  row[3] = 3;  // under the connection list and Label27
  row[4] = 4;  // under the three options
  for (const BoxRule& b : kBoxes) {
    const int y = 720 + 420 * row[b.page]++;
    const bool path = b.page == 3;
    auto* e = new PanelEdit;
    e->setMaxLength(b.maxLength > 0 ? b.maxLength : 32767);
    if (b.number == 4) e->setEchoMode(QLineEdit::Password);
    addPlacedItem(ctl::text(b.number), e, at(kBoxX, y, path ? kBoxWidth - 1000 : kBoxWidth, kRowHeight));
    pages_[b.page - 1].push_back(ctl::text(b.number));
    addLabel(b.page, ctl::label(b.labelControl), at(kLabelX, y + 30, kLabelWidth, kRowHeight));
    const int number = b.number;
    e->onKey = [this, number](QKeyEvent* k) { return keyPressed(*boxes_.at(number), k); };
    onCommand(ctl::text(number), plat::ui::en::Change, [this, number] { changed(*boxes_.at(number)); });
    if (b.focusRules()) {
      onCommand(ctl::text(number), plat::ui::en::SetFocus, [this, number] { gotFocus(*boxes_.at(number)); });
      onCommand(ctl::text(number), plat::ui::en::KillFocus, [this] { undo_.freshFocus = false; });
    }
  }
  // The hidden mail address and country number stay hidden.
  for (int id : {ctl::text(12), ctl::text(11), ctl::label(8), ctl::label(12)}) {
    auto& p = pages_[1];
    p.erase(std::remove(p.begin(), p.end(), id), p.end());
    ShowDlgItem(id, false);
  }
  addLabel(1, ctl::label(23), at(kLabelX, 720, 8000, kRowHeight * 2));
  for (const PathRow& r : kPathRows) {
    const QRect boxRect = GetDlgItem(ctl::text(r.box))->geometry();
    auto* b = addItem({Ctl::PushButton, ctl::command(r.button), ""});
    placeItem(b, QRect(boxRect.right() + twips.x(120), boxRect.top(), twips.x(880), boxRect.height()));
    pages_[2].push_back(ctl::command(r.button));
    onClicked(ctl::command(r.button), [this, r] { browse(r.box, r.mode); });
  }
  placeItem(addItem({Ctl::ComboBox, ctl::Combo6, "", {}, plat::ui::cbs::DropDownList}),
            at(kBoxX, 720, kBoxWidth, kRowHeight));
  pages_[2].push_back(ctl::Combo6);
  addLabel(3, ctl::label(18), at(kLabelX, 750, kLabelWidth, kRowHeight));
  addLabel(3, ctl::label(27), at(kLabelX, 1140, 8200, kRowHeight * 2));
  for (int i = 0; i < 3; ++i) {
    placeItem(addItem({Ctl::AutoRadioButton, ctl::option(i), "", {}, i == 0 ? plat::ui::ws::Group : 0u}),
              at(kLabelX, 720 + 420 * i, 7000, kRowHeight));
    pages_[3].push_back(ctl::option(i));
    onClicked(ctl::option(i), [this] { pinOptionClicked(); });
  }
  const int buttonId[] = {ctl::command(1), ctl::command(2), ctl::command(3)};
  const int buttonX[] = {4200, 5880, 7560};
  for (int i = 0; i < 3; ++i) placeItem(addItem({Ctl::PushButton, buttonId[i], ""}), at(buttonX[i], 5040, 1455, 375));

  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int i) {
    if (i >= 0) showPage(i + 1);
  });
  onCommand(ctl::Combo6, plat::ui::cbn::SelChange, [this] {
    if (!loading_ && GetCurSel(ctl::Combo6) != remembered_.connection) enableApply();
  });
  onClicked(ctl::command(1), [this] {
    if (save()) close();
  });
  auto cancel = [this] { close(); };
  onClicked(ctl::command(2), cancel);
  onClicked(plat::ui::IDCANCEL, cancel);
  onClicked(ctl::command(3), [this] {
    if (save()) EnableDlgItem(ctl::command(3), false);
  });
  // Enter reaches the form only from controls that do not take it: in the
  // connection list it moves on to the first path box.
  onClicked(plat::ui::IDOK, [this] {
    if (focusWidget() == GetDlgItem(ctl::Combo6)) GetDlgItem(ctl::text(18))->setFocus(Qt::TabFocusReason);
  });
}

void EnvironmentPanel::buildMenus() {
  using plat::ui::MenuItem;
  const Labels& l = labels_;
  plat::ui::fillMenuBar(
      menuBar(),
      {{.text = l.get(16),
        .items = {{ctl::fileMenu(0), l.get(1) + "\tCtrl+P"}, {ctl::fileMenu(1), ""}, {ctl::fileMenu(2), l.get(18)}}},
       {.text = l.get(19),
        .items = {{ctl::editMenu(0), l.get(20) + "\tCtrl+Z"},
                  {},
                  {ctl::editMenu(2), l.get(21) + "\tCtrl+X"},
                  {ctl::editMenu(3), l.get(22) + "\tCtrl+C"},
                  {ctl::editMenu(4), l.get(23) + "\tCtrl+V"},
                  {},
                  {ctl::editMenu(6), ""}}},
       {.text = l.get(10), .items = {{ctl::HelpTopics, l.get(11)}}}});
  QMenu* file = plat::ui::menuBarMenu(menuBar(), 0);
  QMenu* edit = plat::ui::menuBarMenu(menuBar(), 1);
  for (int i : {0, 1}) plat::ui::findMenuItem(file, ctl::fileMenu(i), plat::ui::By::Command)->setVisible(false);
  plat::ui::findMenuItem(file, ctl::fileMenu(0), plat::ui::By::Command)->setEnabled(false);
  edit->actions()[5]->setVisible(false);
  plat::ui::findMenuItem(edit, ctl::editMenu(6), plat::ui::By::Command)->setVisible(false);
  QObject::connect(edit, &QMenu::aboutToShow, this, [this] { updateEditMenu(); });
  QObject::connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* a) {
    const int command = plat::ui::commandOf(a);
    if (command == ctl::fileMenu(2)) close();
    else if (command >= ctl::editMenu(0) && command <= ctl::editMenu(6)) editCommand(command - ctl::editMenu(0));
    else if (command == ctl::HelpTopics)
      plat::ui::winHelp(this, plat::path::join(plat::path::join(program_.folder, "Help"), "Faxdoc.hlp"),
                        plat::ui::help::Finder, 0);
  });
}

void EnvironmentPanel::setTexts() {
  const Labels& l = labels_;
  auto* tabs = GetDlgItem<QTabBar>(ctl::TabStrip1);
  const QSignalBlocker quiet(tabs);  // the first page shows at the end of the load
  for (int n : {45, 75, 171, 189}) tabs->addTab(QString::fromStdString(n == 189 && program_.pinPage != 1 ? "" : l.trimmed(n)));
  // The row as high as the style draws its tabs (a chosen tab stands
  // taller), growing upwards so that it stays clear of the page's box.
  QRect row = tabs->geometry();
  row.setTop(std::max(0, std::min(row.top(), row.bottom() + 1 - tabs->sizeHint().height())));
  tabs->setGeometry(row);
  SetDlgItemText(ctl::frame(0), l.get(48));
  SetDlgItemText(ctl::label(23), l.get(49));
  for (const BoxRule& b : kBoxes)
    if (b.page != 4) SetDlgItemText(ctl::label(b.labelControl), l.get(b.labelText));
  SetDlgItemText(ctl::label(18), l.get(172));
  SetDlgItemText(ctl::label(27), l.get(182));
  for (const PathRow& r : kPathRows) SetDlgItemText(ctl::command(r.button), l.get(178));
  for (int n : {174, 173, 175}) AddString(ctl::Combo6, l.get(n));
  if (program_.pinPage == 1) {
    SetDlgItemText(ctl::frame(3), l.trimmed(190));
    for (int i = 0; i < 3; ++i) SetDlgItemText(ctl::option(i), l.trimmed(191 + i));
    SetDlgItemText(ctl::label(9), l.trimmed(194));
  }
  SetDlgItemText(ctl::command(1), l.get(15));
  SetDlgItemText(ctl::command(2), l.get(4));
  SetDlgItemText(ctl::command(3), l.get(97));
}

void EnvironmentPanel::load() {
  loading_ = true;
  const std::string caption(plat::text::trim(labels_.get(17)));
  setWindowTitle(QString::fromStdString(caption));
  {
    plat::ui::CursorOverride hourglass(Qt::WaitCursor);
    // Centred a little above the middle, then 400 twips down and right;
    // on a screen too small for that step, as far as the window stays whole
    // on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      const QSize size = frameSize();
      const int top = int(area.height() * 0.955) / 2 - size.height() / 2;
      const int left = area.width() / 2 - size.width() / 2;
      // Before it shows, the frame's title bar is not in its size yet.
      const QSize frame = isVisible() ? size : size + QSize(0, plat::ui::kTitleBarRoom);
      const QRect placed(
          QPoint(left + plat::ui::twipsToPixelsX(*this, 400), top + plat::ui::twipsToPixelsY(*this, 400)), frame);
      move(plat::ui::fitOnScreens(placed).topLeft());
    }
    tracking_ = false;
    setTexts();
    for (int n : {21, 22, 13, 4}) box(n)->clear();
    loadOwnData();
    tracking_ = true;
    // The first change after load is recorded, as every later one is.
    undo_.armed = true;
    loadDialSettings();
    enablePage(2, false);
    enablePage(3, false);
    remembered_ = loadPathValues(program_);
    SetCurSel(ctl::Combo6, remembered_.connection);
    box(18)->setText(QString::fromStdString(remembered_.mfp));
    box(15)->setText(QString::fromStdString(remembered_.out));
    box(17)->setText(QString::fromStdString(remembered_.in));
  }
  EnableDlgItem(ctl::command(3), false);
  loading_ = false;
  if (program_.pinPage == 0) GetDlgItem<QTabBar>(ctl::TabStrip1)->removeTab(3);
  applyConnectionLock();
  showPage(1);
  // The user types into the first box of the page shown, not into the tab bar.
  for (int id : pages_[0]) {
    if (auto* e = dynamic_cast<PanelEdit*>(GetDlgItem(id)); e && e->isEnabled()) {
      e->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

void EnvironmentPanel::loadOwnData() {
  OwnData d;
  const OwnLoad r = habitat::loadOwnData(program_, d);
  if (r == OwnLoad::CannotOpen || r == OwnLoad::NullCountry) {
    // The page stays empty; a save writes the row anew.
    plat::ui::messageBox(this,
                         r == OwnLoad::CannotOpen ? "The fax database cannot be opened:\r" + program_.databasePath
                                                  : "The sender's data in the fax database cannot be read.",
                         labels_.get(44), mb::Ok | mb::IconWarning);
  }
  for (size_t i = 0; i < kOwnColumns.size(); ++i) box(kOwnBoxes[i])->setText(QString::fromStdString(d.texts[i]));
  box(11)->setText(QString::fromStdString(d.country));
}

void EnvironmentPanel::loadDialSettings() {
  const DialSettings d = habitat::loadDialSettings(program_);
  box(21)->setText(QString::fromStdString(d.local));
  box(13)->setText(QString::fromStdString(d.longDistance));
  box(22)->setText(QString::fromStdString(d.international));
  if (program_.pinPage == 1) box(4)->setText(QString::fromStdString(d.pin));
  // A stored position the panel does not know selects no option.
  if (d.pinPosition >= 0 && d.pinPosition <= 2) CheckRadioButton(ctl::option(0), ctl::option(2), ctl::option(d.pinPosition));
  const bool noPin = IsDlgButtonChecked(ctl::option(0)) == plat::ui::BST_CHECKED;
  box(4)->setEnabled(!noPin);
}

void EnvironmentPanel::applyConnectionLock() {
  const bool unlocked = !connectionLocked(program_);
  EnableDlgItem(ctl::Combo6, unlocked);
  EnableDlgItem(ctl::label(18), unlocked);
}

void EnvironmentPanel::enablePage(int page, bool enable) {
  switch (page) {
    case 1:
      for (int n : {21, 22, 13}) box(n)->setEnabled(enable);
      break;
    case 2:
      for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}) box(n)->setEnabled(enable);
      break;
    case 3:
      applyConnectionLock();
      for (int n : {15, 17, 18}) box(n)->setEnabled(enable);
      EnableDlgItem(ctl::command(10), enable);
      EnableDlgItem(ctl::command(11), enable);
      break;
    default: break;
  }
}

void EnvironmentPanel::showPage(int index) {
  if (index == currentPage_) return;
  for (int page = 0; page < 4; ++page)
    for (int id : pages_[page]) ShowDlgItem(id, false);
  enablePage(currentPage_, false);
  enablePage(index, true);
  for (int id : pages_[index - 1]) ShowDlgItem(id, true);
  currentPage_ = index;
  auto* tabs = GetDlgItem<QTabBar>(ctl::TabStrip1);
  if (tabs->currentIndex() != index - 1) tabs->setCurrentIndex(index - 1);
}

void EnvironmentPanel::pinOptionClicked() {
  if (loading_) return;
  box(4)->setEnabled(IsDlgButtonChecked(ctl::option(0)) != plat::ui::BST_CHECKED);
  enableApply();
}

void EnvironmentPanel::enableApply() { EnableDlgItem(ctl::command(3), true); }

bool EnvironmentPanel::save() {
  // The captions of the settings that did not reach their stores, each once
  // (the PIN and its position share one).
  std::vector<std::string> failed;
  auto notSaved = [&](int label) {
    const std::string caption = labels_.get(label);
    if (std::find(failed.begin(), failed.end(), caption) == failed.end()) failed.push_back(caption);
  };
  {
    plat::ui::CursorOverride hourglass(Qt::WaitCursor);
    OwnData d;
    for (size_t i = 0; i < kOwnColumns.size(); ++i) d.texts[i] = box(kOwnBoxes[i])->text().toStdString();
    d.country = box(11)->text().toStdString();
    if (!saveOwnData(program_, d)) notSaved(75);
    PathValues now;
    now.connection = GetCurSel(ctl::Combo6);
    now.mfp = box(18)->text().toStdString();
    now.out = box(15)->text().toStdString();
    now.in = box(17)->text().toStdString();
    const PathSave paths = savePathValues(program_, remembered_, now);
    if (!paths.changedLabels.empty()) {
      std::string text = labels_.get(130) + "\r\n\r\n";
      for (size_t i = 0; i < paths.changedLabels.size(); ++i)
        text += (i ? "\r\n" : "") + labels_.get(paths.changedLabels[i]);
      plat::ui::messageBox(this, text, labels_.get(39), mb::Ok | mb::IconInformation);
    }
    for (int label : paths.failedLabels) notSaved(label);
    DialSettings dial;
    dial.local = box(21)->text().toStdString();
    dial.longDistance = box(13)->text().toStdString();
    dial.international = box(22)->text().toStdString();
    dial.pin = box(4)->text().toStdString();
    std::optional<int> position;
    for (int i = 0; i < 3 && !position; ++i)
      if (IsDlgButtonChecked(ctl::option(i)) == plat::ui::BST_CHECKED) position = i;
    for (int label : writeDialSettings(program_, dial, position)) notSaved(label);
  }
  if (failed.empty()) return true;
  // A setting that did not reach its store is said, so that nobody takes it for saved.
  std::string text = "These settings could not be saved:";
  for (const std::string& f : failed) text += "\r\n" + f;
  plat::ui::messageBox(this, text, labels_.get(39), mb::Ok | mb::IconWarning);
  return false;
}

void EnvironmentPanel::browse(int boxNumber, int mode) {
  const int filterLabel[] = {186, 187, 188};
  const std::string text = browseDataFolder(this, program_, box(boxNumber)->text().toStdString(), mode,
                                            labels_.get(180), labels_.get(filterLabel[mode]), windowTitle().toStdString());
  box(boxNumber)->setText(QString::fromStdString(text));
}

void EnvironmentPanel::closeEvent(QCloseEvent* e) {
  // Cancel, Exit and the close box end the panel without saving.
  plat::ui::winHelp(this, "", plat::ui::help::Quit, 0);
  e->accept();
}

}  // namespace habitat
