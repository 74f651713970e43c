// The send options window: its pages, the cover-sheet folders and sheets,
// the choice kept in line with the other views, and OK, Apply, Cancel.
#include "control_names.h"
#include "page_keys.h"

#include <faxtools/form_helpers.h>
#include <dispatcher/cover_prep.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/sheet_dialogs.h>
#include <dispatcher/program_start.h>
#include <dispatcher/send_options.h>
#include <faxtools/sheet_register.h>
#include <dispatcher/startup.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/frame.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dispatcher {

namespace pu = plat::ui;
namespace db = plat::db;
using options::kCheck1;
using options::kCommand1;
using options::kCommand2;
using options::kCommand3;
using options::kLabel1;
using options::kListView1;
using options::kOption1;
using options::kOption2;
using options::kOption3;
using options::kOption4;
using options::kOption5;
using options::kTabStrip1;
using options::kTreeView1;

// buildWindow has to run first, since the steps after it dereference the controls it creates.
// filling_ stays true past the end of the constructor: showOptions clears it when the window is
// first activated, and until then changed() leaves Apply disabled. The options themselves are not
// read here, only captions, folders, sheets and device flags.
OptionPanel::OptionPanel(Startup& startup, SendPanel& sendPanel)
    : Dialog(&sendPanel), startup_(startup), sendPanel_(sendPanel) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  filling_ = true;
  buildWindow();
  loadCaptions();
  fillFolderTree();
  setListview(0);
  applyDeviceCapabilities();
  command2_[2]->setEnabled(false);
  tabChosen(0);
  setFolderButtons(false);
  // As large as its controls need in the font in use, and no larger.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void OptionPanel::buildWindow() {
  auto* all = new QVBoxLayout(this);
  tabs_ = numbered(new QTabBar(this), kTabStrip1);
  pages_ = new QStackedWidget(this);
  all->addWidget(tabs_);
  all->addWidget(pages_);

  // The cover-sheet page.
  auto* cover = new QWidget;
  auto* coverLayout = new QVBoxLayout(cover);
  auto* modes = new QWidget;  // Option1 apart from Option5, so that both can be set
  auto* modeRow = new QHBoxLayout(modes);
  for (int i = 0; i < 2; ++i) {
    option1_[i] = numbered(new QRadioButton, kOption1 + i);
    modeRow->addWidget(option1_[i]);
    QObject::connect(option1_[i], &QRadioButton::clicked, this, [this] { modeClicked(); });
  }
  option5_ = numbered(new QRadioButton, kOption5);
  // Radio buttons with the same parent exclude each other by default, and the checked one of such
  // a group ignores setChecked(false). Out of the group, option5_ can be checked beside one of
  // option1_ and be cleared again from code.
  option5_->setAutoExclusive(false);
  option5_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a state, not a choice
  option5_->setFocusPolicy(Qt::NoFocus);
  modeRow->addWidget(option5_);
  coverLayout->addWidget(modes);
  auto* browse = new QHBoxLayout;
  tree_ = numbered(new QTreeWidget, kTreeView1);
  tree_->setHeaderHidden(true);
  list_ = numbered(new QTreeWidget, kListView1);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  browse->addWidget(tree_);
  browse->addWidget(list_);
  coverLayout->addLayout(browse);
  auto* chosenRow = new QHBoxLayout;
  label1_ = numbered(new QLabel, kLabel1);
  // QLabel does not paint its Window colour by itself; without this the colour change in
  // setLabel1Usable would not show.
  label1_->setAutoFillBackground(true);
  label1_->setFrameShape(QFrame::Panel);
  label1_->setFrameShadow(QFrame::Sunken);
  command1_ = numbered(new QPushButton, kCommand1);
  chosenRow->addWidget(label1_, 1);
  chosenRow->addWidget(command1_);
  coverLayout->addLayout(chosenRow);
  auto* folderRow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    command3_[i] = numbered(new QPushButton, kCommand3 + i);
    folderRow->addWidget(command3_[i]);
    QObject::connect(command3_[i], &QPushButton::clicked, this, [this, i] { folderButton(i); });
  }
  coverLayout->addLayout(folderRow);
  pages_->addWidget(cover);

  // Paper size; resolution and quality; the switches.
  auto* paper = new QWidget;
  auto* paperLayout = new QVBoxLayout(paper);
  for (int i = 0; i < 3; ++i) paperLayout->addWidget(option2_[i] = numbered(new QRadioButton, kOption2 + i));
  paperLayout->addStretch();  // the choices together at the top, not spread over the page
  pages_->addWidget(paper);
  auto* quality = new QWidget;
  auto* qualityLayout = new QHBoxLayout(quality);
  // Each frame is the parent of its own buttons, so the resolution and the quality are chosen
  // independently; under one parent, picking one would clear the other.
  auto* resolutionFrame = numbered(new QGroupBox, kOption3 - 1);
  auto* resolutionLayout = new QVBoxLayout(resolutionFrame);
  for (int i = 0; i < 4; ++i) resolutionLayout->addWidget(option3_[i] = numbered(new QRadioButton, kOption3 + i));
  option3_[3]->hide();
  resolutionLayout->addStretch();
  auto* qualityFrame = numbered(new QGroupBox, kOption4 - 1);
  auto* qualityFrameLayout = new QVBoxLayout(qualityFrame);
  for (int i = 0; i < 2; ++i) qualityFrameLayout->addWidget(option4_[i] = numbered(new QRadioButton, kOption4 + i));
  qualityFrameLayout->addStretch();
  qualityLayout->addWidget(resolutionFrame);
  qualityLayout->addWidget(qualityFrame);
  pages_->addWidget(quality);
  auto* switches = new QWidget;
  auto* switchLayout = new QVBoxLayout(switches);
  for (int i = 0; i < 2; ++i) switchLayout->addWidget(check1_[i] = numbered(new QCheckBox, kCheck1 + i));
  switchLayout->addStretch();
  pages_->addWidget(switches);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int i = 0; i < 3; ++i) buttons->addWidget(command2_[i] = numbered(new QPushButton, kCommand2 + i));
  all->addLayout(buttons);

  // The clicked signal comes from the user's click and not from setChecked, so showOptions can set
  // these buttons without passing through changed().
  for (QRadioButton* b : option2_) QObject::connect(b, &QRadioButton::clicked, this, [this] { changed(); });
  for (QRadioButton* b : option3_) QObject::connect(b, &QRadioButton::clicked, this, [this] { changed(); });
  for (QRadioButton* b : option4_) QObject::connect(b, &QRadioButton::clicked, this, [this] { changed(); });
  for (QCheckBox* b : check1_) QObject::connect(b, &QCheckBox::clicked, this, [this] { changed(); });
  // This connection is already live when loadCaptions adds the first tab. That addTab moves the
  // strip from no tab to tab 0 and calls tabChosen, so pages_ must hold its pages by then.
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { tabChosen(index); });
  pagesByCtrlTab(this, tabs_);
  QObject::connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
  QObject::connect(list_, &QTreeWidget::itemClicked, this, [this] { selectSheet(); });
  QObject::connect(command1_, &QPushButton::clicked, this, [this] {
    startProgram({startup_.settings.coverletExe, label1_->text().toStdString()}, startup_.messages);
  });
  QObject::connect(command2_[0], &QPushButton::clicked, this, [this] { okOrApply(true); });
  QObject::connect(command2_[1], &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(command2_[2], &QPushButton::clicked, this, [this] { okOrApply(false); });
}

