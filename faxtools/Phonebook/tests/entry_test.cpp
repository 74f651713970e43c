// The entry editor: numbers, folders and the kana check as tables, then
// the dialog opened from the main window's buttons and driven with typed
// keys: the check messages each shown by its cause, the live dial filter,
// the byte limits, unchanged OK, the open group, what an edit keeps, and
// an entry removed by a second process while the editor is open.
#include "support.h"

#include <phonebook/device_import.h>
#include <phonebook/entry_editor.h>
#include <phonebook/entry_store.h>
#include <phonebook/phone_panel.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <testkit/program_folder.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace phonebook::testing {
namespace {

using plat::ui::script::ControlDriver;
using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
namespace vk = plat::ui::vk;
using entry::kCombo1;
using entry::kOption1;
using entry::kTab;
using entry::kText1;
using entry::kText2;

class EntryTest : public PhonebookTest {
 protected:
  std::string row(int id) {
    return scalar("SELECT foldaid || '|' || name || '|' || ifnull(kananame, '-') || '|' || ifnull(keisyou, '-') || '|' || "
                  "gaisenfax || '|' || faxcheck || '|' || ifnull(mailaddress, '-') || '|' || countryno "
                  "FROM datPhonebook WHERE tourokuid = ?",
                  {id});
  }
  // A main-window button with the editor driven by `drive`.
  void throughTheButton(int button, const std::function<void(DialogDriver&)>& drive) {
    testkit::qtApp();
    PhonePanel panel(s, labels);
    panel.show();
    QApplication::processEvents();
    if (button == panel::Edit) ControlDriver(&panel, panel::kListView1).clickItem(0);
    if (openGroup != 0) {
      panel.tree()->topLevelItem(1)->setExpanded(true);
      ControlDriver(&panel, panel::kTreeView1).clickTreeItem({1, 0});
    }
    if (beforeClick) beforeClick();
    script.dialog(labels.get(37), drive);
    QTest::mouseClick(panel.button(button), Qt::LeftButton);
    EXPECT_EQ(script.unanswered(), 0u);
    names.clear();
    for (size_t i = 0; i < panel.rows().size(); ++i) names.push_back(panel.rows().shown(i, 0));
  }
  // The message boxes shown since the last call.
  std::vector<plat::ui::script::Asked> newBoxes() {
    std::vector<plat::ui::script::Asked> boxes;
    const std::vector<plat::ui::script::Asked> all = script.asked();
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i].kind == plat::ui::script::Kind::MessageBox) boxes.push_back(all[i]);
    seen_ = all.size();
    return boxes;
  }
  // Another process's statement on the database.
  void peerSql(const std::string& sql) {
    const testkit::ToolRun peer = testkit::runTool({helperPath("phonebook_peer"), "sql", s.databasePath, sql});
    EXPECT_EQ(peer.out, "ok\n") << sql;
  }
  // Pastes `text` into the control `id` with Ctrl+V.
  static void paste(DialogDriver& d, int id, const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
    QWidget* box = d.dialog()->GetDlgItem(id);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }
  Script script;
  size_t seen_ = 0;
  std::function<void()> beforeClick;  // after the main window's list, before the button
  int32_t openGroup = 0;
  std::vector<std::string> names;  // the main window's list after the editor
};

// A line kind names the box of the environment settings whose prefix the
// fax sender dials for it (kind 1 the local, 2 the long-distance, 3 the
// international outside-line prefix).
TEST_F(EntryTest, EachLineKindNamesThePrefixBoxItDials) {
  const std::string file = plat::path::join(testkit::buildProgramFolder(), "CoverletLabel.ini");
  auto settingsLabel = [&](int n) {
    return plat::profile::getText("CoverletLabelName", "name" + std::to_string(n), "", file);
  };
  const std::pair<int, int> kinds[] = {{1, 52}, {2, 53}, {3, 50}};  // kind, the box's label
  for (const auto& [kind, box] : kinds) {
    const std::string option = labels.get(38 + kind), prefix = settingsLabel(box);
    ASSERT_FALSE(prefix.empty()) << box;
    EXPECT_EQ(option.rfind(prefix, 0), 0u) << "kind " << kind << ": \"" << option << "\" dials \"" << prefix << "\"";
  }
}

