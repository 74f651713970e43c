#pragma once
// A tab page in a small dialog that stands in for the main dialog (the row
// buttons, the tab-change flag, EXIT), over the shipped CFG files and a
// real address book, shown offscreen and driven with real clicks and keys.
#include <dialbook/grid_page.h>
#include <dialbook/member_page.h>
#include <plat/ui/dialog.h>
#include <plat/ui/grid.h>
#include <plat/ui/keyboard.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_controls.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "dialbook_fixture.h"

namespace dialbook_test {

inline constexpr int kInsertButton = 1006, kDeleteButton = 1007, kExitButton = 1005;

class HostDialog : public plat::ui::Dialog, public dialbook::IPageHost {
 public:
  HostDialog()
      : Dialog(plat::ui::DialogTemplate{{"Dialbook", 420, 250},
                                        {{plat::ui::Ctl::PushButton, kInsertButton, "Line Insert", {5, 232, 60, 14}},
                                         {plat::ui::Ctl::PushButton, kDeleteButton, "Line Delete", {70, 232, 60, 14}},
                                         {plat::ui::Ctl::PushButton, kExitButton, "EXIT", {355, 232, 60, 14}}}}) {}
  void UpdateRowButtons() override { ++updates; }
  void FocusRowButtons() override { GotoDlgCtrl(kInsertButton); }
  bool IsTabChanging() const override { return tabChanging; }
  void Exit() override { ++exits; }

  int updates = 0, exits = 0;
  bool tabChanging = false;
};

class PageFixture : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    ASSERT_GE(readCommon(shipped("MFPADDCM.CFG")), 0);
    readBook(shipped("MFP1/DIALBOOK.CFG"));
    plat::ui::setKeyboardStateForTesting(plat::ui::KeyboardState{});
  }
  void TearDown() override {
    page = nullptr;
    host.reset();
    plat::ui::setKeyboardStateForTesting(std::nullopt);
    DialbookFixture::TearDown();
  }

  // Shows the page of `kind` and fills it.
  template <class Page>
  Page* open(int kind) {
    host = std::make_unique<HostDialog>();
    auto* p = new Page(dialbook::PageContext{book, common, data, *host, ""}, kind);
    host->addPlacedItem(0, p, QRect(0, 0, 620, 330));
    host->Create();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    page = p;
    p->Fill();
    return p;
  }
  // Appends an entry to `table` with these items.
  int add(const char* table, std::initializer_list<std::pair<const char*, std::string>> items, int cls = 0) {
    if (data.FindTable(table) < 0) data.AddTable(table);
    const int e = data.InsertEntry(table, -1);
    for (const auto& [key, value] : items) EXPECT_EQ(data.SetValue(table, e, key, value, 0), 1) << key;
    data.SetEntryClass(table, e, cls);
    return e;
  }
  std::string value(const char* table, int entry, const char* key) const {
    std::string v;
    data.GetValue(table, entry, key, v);
    return v;
  }
  plat::ui::script::ControlDriver grid(int id = dialbook::kPageGrid) { return {host.get(), id}; }
  plat::ui::Grid& gridOf(int id = dialbook::kPageGrid) { return *host->findChild<plat::ui::Grid*>(QString::number(id)); }
  // A letter typed in the grid (a key the [VirtualKeyCode] ranges let start editing).
  void typeLetter(char upper, int id = dialbook::kPageGrid) {
    grid(id).press(upper, false, false, std::string(1, static_cast<char>(upper - 'A' + 'a')));
  }
  // Characters typed into the open edit box, then Enter.
  void typeIntoEditor(const std::string& text) {
    QLineEdit* edit = page->EditBox();
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  std::vector<std::string> column(int col, int id = dialbook::kPageGrid) {
    std::vector<std::string> out;
    plat::ui::Grid& g = gridOf(id);
    for (int r = 1; r < g.rows() - 1; ++r) out.push_back(g.text(r, col));
    return out;
  }

  std::unique_ptr<HostDialog> host;
  dialbook::CGridPage* page = nullptr;
};

}  // namespace dialbook_test