void OptionPanel::loadCaptions() {
  const Labels& l = startup_.labels;
  setWindowTitle(qtext(l.get("CrossCaption0")));
  // The tab index is used directly as the page index, so these keys must stay in the order in
  // which buildWindow added the pages. CrossCaption3 is left out because it titles the resolution
  // frame inside the third page; CrossCaption4 serves both that page's tab and its quality frame.
  for (const char* key : {"CrossCaption1", "CrossCaption2", "CrossCaption4", "CrossCaption5"}) tabs_->addTab(qtext(l.get(key)));
  for (int i = 0; i < 2; ++i) option1_[i]->setText(qtext(l.get("CrossSelect" + std::to_string(i))));
  // The state button that stands for no cover sheet says so.
  option5_->setText(qtext(l.get("CrossSelect2")));
  label1_->clear();
  command1_->setText("...");
  command1_->setToolTip(qtext(l.get("Command0")));
  for (int i = 0; i < 4; ++i) command3_[i]->setText(qtext(l.get("Command" + std::to_string(8 + i))));
  for (int i = 0; i < 3; ++i) option2_[i]->setText(qtext(l.get("Size" + std::to_string(i))));
  // The keys run 0, 1, 3, 3: button 2 takes its text from Kaizoudo3, and so does button 3, which
  // buildWindow hides.
  for (int i = 0; i < 4; ++i) option3_[i]->setText(qtext(l.get("Kaizoudo" + std::to_string(i == 2 ? 3 : i))));
  // The two frames have no fields of their own. They are found by object name, the control number
  // given in buildWindow, and the result is used unchecked, so the numbers in both places must
  // agree.
  findChild<QGroupBox*>(QString::number(kOption3 - 1))->setTitle(qtext(l.get("CrossCaption3")));
  findChild<QGroupBox*>(QString::number(kOption4 - 1))->setTitle(qtext(l.get("CrossCaption4")));
  for (int i = 0; i < 2; ++i) option4_[i]->setText(qtext(l.get("Quality" + std::to_string(i))));
  for (int i = 0; i < 2; ++i) check1_[i]->setText(qtext(l.get("Check" + std::to_string(i))));
  for (int i = 0; i < 3; ++i) command2_[i]->setText(qtext(l.get("Command" + std::to_string(2 + i))));
}

