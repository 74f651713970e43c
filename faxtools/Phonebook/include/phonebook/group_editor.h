#pragma once
// The group editor (frmGroup): the groups of the country code, every
// entry of the phone book and the members of the chosen group, members
// moved in with ">>" and out with "<<" on the work table, groups made,
// renamed (through the name dialog frmGroupAdd) and deleted at once, and
// OK, which writes the memberships of the groups changed here.  Both are
// modal dialogs of the platform's form.
#include <phonebook/book.h>
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <faxtools/twin_rows.h>

#include <plat/ui/dialog.h>

#include <memory>
#include <set>

namespace dispatcher {
class TwinListView;
}

namespace phonebook {

namespace group {
inline constexpr int kGroupTitle = 1001, kMemberTitle = 1002;
inline constexpr int kGroups = 1101, kEntries = 1102, kMembers = 1103;
inline constexpr int kNew = 1200, kUpdate = 1201, kDelete = 1204;  // OK and Cancel are IDOK and IDCANCEL
inline constexpr int kAdd = 1300, kRemove = 1301;
inline constexpr int kName = 1400;  // the current group's name
inline constexpr int kNameBox = 1000;  // the name dialog's box
inline constexpr int kNameLabel = 1003;  // and its label
}  // namespace group

// frmGroupAdd: a new group's name (RenameGroupName empty) or a group's
// new name; OK saves it and closes, or warns and stays.
class GroupNameDialog : public plat::ui::Dialog {
 public:
  GroupNameDialog(PhonebookState& state, const Labels& labels, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  PhonebookState& state_;
  const Labels& labels_;
};

class GroupEditor : public plat::ui::Dialog {
 public:
  GroupEditor(PhonebookState& state, const Labels& labels, QWidget* parent = nullptr);
  ~GroupEditor() override;

  const dispatcher::TwinRows& groups() const { return groups_; }
  const dispatcher::TwinRows& entries() const { return entries_; }
  const dispatcher::TwinRows& members() const { return members_; }
  int32_t currentGroup() const { return current_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void activate();
  void fillGroupList();
  void preselectOpenGroup();
  void refreshGroupButtons();
  int32_t chooseCurrentGroup();
  void fillMemberList(int32_t groupId);
  void groupChosen();
  void refreshAddButton();
  void refreshRemoveButton();
  void clearEntrySelection();
  void clearMemberSelection();
  void addMembers();
  void removeMembers();
  void deleteGroups();
  void editName(bool rename);
  void databaseWarning();
  void refusedWarning();
  bool workTableLoaded();
  void closeWorkTable();

  PhonebookState& state_;
  const Labels& labels_;
  RunBatch batch_;  // the work table's changes of one click, each in one transaction
  dispatcher::TwinRows groups_, entries_, members_;
  std::unique_ptr<dispatcher::TwinListView> groupView_, entryView_, memberView_;
  int32_t current_ = 0;
  std::set<int32_t> changed_;  // groups whose work rows differ from datGroup
  // The work table holds datGroup's rows (copied at the opening, or before
  // the first member change when the opening could not).
  bool workLoaded_ = false;
};

}  // namespace phonebook