TEST_F(EntryTest, NumbersFoldersAndReadingsAsTables) {
  for (int id : {1, 2, 4}) addEntry({id, 102, "Old", std::to_string(id)});
  EntryFields f;
  f.fax = "9";
  int32_t id = 0;
  for (auto [name, number, folder] : {std::tuple{"smith", 3, 107}, std::tuple{"Zeta", 5, 109}, std::tuple{"1st", 6, 110}}) {
    f.name = name;
    ASSERT_EQ(storeEntry(s.databasePath, 1, 0, f, 0, &id), EntryStore::Stored);
    EXPECT_EQ(id, number) << name;
    EXPECT_EQ(row(id).substr(0, 3), std::to_string(folder)) << name;
  }
  f.name = "Brown";
  ASSERT_EQ(storeEntry(s.databasePath, 1, 3, f, 0), EntryStore::Stored);
  EXPECT_EQ(row(3).substr(0, 9), "102|Brown");
  execute("DELETE FROM datPhonebook WHERE tourokuid > 0");
  ASSERT_EQ(storeEntry(s.databasePath, 1, 0, f, 0, &id), EntryStore::Stored);
  EXPECT_EQ(id, 1);  // the sender row 0 never counts

  struct Kana {
    const char* reading;
    KanaCheck check;
    int folder;
  };
  for (const Kana& k : {Kana{"ｶﾄｳ", KanaCheck::Ok, 103}, Kana{"ﾜﾀﾞ", KanaCheck::Ok, 111}, Kana{"ｱｰｽ", KanaCheck::Ok, 102},
                        Kana{"ﾝﾀ", KanaCheck::BadFirst, 0}, Kana{"ｦｶ", KanaCheck::BadFirst, 0},
                        Kana{"かとう", KanaCheck::BadFirst, 0}, Kana{"ｶ ﾄ", KanaCheck::BadLater, 0},
                        Kana{"ｶ藤", KanaCheck::BadLater, 0}, Kana{"", KanaCheck::Empty, 112}}) {
    EXPECT_EQ(checkKana(k.reading), k.check) << k.reading;
    // Cross-checked with iconv: the first byte in code page 932 is the one the rule reads.
    if (k.check == KanaCheck::Ok) {
      std::ofstream(rootPath("k.txt"), std::ios::binary) << k.reading;
      const testkit::ToolRun run = testkit::runTool({"iconv", "-f", "UTF-8", "-t", "CP932", rootPath("k.txt")});
      ASSERT_TRUE(run.ok());
      EXPECT_EQ(run.out.size(), std::string_view(k.reading).size() / 3);  // one byte a character
      EntryFields e;
      e.kana = k.reading;
      EXPECT_EQ(entryFolderId(e, 81), k.folder) << k.reading;
    }
  }
}