// shownTab_ is kept so that showOptions can return to the same page when it refills the window.
void OptionPanel::tabChosen(int index) {
  shownTab_ = index;
  pages_->setCurrentIndex(index);
  for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setEnabled(i == index);
}

// Rebuilds the tree in a fixed order that the index-based methods rely on: node 0 is the root,
// node 1 stands for no cover sheet, and the folders follow from node 2 in the order read. The tree
// is emptied before the database is opened, so after any failure it stays empty and nodeAt returns
// null for each index. Item pointers taken earlier are invalid after this call.
void OptionPanel::fillFolderTree() {
  const DispatcherSettings& s = startup_.settings;
  tree_->clear();
  db::Database d;
  std::string rootName;
  std::vector<SheetFolder> folders;
  db::Value root;
  if (db::Database::open(s.database, d) != db::Result::Ok ||
      d.scalar("SELECT foldaname FROM datFolda WHERE foldaid = 0 AND countrycode = ?", {s.countryCode}, root) !=
          db::Result::Ok ||
      !readSheetFolders(d, s.countryCode, folders)) {
    startup_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
    return;
  }
  auto* top = new QTreeWidgetItem(tree_, {root.isNull() ? QString() : qtext(root.asText())});
  top->setData(0, kImageKeyRole, QStringLiteral("open"));
  auto add = [&](const std::string& text) {
    auto* item = new QTreeWidgetItem(top, {qtext(text)});
    item->setData(0, kImageKeyRole, QStringLiteral("closed"));
  };
  add(startup_.labels.get("CrossSelect2"));
  for (const SheetFolder& f : folders) add(f.name);
  top->setExpanded(true);
}

// Folder 0 means the root and lists the sheets of all folders; any other id lists that folder
// alone. The old rows go first, and with them the selection, so a caller that wants a sheet marked
// must call selectListItem afterwards. If reading breaks off midway, the rows already added stay
// beside the warning.
void OptionPanel::setListview(int32_t folderId) {
  list_->clear();
  db::Database d;
  const std::string select = folderId == 0 ? "SELECT psfname FROM datCoverlet ORDER BY coverletno"
                                           : "SELECT psfname FROM datCoverlet WHERE foldaid = ? ORDER BY coverletno";
  const db::Params params = folderId == 0 ? db::Params{} : db::Params{folderId};
  const bool read = db::Database::open(startup_.settings.database, d) == db::Result::Ok &&
                    d.forEach(select, params, [&](const std::vector<db::Value>& row) {
                      // A null name counts as empty, and names that are blank after trimming get
                      // no row. Since the row holds the trimmed name, selectListItem finds a sheet
                      // only by its trimmed form.
                      const std::string stored = row[0].isNull() ? "" : row[0].asText();
                      const std::string name(plat::text::trim(stored));
                      if (!name.empty()) new QTreeWidgetItem(list_, {qtext(name)});
                      return true;
                    }) == db::Result::Ok;
  if (!read) startup_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
  setFolderButtons(folderId != 0);
}

