// The sheet file dialogs: open, save and delete over the group tree.
#include <coverlet/designer/group_dialogs.h>
#include <coverlet/designer/sheet_dialogs.h>
#include <coverlet/designer/sheet_groups.h>

#include "twips_layout.h"

#include <faxtools/ansi_text.h>
#include <faxtools/form_helpers.h>

#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>

namespace coverlet::designer {

namespace pu = plat::ui;

namespace {

// Runs one dialog in three roles, open, save and delete, over a tree of groups and a list of the
// sheets in the chosen group. Choosing a node leads to nodeClicked, which reads the list again
// from the database. nodes_ and groupIds_ are filled in step, while groupNodeIndex_ counts from 1,
// where 1 is the root that lists every sheet and 0 means no node. Opening and saving hand their
// result back through chosen_, record_ and accepted_ once the dialog has closed; deleting happens
// while it stays open.
constexpr size_t kBaseNameBytes = 46, kKindBytes = 40;
constexpr int kListTwips = 2700;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Calls `fn` (after delivery) for every event of a type.
class EventHook : public QObject {
 public:
  EventHook(QObject* parent, QEvent::Type type, std::function<void()> fn)
      : QObject(parent), type_(type), fn_(std::move(fn)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The queued call runs once the event has been handled, so the function sees the entry the
    // double click made current and may end the dialog without doing so inside the list's own
    // event handling. With this object as context, a call still waiting is dropped if the hook is
    // destroyed.
    if (e->type() == type_) QMetaObject::invokeMethod(this, [this] { fn_(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> fn_;
};

// The arrow keys released in the list take its current entry, as a click does.
class ArrowKeys : public QObject {
 public:
  ArrowKeys(QObject* parent, std::function<void()> released) : QObject(parent), released_(std::move(released)) {}

 protected:
  // Gaining the focus counts as well, so tabbing into the list takes its current entry without a
  // key. The callback runs at once; for an arrow key this is late enough, because the list moves
  // on the press and this waits for the release. Returning false lets the event go on to the
  // widget.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right || k == Qt::Key_Down) released_();
    } else if (e->type() == QEvent::FocusIn) {
      released_();
    }
    return false;
  }

 private:
  std::function<void()> released_;
};

// The name, kind and hint items exist only in the save role, so code that touches them has to
// check the role first. That role also moves the buttons down: their lower edge is 4620 + 375 =
// 4995 of 5100 twips, against 3000 + 375 = 3375 in the other two.
pu::DialogTemplate dialogTemplate(SheetFileDialog::Role role) {
  using pu::Ctl;
  const bool save = role == SheetFileDialog::Role::Save;
  const int buttonsTop = save ? 4620 : 3000;
  pu::DialogTemplate t{{"", clientDluX(5745), clientDluY(save ? 5100 : role == SheetFileDialog::Role::Open ? 3495 : 3480), 0},
                       {{Ctl::TreeView, SheetFileDialog::IdTree, "", twipsRect(180, 120, 2700, 2775),
                         pu::ws::TabStop | pu::ws::Border},
                        {Ctl::ListView, SheetFileDialog::IdList, "", twipsRect(2900, 120, kListTwips, 2775),
                         pu::lvs::SingleSel | pu::lvs::ShowSelAlways | pu::ws::TabStop | pu::ws::Border}}};
  if (save) {
    t.items.push_back({Ctl::LText, SheetFileDialog::IdNameLabel, "", twipsRect(180, 3120, 5355, 255)});
    t.items.push_back({Ctl::EditText, SheetFileDialog::IdName, "", twipsRect(180, 3420, 4695, 324), pu::ws::TabStop});
    t.items.push_back({Ctl::LText, SheetFileDialog::IdExtension, "", twipsRect(4980, 3480, 555, 255)});
    t.items.push_back({Ctl::LText, SheetFileDialog::IdKindLabel, "", twipsRect(180, 3900, 5355, 255)});
    t.items.push_back({Ctl::EditText, SheetFileDialog::IdKind, "", twipsRect(180, 4200, 5355, 324), pu::ws::TabStop});
    // Left of the buttons: what OK waits for while no group is chosen.
    t.items.push_back({Ctl::LText, SheetFileDialog::IdGroupHint, "", twipsRect(180, 4620, 2220, 375)});
  }
  t.items.push_back({Ctl::PushButton, pu::IDOK, "", twipsRect(2460, buttonsTop, 1455, 375), pu::ws::TabStop});
  t.items.push_back({Ctl::PushButton, pu::IDCANCEL, "", twipsRect(4080, buttonsTop, 1455, 375), pu::ws::TabStop});
  return t;
}

}  // namespace

// An empty name passes, so the caller has to turn it away itself.
bool nameCharsAllowed(std::string_view name) { return name.find_first_of("\";*,?|\\/:><") == std::string_view::npos; }

// Cuts the typed text at the first place the extension occurs, limits the base and adds the
// extension again, so it is never doubled: with ".ext", both "Fax" and "Fax.ext" give "Fax.ext",
// and so does "Fax.ext.old". An empty extension has to skip the search, since it would match at
// position 0 and leave no base. The limit of 46 applies to the base alone and is counted in bytes
// of the code page.
std::string sheetNameOf(std::string_view typed, std::string_view extension, unsigned codePage) {
  std::string_view base = typed;
  if (!extension.empty())
    if (const size_t at = typed.find(extension); at != std::string_view::npos) base = typed.substr(0, at);
  return dispatcher::leftAnsiBytes(base, kBaseNameBytes, codePage) + std::string(extension);
}

SheetFileDialog::SheetFileDialog(Role role, const Program& program, QWidget* parent)
    : Dialog(dialogTemplate(role), parent),
      role_(role),
      program_(program),
      codePage_(dispatcher::codePageOfCountry(program.countryCode)) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  if (role_ == Role::Save) {
    LimitText(IdName, 50);
    LimitText(IdKind, 40);
    onCommand(IdName, pu::en::Change, [this] { nameChanged(); });
  }
}

QTreeWidget* SheetFileDialog::tree() const { return GetDlgItem<QTreeWidget>(IdTree); }
// The list is a tree widget too, with one column and no children, which is why its rows are
// top-level indexes.
QTreeWidget* SheetFileDialog::list() const { return GetDlgItem<QTreeWidget>(IdList); }

std::optional<std::string> SheetFileDialog::chooseToOpen() {
  // IDOK alone is not enough: a double click on an empty list also ends with it, but leaves
  // accepted_ unset.
  if (DoModal() != pu::IDOK || !accepted_) return std::nullopt;
  return chosen_;
}

std::optional<SheetFileDialog::SaveChoice> SheetFileDialog::chooseToSave(const std::string& current,
                                                                         const SheetRecord& record) {
  // Both have to be in place before DoModal, because OnInitDialog reads them to find the sheet's
  // group and fill the kind box. By the time the choice is returned, record_ holds the kind and
  // group taken from the dialog.
  current_ = current;
  record_ = record;
  // The name box proposes the base name: the name before its first
  // extension text, or the whole name.
  const std::string ext = extension();
  const size_t at = ext.empty() ? std::string::npos : current.find(ext);
  startName_ = current.substr(0, at);
  if (DoModal() != pu::IDOK || !accepted_) return std::nullopt;
  return SaveChoice{chosen_, record_};
}

// The result is of no interest, as the sheets are deleted while the dialog runs.
void SheetFileDialog::runDelete() { DoModal(); }

bool SheetFileDialog::OnInitDialog() {
  const Labels& l = program_.labels;
  const int caption = role_ == Role::Open ? 3 : role_ == Role::Save ? 5 : 20;
  setWindowTitle(qs(l.get(caption)));
  SetDlgItemText(pu::IDOK, l.get(role_ == Role::Open ? 3 : role_ == Role::Save ? 170 : 20));
  SetDlgItemText(pu::IDCANCEL, l.get(52));
  QTreeWidget* sheets = list();
  sheets->setColumnCount(1);
  sheets->header()->hide();
  sheets->setColumnWidth(0, MapDialogRect({0, 0, dluX(kListTwips - 100), 0}).width());
  tree()->header()->hide();
  QObject::connect(tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    // Turns the item into its one-based index. An item that is not in nodes_, such as the null one
    // sent when the tree has no current item, is ignored.
    const auto it = std::find(nodes_.begin(), nodes_.end(), item);
    if (it != nodes_.end()) nodeClicked(int(it - nodes_.begin()) + 1);
  });
  // This catches moves made with the keyboard, which give no click. The comparison with
  // groupNodeIndex_ lets code choose a node without starting nodeClicked, provided it sets the
  // index first.
  QObject::connect(tree(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    const auto it = std::find(nodes_.begin(), nodes_.end(), item);
    if (it != nodes_.end() && int(it - nodes_.begin()) + 1 != groupNodeIndex_) nodeClicked(int(it - nodes_.begin()) + 1);
  });
  // A double click anywhere on the list, on an entry or not.
  sheets->viewport()->installEventFilter(new EventHook(sheets, QEvent::MouseButtonDblClick, [this] {
    // The hook sits on the viewport because that is the widget that gets an item view's mouse
    // events. The save role has no action for a double click.
    if (role_ == Role::Open) {
      if (list()->topLevelItemCount() > 0) {
        chosen_ = entryText(currentEntry());
        accepted_ = true;
      }
      EndDialog(pu::IDOK);
    } else if (role_ == Role::Delete && list()->topLevelItemCount() > 0) {
      deleteCurrent();
    }
  }));
  if (role_ == Role::Save) {
    SetDlgItemText(IdNameLabel, l.get(98));
    SetDlgItemText(IdExtension, l.get(171));
    SetDlgItemText(IdKindLabel, l.get(81));
    SetDlgItemText(IdKind, record_.kind);
    QObject::connect(sheets, &QTreeWidget::itemClicked, this, [this] { takeCurrentEntry(true); });
    sheets->installEventFilter(new ArrowKeys(sheets, [this] { takeCurrentEntry(false); }));
    GetDlgItem<QLineEdit>(IdName)->installEventFilter(new ArrowKeys(this, [] {}));
    onCommand(IdName, pu::en::SetFocus, [this] { dispatcher::selectActiveText(this); });
  }
  fillGroupTree();
  if (role_ == Role::Save) {
    // The order matters: selectCurrentSheet may put the name of a listed entry into the name box,
    // so the proposed name is written after it. The hint comes last because it depends on the node
    // chosen by then.
    selectCurrentSheet();
    SetDlgItemText(IdName, startName_);
    if (nodes_.size() == 1) offerFirstGroup();
    showGroupHint();
  } else {
    EnableDlgItem(pu::IDOK, false);
    // The index has to be set before fillSheetList, which uses it to pick the group. OK, switched
    // off just above, comes on again there if the root lists any sheet.
    groupNodeIndex_ = 1;
    setNodeOpen(1);
    fillSheetList();
  }
  return true;
}

void SheetFileDialog::databaseFailed() {
  // The tree and the list both read the database at a load: one message.
  if (databaseWarned_) return;
  databaseWarned_ = true;
  pu::messageBeep();
  pu::messageBox(this, program_.labels.get(180), program_.labels.get(1), pu::mb::Ok | pu::mb::IconWarning);
}

// Position i in nodes_ and in groupIds_ means the same node, with the root first under id 0.
// Groups with the ids 7 and 9 give groupIds_ {0, 7, 9}, so the group with id 9 has groupNodeIndex_
// 3. Both vectors have to be rebuilt with the tree, since clearing it deletes the items that
// nodes_ points to.
void SheetFileDialog::fillGroupTree() {
  QTreeWidget* t = tree();
  t->clear();
  nodes_.clear();
  groupIds_.clear();
  const std::optional<GroupTree> groups = readGroupTree(program_.databasePath, program_.countryCode);
  if (!groups) databaseFailed();
  // A missing root row still gives the root that lists every sheet.
  auto* root = new QTreeWidgetItem(QStringList{qs(groups && groups->root ? *groups->root : program_.labels.get(84))});
  t->addTopLevelItem(root);
  nodes_.push_back(root);
  groupIds_.push_back(0);
  if (groups)
    for (const SheetGroup& g : groups->groups) {
      auto* node = new QTreeWidgetItem(root, QStringList{qs(g.name)});
      nodes_.push_back(node);
      groupIds_.push_back(g.id);
    }
  for (QTreeWidgetItem* n : nodes_) n->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  if (role_ == Role::Save) EnableDlgItem(pu::IDOK, false);
  root->setExpanded(true);
}

// Takes the one-based index; 0 matches no node and shows them all closed.
void SheetFileDialog::setNodeOpen(int index) {
  for (size_t i = 0; i < nodes_.size(); ++i)
    nodes_[i]->setIcon(0, style()->standardIcon(int(i) + 1 == index ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

void SheetFileDialog::fillSheetList() {
  QTreeWidget* sheets = list();
  sheets->clear();
  std::vector<std::string> names;
  // The root asks with -1 for the sheets of every group. Any other index is lowered by one to
  // reach its id, so groupNodeIndex_ must not be 0 here.
  const int folder = groupNodeIndex_ == 1 ? -1 : groupIds_[size_t(groupNodeIndex_ - 1)];
  if (!readSheetNames(program_.databasePath, folder, extension(), names)) databaseFailed();
  for (const std::string& n : names) sheets->addTopLevelItem(new QTreeWidgetItem(QStringList{qs(n)}));
  // Making the first entry current gives OK, the double click and takeCurrentEntry something to
  // work on without a click.
  if (!names.empty()) sheets->setCurrentItem(sheets->topLevelItem(0));
  // An empty group blocks opening and deleting, but not saving, as a new sheet may well go into an
  // empty group. For saving, nodeClicked settles the button afterwards.
  if (role_ != Role::Save) EnableDlgItem(pu::IDOK, !names.empty());
  else if (!names.empty()) EnableDlgItem(pu::IDOK, true);
}

int SheetFileDialog::currentEntry() const {
  const QTreeWidget* sheets = list();
  return sheets->currentItem() ? sheets->indexOfTopLevelItem(sheets->currentItem()) : -1;
}

// Row -1, which currentEntry gives when nothing is current, yields an empty text.
std::string SheetFileDialog::entryText(int row) const {
  const QTreeWidgetItem* item = row >= 0 ? list()->topLevelItem(row) : nullptr;
  return item ? item->text(0).toStdString() : std::string();
}

// The list is filled first because that may switch OK on; the save rule follows and has the last
// word. Clicking a root that lists sheets thus turns OK on and straight off again, while a group
// leaves it on only if a name is present.
void SheetFileDialog::nodeClicked(int index) {
  if (index < 1 || index > int(nodes_.size())) return;
  setNodeOpen(index);
  groupNodeIndex_ = index;
  fillSheetList();
  if (role_ != Role::Save) return;
  groupChosen_ = index != 1;
  if (!groupChosen_) EnableDlgItem(pu::IDOK, false);
  else EnableDlgItem(pu::IDOK, !GetDlgItemText(IdName).empty());
  showGroupHint();
}

// Puts the entry's base name into the name box, which in turn runs nameChanged. On an empty list a
// click clears the name, but arrow keys and focus leave it, so tabbing through an empty group does
// not lose what was typed.
void SheetFileDialog::takeCurrentEntry(bool click) {
  if (role_ != Role::Save) return;
  if (list()->topLevelItemCount() == 0) {
    if (click) SetDlgItemText(IdName, "");
    return;
  }
  const std::string n = entryText(currentEntry());
  const std::string ext = extension();
  const size_t at = ext.empty() ? std::string::npos : n.find(ext);
  SetDlgItemText(IdName, n.substr(0, at));
  SetDlgItemText(IdKind, "");  // the kind proposed for every group is empty
}

// Starts the save role at the group that holds the current sheet, with that sheet current in the
// list. A sheet without a name, one that is not registered or a failed lookup falls back to the
// root with every sheet.
void SheetFileDialog::selectCurrentSheet() {
  groupChosen_ = false;
  const auto everySheet = [this](bool okOff) {
    groupNodeIndex_ = 1;
    setNodeOpen(1);
    fillSheetList();
    takeCurrentEntry(false);
    if (okOff) EnableDlgItem(pu::IDOK, false);
  };
  if (current_.empty()) return everySheet(false);
  const std::optional<SheetRecord> row = lookupSheetRecord(program_.databasePath, current_);
  if (!row) databaseFailed();
  if (!row || !row->registered) return everySheet(true);
  // Starts at 1 because the root's id 0 stands for no group.
  for (size_t i = 1; i < groupIds_.size(); ++i) {
    if (groupIds_[i] != row->folderId) continue;
    // Set before setCurrentItem, whose signal would otherwise find a different index and run
    // nodeClicked.
    groupNodeIndex_ = int(i) + 1;
    setNodeOpen(groupNodeIndex_);
    tree()->setCurrentItem(nodes_[i]);
    groupNodeIndex_ = int(i) + 1;
    fillSheetList();
    QTreeWidget* sheets = list();
    // If the name is not in the list, the first entry stays current, as fillSheetList left it.
    for (int r = 0; r < sheets->topLevelItemCount(); ++r)
      if (sheets->topLevelItem(r)->text(0).toStdString() == current_) {
        sheets->setCurrentItem(sheets->topLevelItem(r));
        break;
      }
    takeCurrentEntry(false);
    return;
  }
  // The sheet's group is not listed: no group chosen, an empty list.
  groupNodeIndex_ = 0;
  // With the index at 0 the list must not be read; a click on a node sets a valid index before it
  // does so.
  setNodeOpen(0);
}

// An empty name always switches OK off. A name switches it on only when a group was chosen, and
// otherwise leaves the button as it was.
void SheetFileDialog::nameChanged() {
  if (GetDlgItemText(IdName).empty()) EnableDlgItem(pu::IDOK, false);
  else if (groupChosen_) EnableDlgItem(pu::IDOK, true);
}

// A sheet is saved into a group, and a new installation has none: the
// dialog offers to make the first one and chooses it when it is made.
void SheetFileDialog::offerFirstGroup() {
  const Labels& l = program_.labels;
  if (pu::messageBox(this, l.get(185), l.get(5), pu::mb::YesNo | pu::mb::IconQuestion) != pu::id::Yes) return;
  if (GroupNameDialog(program_, -1, {}, this).DoModal() != pu::IDOK) return;
  // The tree is read again to get the new group with its id. If it still has only the root, there
  // is nothing to choose.
  fillGroupTree();
  if (nodes_.size() < 2) return;
  tree()->setCurrentItem(nodes_[1]);
  // The direct call makes sure the group is taken even if the change of current item did not lead
  // to nodeClicked; if it did, the list is just filled once more.
  nodeClicked(2);
}

void SheetFileDialog::showGroupHint() {
  if (role_ != Role::Save) return;
  // No group chosen: say so, since OK stays off (and Tab passes it by).
  const Labels& l = program_.labels;
  const QTreeWidgetItem* node = tree()->currentItem();
  // A node can be current without being selected, so both are checked; checkFileName also goes by
  // the selection.
  const bool group = node && node->isSelected() && node != nodes_.front();
  SetDlgItemText(IdGroupHint, group ? std::string() : l.get(nodes_.size() > 1 ? 186 : 187));
}

// True means the sheet may be saved, with chosen_, record_.kind and groupNodeIndex_ set for OnOK.
// Every false keeps the dialog open: for a name or group that will not do, a failed lookup, or a
// question answered with anything but OK.
bool SheetFileDialog::checkFileName() {
  const Labels& l = program_.labels;
  const std::string typed = GetDlgItemText(IdName);
  const std::string trimmed(plat::text::trim(typed));
  if (trimmed.empty()) return false;
  if (!nameCharsAllowed(trimmed)) {
    pu::messageBox(this, l.get(176), l.get(177), pu::mb::Ok | pu::mb::IconWarning);
    GotoDlgCtrl(IdName);
    return false;
  }
  const QTreeWidgetItem* selected = nullptr;
  for (QTreeWidgetItem* n : nodes_)
    if (n->isSelected()) {
      selected = n;
      break;
    }
  const auto node = std::find(nodes_.begin(), nodes_.end(), selected);
  // Without a selected node, or with the root selected, there is no group to save into.
  if (!selected || node == nodes_.begin()) return false;
  groupNodeIndex_ = int(node - nodes_.begin()) + 1;
  // The name as typed: an apostrophe stays one (the database takes values).
  chosen_ = sheetNameOf(typed, extension(), codePage_);
  record_.kind = dispatcher::leftAnsiBytes(GetDlgItemText(IdKind), kKindBytes, codePage_);
  const std::optional<SheetRecord> row = lookupSheetRecord(program_.databasePath, chosen_);
  if (!row) {
    databaseFailed();
    return false;
  }
  // A name not yet registered needs no question. For a registered one the text depends on whether
  // it lies in the chosen group or in another.
  if (!row->registered) return true;
  const bool sameGroup = row->folderId == groupIds_[size_t(groupNodeIndex_ - 1)];
  const int answer =
      sameGroup ? pu::messageBox(this, l.get(166) + "\r" + l.get(167), l.get(5), pu::mb::OkCancel | pu::mb::IconInformation)
                : pu::messageBox(this, l.get(178), l.get(177), pu::mb::OkCancel | pu::mb::IconInformation);
  return answer == pu::id::Ok;
}

void SheetFileDialog::OnOK() {
  if (!IsDlgItemEnabled(pu::IDOK)) return;
  switch (role_) {
    case Role::Open:
      if (list()->topLevelItemCount() == 0) return;
      chosen_ = entryText(currentEntry());
      accepted_ = true;
      EndDialog(pu::IDOK);
      return;
    case Role::Save:
      if (!checkFileName()) return;
      // The root never gets this far, as checkFileName turns it away, so the id is that of a real
      // group: index 3 reads groupIds_[2].
      record_.folderId = groupIds_[size_t(groupNodeIndex_ - 1)];
      accepted_ = true;
      EndDialog(pu::IDOK);
      return;
    case Role::Delete:
      if (list()->topLevelItemCount() > 0) deleteCurrent();
      return;
  }
}

// Asks first, then deletes the current entry. Whatever the outcome, the list is read again
// afterwards, which shows what the database now holds, makes the first entry current and switches
// OK off when no sheet is left.
void SheetFileDialog::deleteCurrent() {
  const Labels& l = program_.labels;
  chosen_ = entryText(currentEntry());
  if (pu::messageBox(this, l.get(157) + "\r" + chosen_, l.get(20), pu::mb::OkCancel | pu::mb::IconWarning) !=
      pu::id::Ok)
    return;
  switch (deleteSheet(program_.databasePath, program_.commonFolder, chosen_, extension())) {
    case DeleteEnd::Deleted:
    // This outcome ends without a message, just like a finished deletion.
    case DeleteEnd::NotPlain: break;
    case DeleteEnd::DatabaseFailed:
      pu::messageBeep();
      pu::messageBox(this, l.get(181), l.get(20), pu::mb::Ok | pu::mb::IconWarning);
      break;
    case DeleteEnd::FileFailed:
      pu::messageBeep();
      pu::messageBox(this, l.get(182) + "\r" + chosen_, l.get(20), pu::mb::Ok | pu::mb::IconWarning);
      break;
  }
  fillSheetList();
  GotoDlgCtrl(pu::IDOK);
}

}  // namespace coverlet::designer