TEST_F(EntryTest, EveryCheckMessageIsShownByItsCause) {
  struct Case {
    const char* what;
    int country;
    std::function<void(DialogDriver&)> fill;
    std::string text, caption;
    unsigned style;
  };
  const std::string l110 = labels.get(110);
  const std::vector<Case> cases = {
      {"no name", 1, [](DialogDriver& d) { d.type(kText1 + 2, "0123"); }, labels.get(119), labels.get(118),
       plat::ui::mb::Ok | plat::ui::mb::IconWarning},
      {"a name of blanks", 1, [](DialogDriver& d) { d.type(kText1 + 0, "   ").type(kText1 + 2, "1"); },
       labels.get(119), labels.get(118), plat::ui::mb::Ok | plat::ui::mb::IconWarning},
      {"no fax number", 1, [](DialogDriver& d) { d.type(kText1 + 0, "Adams"); }, labels.get(119), labels.get(118),
       plat::ui::mb::Ok | plat::ui::mb::IconWarning},
      {"no reading", 81, [](DialogDriver& d) { d.type(kText1 + 0, "Abe").type(kText1 + 2, "1"); },
       labels.get(120) + "\r\n" + labels.get(121), labels.get(118), plat::ui::mb::OkCancel | plat::ui::mb::IconInformation},
      {"a first character not allowed", 81,
       [](DialogDriver& d) { d.type(kText1 + 0, "Abe").type(kText1 + 1, "ﾝｱ").type(kText1 + 2, "1"); }, labels.get(122),
       labels.get(118), plat::ui::mb::Ok | plat::ui::mb::IconWarning},
      {"a later character not allowed", 81,
       [](DialogDriver& d) { d.type(kText1 + 0, "Abe").type(kText1 + 1, "ｱ ﾍ").type(kText1 + 2, "1"); },
       labels.get(123), labels.get(118), plat::ui::mb::Ok | plat::ui::mb::IconWarning},
  };
  size_t boxesBefore = 0;
  for (const Case& c : cases) {
    SetUp();
    setDedid("CountryCode", std::to_string(c.country));
    ASSERT_EQ(check(), 0);
    throughTheButton(panel::New, [&](DialogDriver& d) {
      c.fill(d);
      script.messageBox(plat::ui::id::Cancel);
      d.click(plat::ui::IDOK);
      EXPECT_TRUE(d.isOpen()) << c.what;
      d.click(plat::ui::IDCANCEL);
    });
    std::vector<plat::ui::script::Asked> asked;  // the boxes of this case (the script lives through all)
    for (const auto& a : script.asked())
      if (a.kind == plat::ui::script::Kind::MessageBox) asked.push_back(a);
    asked.erase(asked.begin(), asked.begin() + static_cast<long>(boxesBefore));
    boxesBefore += asked.size();
    ASSERT_EQ(asked.size(), 1u) << c.what;
    EXPECT_EQ(asked[0].text, c.text) << c.what;
    EXPECT_EQ(asked[0].caption, c.caption) << c.what;
    EXPECT_EQ(asked[0].style, c.style) << c.what;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid > 0"), "0") << c.what;
    TearDown();
  }
  SetUp();
}

TEST_F(EntryTest, TypedKeysPassTheDialFilterAndTheByteLimits) {
  throughTheButton(panel::New, [&](DialogDriver& d) {
    d.type(kText1 + 2, "03(1");
    EXPECT_EQ(d.text(kText1 + 2), "031");
    d.type(kText1 + 2, "s1");
    EXPECT_EQ(d.text(kText1 + 2), "1");  // a first "s" refused
    d.type(kText1 + 2, "1s2s3");
    EXPECT_EQ(d.text(kText1 + 2), "1s23");  // a second "s" refused
    // 32 bytes of the ANSI code page: 32 letters.
    d.type(kText1 + 0, std::string(40, 'a'));
    EXPECT_EQ(d.text(kText1 + 0).size(), 32u);
    d.press(vk::Back);
    EXPECT_EQ(d.text(kText1 + 0).size(), 31u);
    d.type(kText1 + 0, "O'Neil");
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1), "106|O'Neil|||1s23|0||1");
}