void OptionPanel::applyDeviceCapabilities() {
  // Flags: resolutions 0 to 3, then paper sizes 0 to 2.
  const DeviceCapabilityFlags& flags = startup_.capabilities;
  for (int i = 0; i < 4; ++i) option3_[i]->setEnabled(flags[static_cast<size_t>(i)] != 0);
  // The size flags follow the four resolution flags, so size button 1 reads flag 5.
  for (int i = 0; i < 3; ++i) option2_[i]->setEnabled(flags[static_cast<size_t>(4 + i)] != 0);
}

// Refills the controls from the send panel's options. event() calls it on activation, so choices
// made here but not yet applied give way to the options in force.
void OptionPanel::showOptions() {
  const SendOptions& o = sendPanel_.options();
  auto pick = [](QRadioButton* const* buttons, int index) {
    (buttons[index]->isEnabled() ? buttons[index] : buttons[0])->setChecked(true);
  };
  pick(option2_, o.size);
  pick(option3_, o.kaizoudo);
  option4_[o.quality]->setChecked(true);
  // crossAddition is either kCoverNone or an index into option1_, while crossAdditionSec keeps the
  // last real mode. With crossAddition at kCoverNone and crossAdditionSec at 1, option5_ and
  // option1_[1] are both checked and both mode buttons are greyed, which shows the mode that would
  // come back. Any other value would index outside the two buttons.
  const bool none = o.crossAddition == kCoverNone;
  option5_->setChecked(none);
  option1_[none ? o.crossAdditionSec : o.crossAddition]->setChecked(true);
  for (QRadioButton* b : option1_) b->setEnabled(!none);
  setLabel1Usable(!none);
  const std::string& chosen = sendPanel_.chosenCoverSheet();
  // With no sheet chosen, the label and the list selection stay as they are.
  if (!chosen.empty()) {
    label1_->setText(qtext(chosen));
    selectListItem(chosen, false);
  }
  check1_[0]->setChecked(o.coverMsg != 0);
  check1_[1]->setChecked(o.getDevPhone != 0);
  tabChosen(shownTab_);
  // From here on a change by the user may enable Apply.
  filling_ = false;
}

// Brings this window in line with a cover-sheet choice held by the send panel. Without a rendered
// sheet it sets the controls much as showOptions does, marks each row of that name and disables
// Apply. With one, it also moves the tree to the matching node and leaves Apply alone. Size,
// resolution, quality and the switches are not touched in either case.
void OptionPanel::showCoverSheetOption() {
  const SendOptions& o = sendPanel_.options();
  const std::string& chosen = sendPanel_.chosenCoverSheet();
  const bool none = o.crossAddition == kCoverNone;
  if (!sendPanel_.coverSheet().rendered) {
    option5_->setChecked(none);
    option1_[none ? o.crossAdditionSec : o.crossAddition]->setChecked(true);
    for (QRadioButton* b : option1_) b->setEnabled(!none);
    setLabel1Usable(!none);
    label1_->setText(qtext(chosen));
    selectListItem(chosen, true);
    command2_[2]->setEnabled(false);
    return;
  }
  filling_ = true;
  if (none) {
    label1_->setText(qtext(startup_.labels.get("CrossSelect2")));
    const bool editor = command1_->isEnabled();  // only the label greys here
    setLabel1Usable(false);
    // setLabel1Usable has just disabled this button along with the label, so its earlier state is
    // put back.
    command1_->setEnabled(editor);
    option5_->setChecked(true);
    for (QRadioButton* b : option1_) b->setEnabled(false);
    // With no cover sheet the chosen text is looked up among the tree's nodes instead of in the
    // list. If no node carries it, the current node stays.
    for (int i = 0; QTreeWidgetItem* node = nodeAt(i); ++i)
      if (node->text(0).toStdString() == chosen) {
        tree_->setCurrentItem(node);
        markOpenFolderNode(tree_, i);
        break;
      }
  } else {
    option5_->setChecked(false);
    option1_[o.crossAdditionSec]->setChecked(true);
    for (QRadioButton* b : option1_) b->setEnabled(true);
    setLabel1Usable(true);
    label1_->setText(qtext(chosen));
    if (QTreeWidgetItem* root = nodeAt(0)) {
      tree_->setCurrentItem(root);
      markOpenFolderNode(tree_, 0);
    }
    // The list is filled with the sheets of all folders, so the chosen one can be found whichever
    // folder it is filed in. This must come before selectListItem, because it clears the rows and
    // their selection.
    setListview(0);
    selectListItem(chosen, false);
  }
  filling_ = false;
}

