#pragma once
// The one-touch and group pages: the entry grid on the left lists the
// table's entries, the member grid on the right the members of the entry
// current on the left.  A one-touch entry is a one-touch dial (one member)
// or a group dial (a member count and a list of members stored as one
// comma-separated text per member column); a group entry (class 2) keeps
// its members in a fixed number of slots.
#include <dialbook/grid_page.h>

#include <QMetaObject>

namespace dialbook {

class CMemberPage : public CGridPage {
 public:
  CMemberPage(const PageContext& context, int kind, QWidget* parent = nullptr);
  ~CMemberPage() override;

  plat::ui::Grid& MemberGrid() const { return *member_; }
  CGridHelper& MemberHelper() { return memberHelper_; }
  bool MemberGridActive() const { return memberActive_; }
  int ShownEntry() const { return shown_; }

  void Fill() override;
  int StoreBack() override;
  int InsertLine() override;
  int DeleteLine() override;
  int Validate(int mode) override;
  void OnEnter() override;

  void ShowMembers(int entry, bool keepRows);
  void StoreMembers();
  void AdjustMemberCount(int delta);
  int ValidateMembers(int entry, int mode);

 protected:
  GridSide activeSide() override;
  int entryCount() const override;
  bool atRowLimit() const override;
  uint32_t newRowSelectionColor() const override;
  bool cellLocked(int row, int col) const override;
  void fillRow(int row) override;
  void storeRow(int row) override;
  void insertEntry(int entry) override;
  void deleteEntry(int entry) override;
  void reorderEntries(const std::vector<int>& order) override;
  bool refusesText(const GridSide& at, int col, const std::string& text) const override;
  void afterEditorClosed(const GridSide& at, const std::string& before, const std::string& after) override;
  void afterEditorSetUp(const GridSide& at, int editor) override;
  void afterDelete(const GridSide& at, int row) override;
  void layoutGrids() override;
  // A grid that TAB or Shift+TAB moved the focus to becomes the active one.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool onetouch() const { return kind_ == PAGE_ONETOUCH; }
  int cls() const { return onetouch() ? CLASS_NONE : CLASS_GROUP; }
  bool isGroupDial(int entry) const;
  std::vector<std::string> membersOf(int entry, int& rows) const;
  void showRelated(int row);
  void setActive(bool member);
  void followEntryGrid();
  void onEntryClick();
  void onMemberClick();
  bool memberRowLimit() const;
  int slotCount() const;
  int countColumn() const;  // the entry grid's column of the member count, 0 when none

  plat::ui::Grid* member_;
  CGridHelper memberHelper_;
  bool memberActive_ = false;
  int shown_ = -1;
  bool memberChanged_ = false;
  bool filling_ = false;
  QMetaObject::Connection relatedFill_;  // the list's choice fills the member's related values
  std::vector<int> memberWidths_;
  int memberHeaderHeight_ = 0;
};

}  // namespace dialbook