// Numbers typed key by key into the fax box: the dial characters, blanks
// and hyphens stay, anything else (a plus sign too: an international
// number takes the international line's prefix instead) does not appear,
// and the box stops at 36 characters.
TEST_F(EntryTest, TypedNumbersKeepTheirDialCharactersOnly) {
  const struct {
    std::string typed, shown;
  } cases[] = {
      {"03-1234-5678", "03-1234-5678"},
      {"0 3  1", "0 3  1"},
      {"T9,,0312#*/", "T9,,0312#*/"},
      {"(03) 1234.5", "03 12345"},
      {"+81-3-1234", "81-3-1234"},
      {std::string(40, '7'), std::string(36, '7')},
      {"+49 30 1234567", "49 30 1234567"},
  };
  throughTheButton(panel::New, [&](DialogDriver& d) {
    for (const auto& c : cases) {
      d.type(kText1 + 2, c.typed);
      EXPECT_EQ(d.text(kText1 + 2), c.shown) << c.typed;
    }
    d.type(kText1 + 0, "Berlin").click(kOption1 + 3).click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1), "102|Berlin|||49 30 1234567|3||1");
}

TEST_F(EntryTest, AJapaneseNameStopsAtSixteenDoubleByteCharacters) {
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  throughTheButton(panel::New, [&](DialogDriver& d) {
    std::string many;
    for (int i = 0; i < 20; ++i) many += "山";
    d.type(kText1 + 0, many);
    EXPECT_EQ(plat::text::toShiftJis(d.text(kText1 + 0)).size(), 32u);
    d.press(vk::Back);
    EXPECT_EQ(plat::text::toShiftJis(d.text(kText1 + 0)).size(), 30u);
    d.type(kText1 + 1, "ﾔﾏﾀﾞ").type(kText1 + 2, "03-1");
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1).substr(0, 4), "109|");
}

TEST_F(EntryTest, OkWithoutAChangeWritesNothingAndANewEntryJoinsTheOpenGroup) {
  addGroup(205, "Team");
  throughTheButton(panel::New, [&](DialogDriver& d) { d.click(plat::ui::IDOK); });
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid > 0"), "0");
  openGroup = 205;
  throughTheButton(panel::New, [&](DialogDriver& d) {
    d.type(kText1 + 0, "O'Neil");
    script.messageBox(plat::ui::id::Ok, labels.get(119));
    d.click(plat::ui::IDOK);  // no fax number yet
    EXPECT_EQ(d.text(kText1 + 0), "O'Neil");
    d.type(kText1 + 2, "03-5");
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1), "106|O'Neil|||03-5|0||1");
  EXPECT_EQ(scalar("SELECT group_concat(tourokuid || ':' || foldaid) FROM datGroup"), "1:205");
  EXPECT_EQ(names, (std::vector<std::string>{"O'Neil"}));  // the group's list after the rebuild
}

// Entry 2 deleted by a program that kept its memberships: whichever way a
// new entry takes the number, it joins only the group it was put in.
TEST_F(EntryTest, ANewEntryTakesNoGroupFromTheDeletedEntryOfItsNumber) {
  addGroup(202, "Friends");
  addGroup(203, "Team");
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"entry editor",
       [&] {
         EntryFields f;
         f.name = "Baker";
         f.fax = "03-2";
         ASSERT_EQ(storeEntry(s.databasePath, 1, 0, f, 203), EntryStore::Stored);
       }},
      {"device import", [&] { ASSERT_EQ(addDeviceEntry(s.databasePath, 1, {"Baker", "03,2"}), Added::Added); }},
  };
  for (const auto& [way, store] : ways) {
    execute("DELETE FROM datPhonebook WHERE tourokuid > 0");
    execute("DELETE FROM datGroup");
    addEntry({1, 102, "Adams", "03-1"});
    addMember(2, 202);  // left by the entry 2 deleted elsewhere
    addMember(1, 202);
    store();
    EXPECT_EQ(scalar("SELECT name FROM datPhonebook WHERE tourokuid = 2"), "Baker") << way;
    EXPECT_EQ(scalar("SELECT group_concat(foldaid) FROM datGroup WHERE tourokuid = 2"),
              std::string(way) == "entry editor" ? "203" : "")
        << way;
    EXPECT_EQ(scalar("SELECT group_concat(tourokuid) FROM datGroup WHERE foldaid = 202"), "1") << way;
  }
}