// Names are compared exactly, and a name that is not in the list leaves nothing selected. Several
// rows can bear the same name: everyEqual marks them all and leaves the current item alone,
// otherwise the first match also becomes the current item and the search ends.
void OptionPanel::selectListItem(const std::string& name, bool everyEqual) {
  list_->clearSelection();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->text(0).toStdString() != name) continue;
    item->setSelected(true);
    if (!everyEqual) {
      list_->setCurrentItem(item);
      return;
    }
  }
}

void OptionPanel::setLabel1Usable(bool usable) {
  QPalette p = label1_->palette();
  // The label is greyed through its background colour and is not itself disabled. The colour is
  // taken from the application's palette, not from the label's, so repeated calls do not build on
  // one another.
  p.setColor(QPalette::Window, QApplication::palette().color(usable ? QPalette::Base : QPalette::Button));
  label1_->setPalette(p);
  command1_->setEnabled(usable);
}

// Buttons 1 and 2 act on the folder in folderId_, so they are enabled only while a real folder is
// shown. Buttons 0 and 3 need no folder and are left alone.
void OptionPanel::setFolderButtons(bool enabled) {
  command3_[1]->setEnabled(enabled);
  command3_[2]->setEnabled(enabled);
}

void OptionPanel::changed() {
  if (!filling_) command2_[2]->setEnabled(true);
}

void OptionPanel::modeClicked() {
  if (filling_) return;
  changed();
  setLabel1Usable(true);
}

// Leaves the mode buttons enabled; nodeClicked greys them after this call. The label receives the
// caption of node 1, and applyOptions later reads that text back.
void OptionPanel::setNoCoverSheet() {
  option5_->setChecked(true);
  setLabel1Usable(false);
  label1_->setText(qtext(startup_.labels.get("CrossSelect2")));
  list_->clear();
  markOpenFolderNode(tree_, 1);
  changed();
}

void OptionPanel::nodeClicked(QTreeWidgetItem* node) {
  if (!node) return;
  const int index = nodeIndex(node);
  markOpenFolderNode(tree_, index);
  if (index == 1) {  // the no-cover-sheet node
    setNoCoverSheet();
    for (QRadioButton* b : option1_) b->setEnabled(false);
    setFolderButtons(false);
    return;
  }
  const std::string text = node->text(0).toStdString();
  // Both fields are set before the lookup. If the database cannot be read or the name is no longer
  // there, folderId_ stays 0, so setListview lists all sheets and disables the folder buttons.
  folderId_ = 0;
  folderName_ = text;
  // The items carry only a name, so the id is looked up again in the database. Of two folders with
  // the same name, the first one read is taken.
  if (index != 0) {
    db::Database d;
    std::vector<SheetFolder> folders;
    if (db::Database::open(startup_.settings.database, d) == db::Result::Ok &&
        readSheetFolders(d, startup_.settings.countryCode, folders))
      for (const SheetFolder& f : folders)
        if (f.name == text) {
          folderId_ = f.id;
          break;
        }
  }
  setListview(folderId_);
}

void OptionPanel::selectSheet() {
  QTreeWidgetItem* item = list_->currentItem();
  // An item can remain current after its selection has been cleared, so both are checked before
  // the row counts as chosen.
  if (list_->topLevelItemCount() == 0 || !item || !item->isSelected()) return;
  const std::string name = item->text(0).toStdString();
  // The file is looked for before anything changes, so a missing sheet leaves the label, the mode
  // buttons and Apply as they were. The folder is joined for this test alone; the label keeps the
  // bare name.
  if (!fileExists(plat::path::join(startup_.settings.commonFolder, name))) {
    startup_.messages.show({"Message16"}, "MessageCaption5", pu::mb::IconWarning);
    return;
  }
  label1_->setText(qtext(name));
  // Choosing a sheet ends the no-cover-sheet state, so the mode buttons become usable again with
  // the mode they still show.
  option5_->setChecked(false);
  for (QRadioButton* b : option1_) b->setEnabled(true);
  setLabel1Usable(true);
  changed();
}

