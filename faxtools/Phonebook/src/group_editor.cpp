// The group editor and its name dialog.
#include <phonebook/dialog_units.h>
#include <phonebook/group_editor.h>
#include <phonebook/group_store.h>

#include <faxtools/ansi_text.h>
#include <faxtools/entry_box.h>
#include <faxtools/twin_list_view.h>

#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <QKeyEvent>
#include <QTreeWidget>

#include <unordered_set>

namespace phonebook {

namespace {

using plat::ui::Ctl;
namespace mb = plat::ui::mb;

plat::ui::DialogTemplate groupTemplate() {
  return {{"", 6000 / 22, 4890 / 26},
          {{Ctl::LText, group::kGroupTitle, "", twipUnits(120, 50, 1455, 255)},
           {Ctl::ListView, group::kGroups, "", twipUnits(45, 300, 4575, 1335), plat::ui::ws::TabStop},
           {Ctl::PushButton, group::kNew, "", twipUnits(4800, 480, 1095, 375), plat::ui::ws::TabStop},
           {Ctl::PushButton, group::kUpdate, "", twipUnits(4800, 960, 1095, 375), plat::ui::ws::TabStop},
           {Ctl::PushButton, group::kDelete, "", twipUnits(4800, 1440, 1095, 375), plat::ui::ws::TabStop},
           {Ctl::EditText, group::kName, "", twipUnits(45, 1680, 4575, 270), plat::ui::es::ReadOnly},
           {Ctl::EtchedHorz, plat::ui::IDC_STATIC, "", twipUnits(120, 2040, 5775, 45)},
           {Ctl::LText, group::kMemberTitle, "", twipUnits(3480, 2160, 1455, 255)},
           {Ctl::ListView, group::kEntries, "", twipUnits(45, 2400, 2595, 1935), plat::ui::ws::TabStop},
           {Ctl::PushButton, group::kAdd, ">>", twipUnits(2760, 2760, 495, 375), plat::ui::ws::TabStop},
           {Ctl::PushButton, group::kRemove, "<<", twipUnits(2760, 3600, 495, 375), plat::ui::ws::TabStop},
           {Ctl::ListView, group::kMembers, "", twipUnits(3360, 2400, 2595, 1935), plat::ui::ws::TabStop},
           {Ctl::PushButton, plat::ui::IDOK, "", twipUnits(2760, 4440, 1455, 375), plat::ui::ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", twipUnits(4440, 4440, 1455, 375), plat::ui::ws::TabStop}}};
}

plat::ui::DialogTemplate nameTemplate() {
  return {{"", 4380 / 22, 1245 / 26},
          {{Ctl::Custom, group::kNameBox, "", twipUnits(240, 330, 3855, 270), plat::ui::ws::TabStop},
           {Ctl::LText, group::kNameLabel, "", twipUnits(240, 60, 3855, 240)},
           {Ctl::DefPushButton, plat::ui::IDOK, "", twipUnits(480, 720, 1455, 375), plat::ui::ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", twipUnits(2400, 720, 1455, 375), plat::ui::ws::TabStop}}};
}

}  // namespace

// ---- the name dialog -------------------------------------------------------------

GroupNameDialog::GroupNameDialog(PhonebookState& state, const Labels& labels, QWidget* parent)
    : Dialog(nameTemplate(), parent), state_(state), labels_(labels) {
  // The box counts its 32 bytes in the ANSI code page; Backspace still works.
  auto* box = addItem(nameTemplate().items[0], new dispatcher::EntryBox(dispatcher::codePageOfCountry(state.countryCode)));
  box->setByteLimit(32);
  // A name of blanks alone would be stored empty: OK waits for a character.
  box->onChange = [this, box] { EnableDlgItem(plat::ui::IDOK, !box->text().trimmed().isEmpty()); };
  // The box keeps Enter from the dialog; it presses OK, the default button,
  // as a click would while OK is enabled.
  box->onEnter = [this] {
    if (IsDlgItemEnabled(plat::ui::IDOK)) SendCommand(plat::ui::IDOK, plat::ui::bn::Clicked);
  };
  setWindowTitle(QString::fromStdString(labels_.get(state_.renameGroupName.empty() ? 80 : 81)));
}

bool GroupNameDialog::OnInitDialog() {
  SetDlgItemText(group::kNameLabel, labels_.get(134));
  SetDlgItemText(group::kNameBox, state_.renameGroupName);
  SetDlgItemText(plat::ui::IDOK, labels_.get(35));
  SetDlgItemText(plat::ui::IDCANCEL, labels_.get(36));
  EnableDlgItem(plat::ui::IDOK, false);
  // The name is typed at once: the box has the focus.
  GotoDlgCtrl(group::kNameBox);
  return false;
}

void GroupNameDialog::OnOK() {
  const std::string name(plat::text::trim(GetDlgItemText(group::kNameBox)));
  SetDlgItemText(group::kNameBox, name);
  const int32_t renameId = state_.renameGroupName.empty() ? 0 : state_.renameGroupId;
  switch (saveGroupName(state_.databasePath, state_.countryCode, renameId, name)) {
    case NameSave::Saved: EndDialog(plat::ui::IDOK); return;
    case NameSave::Taken:
      plat::ui::messageBox(this, labels_.get(132), labels_.get(131), mb::Ok | mb::IconWarning);
      GotoDlgCtrl(group::kNameBox);
      return;
    case NameSave::Empty:  // refused as the entry editor refuses an empty name
      GotoDlgCtrl(group::kNameBox);
      return;
    case NameSave::Full:
    case NameSave::Failed:
      plat::ui::messageBox(this, labels_.get(110) + "\r\n" + labels_.get(114), "ERROR", mb::Ok | mb::IconWarning);
      return;
    case NameSave::Refused:  // the name was not the matter: the dialog stays for another OK
      plat::ui::messageBox(this, labels_.databaseText(138), "ERROR", mb::Ok | mb::IconWarning);
      return;
  }
}

// ---- the group editor ------------------------------------------------------------

GroupEditor::GroupEditor(PhonebookState& state, const Labels& labels, QWidget* parent)
    : Dialog(groupTemplate(), parent),
      state_(state),
      labels_(labels),
      batch_(databaseBatch(state.databasePath)),
      groups_(1, 2),
      entries_(makeGroupEntryRows()),
      members_(makeGroupEntryRows()) {
  setWindowTitle(QString::fromStdString(labels_.get(65)));
  const std::vector<std::string> pair{labels_.get(22), labels_.get(24)};
  groupView_ = std::make_unique<dispatcher::TwinListView>(GetDlgItem<QTreeWidget>(group::kGroups), groups_,
                                                          std::vector<std::string>{labels_.get(60)});
  entryView_ = std::make_unique<dispatcher::TwinListView>(GetDlgItem<QTreeWidget>(group::kEntries), entries_, pair);
  memberView_ = std::make_unique<dispatcher::TwinListView>(GetDlgItem<QTreeWidget>(group::kMembers), members_, pair);
  auto* groupList = GetDlgItem<QTreeWidget>(group::kGroups);
  QObject::connect(groupList, &QTreeWidget::itemClicked, this, [this] { groupChosen(); });
  groupList->installEventFilter(this);  // the arrow keys choose too
  QObject::connect(GetDlgItem<QTreeWidget>(group::kEntries), &QTreeWidget::itemClicked, this, [this] {
    refreshAddButton();
    clearMemberSelection();
  });
  QObject::connect(GetDlgItem<QTreeWidget>(group::kMembers), &QTreeWidget::itemClicked, this, [this] {
    refreshRemoveButton();
    clearEntrySelection();
  });
  onClicked(group::kNew, [this] { editName(false); });
  onClicked(group::kUpdate, [this] { editName(true); });
  onClicked(group::kDelete, [this] { deleteGroups(); });
  onClicked(group::kAdd, [this] {
    addMembers();
    clearEntrySelection();
    clearMemberSelection();
  });
  onClicked(group::kRemove, [this] {
    removeMembers();
    clearEntrySelection();
    clearMemberSelection();
  });
}

GroupEditor::~GroupEditor() = default;

bool GroupEditor::OnInitDialog() {
  SetDlgItemText(group::kGroupTitle, labels_.get(60) + labels_.get(100));
  SetDlgItemText(group::kMemberTitle, labels_.get(64) + labels_.get(100));
  SetDlgItemText(group::kNew, labels_.get(61));
  SetDlgItemText(group::kUpdate, labels_.get(62));
  SetDlgItemText(group::kDelete, labels_.get(63));
  SetDlgItemText(plat::ui::IDOK, labels_.get(35));
  SetDlgItemText(plat::ui::IDCANCEL, labels_.get(36));
  workLoaded_ = copyMembersToWorkTable(state_.databasePath) == plat::db::Result::Ok;
  if (!workLoaded_) databaseWarning();
  if (readGroupEntries(state_.databasePath, state_.nameSortColumn, entries_) != Read::Ok) databaseWarning();
  entryView_->refresh();
  refreshGroupButtons();
  clearEntrySelection();
  clearMemberSelection();
  activate();
  return true;
}

void GroupEditor::databaseWarning() {
  plat::ui::messageBox(this, labels_.databaseText(), "ERROR", mb::Ok | mb::IconWarning);
}

// A change the database refused (held by another program past the busy
// wait, full): the work table and the lists are as they were.
void GroupEditor::refusedWarning() {
  plat::ui::messageBox(this, labels_.databaseText(138), "ERROR", mb::Ok | mb::IconWarning);
}

// A membership change needs the work table copied from datGroup: one made
// on a table the opening could not fill (empty, or left by an editor that
// ended without closing) would, at OK, replace the group's members with
// it.  The copy is tried again here; the members shown are read again
// after it.  False, said, while it still fails.
bool GroupEditor::workTableLoaded() {
  if (workLoaded_) return true;
  if (copyMembersToWorkTable(state_.databasePath) != plat::db::Result::Ok) {
    refusedWarning();
    return false;
  }
  workLoaded_ = true;
  fillMemberList(current_);
  return true;
}

bool GroupEditor::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) groupChosen();
  }
  return Dialog::eventFilter(watched, e);
}

void GroupEditor::activate() {
  fillGroupList();
  preselectOpenGroup();
}

void GroupEditor::fillGroupList() {
  groups_.clear();
  std::vector<GroupRow> rows;
  if (readGroups(state_.databasePath, state_.countryCode, rows) != Read::Ok) {
    groupView_->refresh();
    databaseWarning();
    return;
  }
  for (const GroupRow& g : rows)
    groups_.append({std::string(plat::text::trim(g.name))}, {g.name, std::to_string(g.id)});
  groupView_->refresh();
  refreshGroupButtons();
  EnableDlgItem(group::kNew, groups_.size() < kMostGroups);
}

void GroupEditor::preselectOpenGroup() {
  if (state_.openGroupId != 0 && !groups_.empty()) {
    for (size_t i = 0; i < groups_.size(); ++i)
      if (groups_.hidden(i, 1) == std::to_string(state_.openGroupId)) {
        groups_.selectOnly(i);
        break;
      }
    groupView_->refresh();
    GotoDlgCtrl(group::kEntries);
  } else {
    GotoDlgCtrl(group::kGroups);
  }
  refreshGroupButtons();
  fillMemberList(chooseCurrentGroup());
}

void GroupEditor::refreshGroupButtons() {
  const size_t first = groups_.firstSelected();
  const bool any = first < groups_.size();
  EnableDlgItem(group::kUpdate, any);
  EnableDlgItem(group::kDelete, any);
  if (!any) SetDlgItemText(group::kName, "");
  state_.renameGroupName = any ? groups_.shown(first, 0) : std::string();
}

int32_t GroupEditor::chooseCurrentGroup() {
  const size_t first = groups_.firstSelected();
  if (first >= groups_.size()) return 0;
  SetDlgItemText(group::kName, groups_.shown(first, 0));
  current_ = state_.renameGroupId = static_cast<int32_t>(std::strtol(groups_.hidden(first, 1).c_str(), nullptr, 10));
  return current_;
}

void GroupEditor::fillMemberList(int32_t groupId) {
  members_.clear();
  if (groupId != 0 && readWorkMembers(state_.databasePath, groupId, members_) != Read::Ok) databaseWarning();
  members_.sortByShownColumn(1, false);  // by fax number, kept so
  memberView_->refresh();
}

void GroupEditor::groupChosen() {
  members_.clear();
  memberView_->refresh();
  refreshGroupButtons();
  fillMemberList(chooseCurrentGroup());
  clearEntrySelection();
  clearMemberSelection();
}

void GroupEditor::refreshAddButton() {
  EnableDlgItem(group::kAdd, !entries_.selectedRows().empty() && !groups_.selectedRows().empty());
}

void GroupEditor::refreshRemoveButton() { EnableDlgItem(group::kRemove, !members_.selectedRows().empty()); }

void GroupEditor::clearEntrySelection() {
  entries_.clearSelection();
  entryView_->refresh();
  refreshAddButton();
}

void GroupEditor::clearMemberSelection() {
  members_.clearSelection();
  memberView_->refresh();
  refreshRemoveButton();
}

void GroupEditor::addMembers() {
  if (!workTableLoaded()) return;
  // The entries chosen that are no member yet; the members found once.
  std::unordered_set<std::string> members;
  for (size_t m = 0; m < members_.size(); ++m) members.insert(members_.hidden(m, kGroupColEntryId));
  std::vector<size_t> adding;
  std::vector<int32_t> ids;
  bool already = false;
  for (size_t row : entries_.selectedRows()) {
    const std::string& id = entries_.hidden(row, kGroupColEntryId);
    if (!members.insert(id).second) {
      already = true;
      continue;
    }
    adding.push_back(row);
    ids.push_back(static_cast<int32_t>(std::strtol(id.c_str(), nullptr, 10)));
  }
  if (already) plat::ui::messageBox(this, labels_.get(126), labels_.get(127), mb::Ok | mb::IconWarning);
  // All the new members' work rows or none, in one transaction.
  const int32_t group = current_;
  const plat::db::Result r = ids.empty() ? plat::db::Result::Ok : batch_([&](const RunStatement& run) {
    for (int32_t id : ids)
      if (const plat::db::Result one = run("INSERT INTO datGroupTmp VALUES (?, ?)", {id, group});
          one != plat::db::Result::Ok)
        return one;
    return plat::db::Result::Ok;
  });
  if (r != plat::db::Result::Ok) {
    refusedWarning();
  } else if (!ids.empty()) {
    changed_.insert(current_);
    for (size_t row : adding) members_.append(entries_[row].shown, entries_[row].hidden);
  }
  members_.sortByShownColumn(1, false);
  memberView_->refresh();
}

void GroupEditor::removeMembers() {
  std::vector<int32_t> ids;
  for (size_t row : members_.selectedRows())
    ids.push_back(static_cast<int32_t>(std::strtol(members_.hidden(row, kGroupColEntryId).c_str(), nullptr, 10)));
  if (ids.empty() || !workTableLoaded()) return;
  const int32_t group = current_;
  if (batch_([&](const RunStatement& run) {
        return runForEntries(run, "DELETE FROM datGroupTmp WHERE foldaid = ? AND tourokuid IN ", {group}, ids);
      }) != plat::db::Result::Ok) {
    refusedWarning();  // every member stays, in the table and on screen
  } else {
    changed_.insert(current_);
    // By entry number: the list may have been read again since the choice.
    std::unordered_set<std::string> gone;
    for (int32_t id : ids) gone.insert(std::to_string(id));
    for (size_t m = 0; m < members_.size(); ++m) members_.select(m, gone.count(members_.hidden(m, kGroupColEntryId)) != 0);
    members_.removeSelected();
  }
  memberView_->refresh();
}

void GroupEditor::deleteGroups() {
  if (plat::ui::messageBox(this, labels_.get(124), labels_.get(125), mb::OkCancel | mb::IconWarning) != plat::ui::id::Ok)
    return;
  for (size_t row : groups_.selectedRows()) {
    const int32_t id = static_cast<int32_t>(std::strtol(groups_.hidden(row, 1).c_str(), nullptr, 10));
    // The group's memberships, work rows and folder row all go, or none.
    if (batch_([&](const RunStatement& run) { return deleteGroup(run, state_.countryCode, id); }) !=
        plat::db::Result::Ok) {
      refusedWarning();
      break;
    }
    changed_.erase(id);
  }
  fillGroupList();
  if (!groups_.empty()) {
    groups_.selectOnly(0);
    groupView_->refresh();
    GotoDlgCtrl(group::kGroups);
  }
  refreshGroupButtons();
  fillMemberList(chooseCurrentGroup());
}

void GroupEditor::editName(bool rename) {
  if (!rename) state_.renameGroupName.clear();
  GroupNameDialog dialog(state_, labels_, this);
  dialog.DoModal();
  GotoDlgCtrl(group::kGroups);
  activate();
}

void GroupEditor::closeWorkTable() { clearWorkTable(state_.databasePath); }

void GroupEditor::OnOK() {
  // The window closes either way; changes that did not reach datGroup are
  // said to be lost.
  if (commitMembers(state_.databasePath, changed_) != plat::db::Result::Ok) {
    if (changed_.empty())
      databaseWarning();
    else
      plat::ui::messageBox(this, labels_.databaseText(139), "ERROR", mb::Ok | mb::IconWarning);
  }
  closeWorkTable();
  EndDialog(plat::ui::IDOK);
}

void GroupEditor::OnCancel() {
  closeWorkTable();
  EndDialog(plat::ui::IDCANCEL);
}

}  // namespace phonebook