TEST_F(EntryTest, AnEditKeepsWhatTheEditorDoesNotShow) {
  execute("INSERT INTO datPhonebook VALUES (107, 1, 'Acme', '', 'smith', 'ｽﾐｽ', 'Sir', '', '', '(03) 1', '', '03-1', "
          "'', NULL, 'smith@example.com', 1)");
  throughTheButton(panel::Edit, [&](DialogDriver& d) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.checked(kOption1 + i), 0) << i;  // a stored Null chooses none
    EXPECT_EQ(d.text(kText1 + 0), "smith");
    d.type(kText1 + 0, "Brown");
    // The stored telephone holds a bracket: OK shows page 2 with its box.
    script.messageBox(plat::ui::id::Ok, labels.get(128));
    d.click(plat::ui::IDOK);
    EXPECT_EQ(d.focus(), kText2 + 4);
    ControlDriver(d.dialog(), kTab).clickItem(1);
    d.type(kText2 + 4, "03-2");
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1), "102|Brown|ｽﾐｽ|Sir|03-1|0|smith@example.com|1");
  EXPECT_EQ(scalar("SELECT gaisentel FROM datPhonebook WHERE tourokuid = 1"), "03-2");
}

TEST_F(EntryTest, AnEntryRemovedElsewhereIsNotInsertedAgain) {
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  execute("INSERT INTO datPhonebook VALUES (103, 1, '', '', 'Kato', 'ｶﾄｳ', '閣下', '', '', '', '', '1', '', 2, '', 81)");
  throughTheButton(panel::Edit, [&](DialogDriver& d) {
    EXPECT_EQ(d.checked(kOption1 + 2), 1);
    ControlDriver(d.dialog(), kTab).clickItem(1);
    EXPECT_EQ(d.text(kCombo1), "閣下");  // not among the honorifics: shown as stored
    ControlDriver(d.dialog(), kTab).clickItem(0);
    d.type(kText1 + 0, "Kato Taro");
    const testkit::ToolRun peer =
        testkit::runTool({helperPath("phonebook_peer"), "sql", s.databasePath, "DELETE FROM datPhonebook WHERE tourokuid = 1"});
    EXPECT_EQ(peer.out, "ok\n");
    script.messageBox(plat::ui::id::Ok, labels.get(140));
    d.click(plat::ui::IDOK);
    EXPECT_TRUE(d.isOpen());
    d.click(plat::ui::IDCANCEL);
  });
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid > 0"), "0");
}