// When no button is checked the result is 0, the first choice.
int OptionPanel::checkedIndex(QRadioButton* const* buttons, int count) const {
  for (int i = 0; i < count; ++i)
    if (buttons[i]->isChecked()) return i;
  return 0;
}

// Writes straight into the send panel's own options and not into a copy. Of the values read here
// only Size goes through writeSendOption; the others are set in o.
void OptionPanel::applyOptions() {
  SendOptions& o = sendPanel_.options();
  o.size = static_cast<int16_t>(checkedIndex(option2_, 3));
  writeSendOption(startup_.settings.sendOptions, "Size", std::to_string(o.size));
  o.kaizoudo = static_cast<int16_t>(checkedIndex(option3_, 4));
  o.quality = static_cast<int16_t>(checkedIndex(option4_, 2));
  if (option5_->isChecked()) {
    // crossAdditionSec is deliberately not written here, so the last real mode outlives a spell
    // without a cover sheet.
    o.crossAddition = kCoverNone;
  } else {
    for (int16_t i = 0; i < 2; ++i)
      if (option1_[i]->isEnabled() && option1_[i]->isChecked()) o.crossAddition = o.crossAdditionSec = i;
  }
  // After the no-cover-sheet node was picked, the label holds the CrossSelect2 caption. That
  // caption, not an empty name, then becomes crossFile and coverSheetName.
  const std::string chosen = label1_->text().toStdString();
  o.crossFile = std::string(plat::text::trim(chosen));
  startup_.settings.coverSheetName = o.crossFile;
  o.coverMsg = check1_[0]->isChecked() ? 1 : 0;
  o.getDevPhone = check1_[1]->isChecked() ? 1 : 0;
  // The last two calls come once each field above has its new value.
  setOptionTexts(o, startup_.labels);
  sendPanel_.takeAppliedOptions();
}

void OptionPanel::okOrApply(bool close) {
  applyOptions();
  if (close) {
    // The parameter hides the member function of the same name, so this-> is needed to close the
    // window.
    this->close();
    return;
  }
  command2_[2]->setEnabled(false);
}

void OptionPanel::OnOK() {}  // Enter does not close the panel; its buttons do

void OptionPanel::OnCancel() {
  EndDialog(pu::IDCANCEL);
  sendPanel_.raise();
  sendPanel_.activateWindow();
}

bool OptionPanel::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // folderButton sets this flag before it opens a dialog. The activation that follows the
    // dialog's closing uses it up, and the choices not yet applied survive instead of being
    // refilled.
    if (skipActivation_) skipActivation_ = false;
    else {
      filling_ = true;
      showOptions();
    }
  }
  // The window is as large as its page and texts need: when they widen it
  // past the screen's edge, it moves back whole onto the screen.
  if (e->type() == QEvent::Resize && isVisible()) {
    // pos() is the corner of the outer frame, but size() leaves the decorations out, so room for
    // the title bar is added to the height. The window is only moved, never resized, and only if
    // its corner has to change.
    const QRect frame(pos(), size() + QSize(0, plat::ui::kTitleBarRoom));
    if (const QRect fitted = plat::ui::fitOnScreens(frame); fitted.topLeft() != frame.topLeft()) move(fitted.topLeft());
  }
  return Dialog::event(e);
}

// Gives -1 for a node that is not in the tree; folderButton uses the same value for no current
// node.
int OptionPanel::nodeIndex(const QTreeWidgetItem* node) const {
  for (int i = 0; QTreeWidgetItem* n = nodeAt(i); ++i)
    if (n == node) return i;
  return -1;
}

QTreeWidgetItem* OptionPanel::nodeAt(int index) const {
  // The tree has two levels: the root, then its children.
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  // An index past the last child also gives null, because child() does so out of range. That ends
  // the loops that count up until nodeAt fails: with two folders, indexes 0 to 3 are nodes and 4
  // is null.
  if (!root || index < 0) return nullptr;
  return index == 0 ? root : root->child(index - 1);
}