TEST_F(EntryTest, EveryDatabaseMessageIsShownByItsCause) {
  struct Case {
    const char* what;
    std::string prepare;  // a statement of another process before the editor opens
    int button;
    bool atOk;            // the message comes at OK, the database moved away meanwhile
    std::string text;
    bool stores = false;  // the editor still stores at OK
  };
  const std::string l110 = labels.get(110) + "\r\n";
  const std::vector<Case> cases = {
      {"honorifics unreadable", "DROP TABLE mstKeisyou", panel::New, false, l110 + labels.get(113), true},
      {"the entry removed before Edit", "DELETE FROM datPhonebook WHERE tourokuid = 1", panel::Edit, false,
       l110 + labels.get(111)},
      {"no database to number a new entry", "", panel::New, true, l110 + labels.get(112)},
      {"no database to store an edit", "", panel::Edit, true, l110 + labels.get(111)},
      {"an insert refused", "CREATE TRIGGER no_add BEFORE INSERT ON datPhonebook BEGIN SELECT RAISE(ABORT, 'no'); END",
       panel::New, true, l110 + labels.get(111) + "\r\n" + labels.get(137)},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string moved = rootPath("moved.mdb");  // each case has a root of its own
    addEntry({1, 102, "Adams", "0123"});
    beforeClick = [&] {
      if (!c.prepare.empty()) peerSql(c.prepare);
      if (!c.atOk) script.messageBox(plat::ui::id::Ok);
    };
    throughTheButton(c.button, [&](DialogDriver& d) {
      if (!c.atOk) {  // shown while the editor opens
        const std::vector<plat::ui::script::Asked> opening = newBoxes();
        ASSERT_EQ(opening.size(), 1u) << c.what;
        EXPECT_EQ(opening[0].text, c.text) << c.what;
        EXPECT_EQ(opening[0].caption, "ERROR") << c.what;
      }
      d.type(kText1 + 0, "Baker").type(kText1 + 2, "03-9");
      std::error_code ec;
      if (c.atOk && c.prepare.empty()) std::filesystem::rename(s.databasePath, moved, ec);
      EXPECT_FALSE(ec) << c.what << ": " << ec.message();
      if (!c.stores) script.messageBox(plat::ui::id::Ok);
      d.click(plat::ui::IDOK);
      EXPECT_EQ(d.isOpen(), !c.stores) << c.what;
      if (std::filesystem::exists(moved)) std::filesystem::rename(moved, s.databasePath, ec);
      EXPECT_FALSE(ec) << c.what << ": " << ec.message();
      if (d.isOpen()) d.click(plat::ui::IDCANCEL);
    });
    const std::vector<plat::ui::script::Asked> atOk = newBoxes();
    if (c.stores) {
      EXPECT_TRUE(atOk.empty()) << c.what;
    } else {
      // The cause's message at OK, or the one of an entry gone.
      ASSERT_EQ(atOk.size(), 1u) << c.what;
      EXPECT_EQ(atOk[0].text, c.atOk ? c.text : labels.get(140)) << c.what;
      EXPECT_EQ(atOk[0].caption, "ERROR") << c.what;
      EXPECT_EQ(atOk[0].style, plat::ui::mb::Ok | plat::ui::mb::IconWarning) << c.what;
    }
    // Nothing else written: a removed entry is not inserted again.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE name = 'Baker'"), c.stores ? "1" : "0") << c.what;
    TearDown();
    beforeClick = nullptr;
  }
  SetUp();
}

TEST_F(EntryTest, PastesAreTakenOrRefusedAsAWhole) {
  throughTheButton(panel::New, [&](DialogDriver& d) {
    paste(d, kText1 + 0, std::string(33, 'a'));
    EXPECT_EQ(d.text(kText1 + 0), "");  // beyond 32 bytes: nothing of it
    paste(d, kText1 + 0, std::string(32, 'a'));
    EXPECT_EQ(d.text(kText1 + 0).size(), 32u);
    // The dial filter: a refused paste puts back the last accepted text.
    paste(d, kText1 + 2, "03-1");
    paste(d, kText1 + 2, "(2)");
    EXPECT_EQ(d.text(kText1 + 2), "03-1");
    paste(d, kText1 + 2, "s5");
    EXPECT_EQ(d.text(kText1 + 2), "03-1s5");
    paste(d, kText1 + 2, "s");
    EXPECT_EQ(d.text(kText1 + 2), "03-1s5");  // a second "s"
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(row(1), "102|" + std::string(32, 'a') + "|||03-1s5|0||1");

  // Sixteen double-byte characters fill a name of the Japanese book.
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "山";
  throughTheButton(panel::New, [&](DialogDriver& d) {
    paste(d, kText1 + 0, sixteen + "a");
    EXPECT_EQ(d.text(kText1 + 0), "");
    paste(d, kText1 + 0, sixteen);
    EXPECT_EQ(d.text(kText1 + 0), sixteen);
    paste(d, kText1 + 1, "ｶﾄｳ");
    paste(d, kText1 + 2, "1");
    d.click(plat::ui::IDOK);
  });
  EXPECT_EQ(scalar("SELECT foldaid FROM datPhonebook WHERE name = ?", {sixteen}), "103");
}

}  // namespace
}  // namespace phonebook::testing