void OptionPanel::folderButton(int index) {
  // The state of the tree is kept as indexes, not as item pointers, because rebuildTree replaces
  // all the items.
  expandedNodes_.clear();
  for (int i = 0; QTreeWidgetItem* n = nodeAt(i); ++i)
    if (n->isExpanded()) expandedNodes_.push_back(i);
  selectedNode_ = tree_->currentItem() ? nodeIndex(tree_->currentItem()) : -1;
  const DispatcherSettings& s = startup_.settings;
  db::Database d;
  if (db::Database::open(s.database, d) != db::Result::Ok) {
    startup_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
    return;
  }
  // Set only once the database is open, so the early return above does not leave the flag waiting
  // for an unrelated activation.
  skipActivation_ = true;
  CatalogueContext context{startup_.messages, d, s.countryCode, s.codePage()};
  context.sheetDrawable = [&](const std::string& path) {
    return sheetDrawable(startup_.sheetKit, path, s.renderedCoverSheet + ".check.tif");
  };
  switch (index) {
    // Button 0 passes -1 and an empty name where button 2 passes the folder last taken up by
    // nodeClicked.
    case 0: SheetFolderDialog(context, -1, "", this).DoModal(); break;
    case 2: SheetFolderDialog(context, folderId_, folderName_, this).DoModal(); break;
    case 1: deleteFolderOn(d); break;
    case 3:
      SheetRegisterDialog(context, s.commonFolder, this).DoModal();
      // This button deals with sheets and not folders, so only the list is read again and the tree
      // keeps its state.
      setListview(folderId_);
      return;
  }
  // rebuildTree opens the database for itself through fillFolderTree, so this connection is
  // finished with first.
  d.close();
  rebuildTree();
}

void OptionPanel::rebuildTree() {
  fillFolderTree();
  for (int i : expandedNodes_)
    if (QTreeWidgetItem* n = nodeAt(i)) n->setExpanded(true);
  QTreeWidgetItem* selected = nodeAt(selectedNode_);
  if (selected) {
    tree_->setCurrentItem(selected);
    markOpenFolderNode(tree_, selectedNode_);
    return;
  }
  // Reached when the remembered index has no node. If the last of nodes 0 to 4 was current and is
  // deleted, nodeAt(4) is null, so the root becomes current and all sheets are listed. With -1, no
  // node was current before and the list stays as it is.
  if (QTreeWidgetItem* root = nodeAt(0)) {
    tree_->setCurrentItem(root);
    markOpenFolderNode(tree_, 0);
  }
  setFolderButtons(false);
  if (selectedNode_ >= 0) {  // the node is gone: every sheet
    folderId_ = 0;
    setListview(0);
  }
}

// Deletes the folder in folderId_ over a connection of its own. Unlike the folderButton path, it
// does not rebuild the tree afterwards.
void OptionPanel::deleteCoverSheetFolder() {
  db::Database d;
  if (db::Database::open(startup_.settings.database, d) != db::Result::Ok) {
    startup_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
    return;
  }
  deleteFolderOn(d);
}

// Deletes the folder in folderId_ only when no sheet is filed in it, and counts the sheets before
// asking the user. The caller learns nothing of the outcome, so folderButton rebuilds the tree
// whether the folder was deleted, kept or could not be read.
void OptionPanel::deleteFolderOn(db::Database& d) {
  const DispatcherSettings& s = startup_.settings;
  db::Value filed;
  if (d.scalar("SELECT COUNT(*) FROM datCoverlet WHERE foldaid = ?", {folderId_}, filed) != db::Result::Ok) {
    startup_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
    return;
  }
  if (filed.asInteger() != 0) {
    startup_.messages.show({"Message68"}, "CoverSheet12", pu::mb::Ok);
    return;
  }
  if (startup_.messages.show({"Message70"}, "CoverSheet12", pu::mb::IconInformation | pu::mb::OkCancel) == pu::id::Cancel)
    return;
  // The country code is part of the condition, so a folder with the same id under another code is
  // kept.
  if (d.execute("DELETE FROM datFolda WHERE foldaid = ? AND countrycode = ?", {folderId_, s.countryCode}) != db::Result::Ok)
    startup_.messages.show({"Message11"}, "MessageCaption13", pu::mb::IconWarning);
}

}  // namespace dispatcher
