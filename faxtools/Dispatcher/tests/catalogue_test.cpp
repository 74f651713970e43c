// The cover-sheet catalogue on a fresh fax database: numbering, names and
// files as tables, then the registration and folder dialogs driven by
// real clicks and keys, with the boxes they show.
#include "support.h"

#include <faxtools/ansi_text.h>
#include <faxtools/fax_database.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/sheet_dialogs.h>
#include <faxtools/sheet_register.h>

#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

namespace db = plat::db;
using plat::ui::script::DialogDriver;
using plat::ui::script::Script;

class CatalogueTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    std::string why;
    const std::string path = rootPath("DeDid.mdb");
    ASSERT_TRUE(writeFaxDatabaseTemplate(path, why)) << why;
    ASSERT_EQ(db::Database::open(path, d), db::Result::Ok);
    common = rootPath("common");
    ASSERT_TRUE(plat::path::ensureFolder(common));
  }
  void run(const std::string& sql, const db::Params& params = {}) {
    ASSERT_EQ(d.execute(sql, params), db::Result::Ok) << sql << ": " << d.lastError().text;
  }
  std::string scalar(const std::string& sql, const db::Params& params = {}) {
    db::Value v;
    EXPECT_EQ(d.scalar(sql, params, v), db::Result::Ok) << sql;
    return v.asText();
  }
  void sheets(std::initializer_list<int> numbers) {
    run("DELETE FROM datCoverlet");
    for (int n : numbers) run("INSERT INTO datCoverlet VALUES (?, ?, 1, '')", {n, "S" + std::to_string(n) + ".psf"});
  }
  void folders(std::initializer_list<int> ids, int32_t country = 1) {
    run("DELETE FROM datFolda WHERE foldaid BETWEEN 1 AND 99");
    for (int id : ids) run("INSERT INTO datFolda VALUES (?, ?, ?)", {id, "F" + std::to_string(id), country});
  }
  db::Database d;
  std::string common;
};

TEST_F(CatalogueTest, NumbersNamesAndFilesAsTables) {
  struct Numbering {
    std::initializer_list<int> used;
    int next;
  };
  for (const Numbering& n : {Numbering{{}, 0}, Numbering{{0, 1, 3}, 2}, Numbering{{1}, 0}}) {
    sheets(n.used);
    EXPECT_EQ(registerCoverSheet(d, "New.psf", 1, "kind", 1252), SheetRegister::Registered);
    EXPECT_EQ(scalar("SELECT coverletno FROM datCoverlet WHERE psfname = 'New.psf'"), std::to_string(n.next));
  }
  // Case ignored for the register; "_" and "%" are no patterns.
  EXPECT_EQ(registerCoverSheet(d, "new.PSF", 1, "", 1252), SheetRegister::Taken);
  EXPECT_EQ(registerCoverSheet(d, "N_w.psf", 1, "", 1252), SheetRegister::Registered);
  EXPECT_EQ(registerCoverSheet(d, "%.psf", 1, "", 1252), SheetRegister::Registered);
  std::string kind;
  for (int i = 0; i < 17; ++i) kind += "山";
  EXPECT_EQ(registerCoverSheet(d, "Kana.psf", 1, kind, 932), SheetRegister::Registered);
  EXPECT_EQ(plat::text::toShiftJis(scalar("SELECT syurui FROM datCoverlet WHERE psfname = 'Kana.psf'")).size(), 32u);

  struct FolderCase {
    std::initializer_list<int> used;
    int next;
  };
  for (const FolderCase& f : {FolderCase{{2, 3}, 1}, FolderCase{{1, 2, 3}, 4}, FolderCase{{}, 1}}) {
    folders(f.used);
    run("INSERT INTO datFolda VALUES (1, 'Other country', 81)");  // counts for its own country only
    ASSERT_EQ(saveSheetFolder(d, 1, -1, "New", 1252), FolderSave::Saved);
    EXPECT_EQ(scalar("SELECT foldaid FROM datFolda WHERE foldaname = 'New'"), std::to_string(f.next));
    run("DELETE FROM datFolda WHERE countrycode = 81 AND foldaid = 1");
  }
  folders({});
  EXPECT_EQ(saveSheetFolder(d, 1, -1, "O'Brien", 1252), FolderSave::Saved);
  EXPECT_EQ(saveSheetFolder(d, 1, -1, " O'Brien ", 1252), FolderSave::Taken);  // compared trimmed
  EXPECT_EQ(saveSheetFolder(d, 1, -1, "  Spaced  ", 1252), FolderSave::Saved);
  EXPECT_EQ(scalar("SELECT foldaname FROM datFolda WHERE foldaid = 2 AND countrycode = 1"), "  Spaced  ");  // as typed
  EXPECT_EQ(saveSheetFolder(d, 1, -1, "Spaced", 1252), FolderSave::Taken);
  EXPECT_EQ(saveSheetFolder(d, 1, 1, "O'Brien", 1252), FolderSave::Taken);  // its own name
  EXPECT_EQ(saveSheetFolder(d, 1, 1, "o'brien", 1252), FolderSave::Saved);  // case counts
  EXPECT_EQ(saveSheetFolder(d, 81, -1, std::string(kind), 932), FolderSave::Saved);
  EXPECT_EQ(plat::text::toShiftJis(scalar("SELECT foldaname FROM datFolda WHERE countrycode = 81 AND foldaid = 1")).size(),
            32u);
  run("DELETE FROM datFolda WHERE foldaid BETWEEN 1 AND 99");
  for (int id = 1; id <= 99; ++id) run("INSERT INTO datFolda VALUES (?, ?, 1)", {id, "F" + std::to_string(id)});
  EXPECT_EQ(saveSheetFolder(d, 1, -1, "One more", 1252), FolderSave::Full);

  // Files: the suffix with case ignored, registered names compared exactly.
  for (const char* f : {"a.psf", "B.PSF", "c.txt", "S0.psf"}) ASSERT_TRUE(testkit::writeFile(plat::path::join(common, f), "x"));
  sheets({0});
  run("INSERT INTO datCoverlet VALUES (5, ' A.psf ', 1, '')");
  std::vector<std::string> files;
  ASSERT_TRUE(unregisteredSheetFiles(d, common, ".psf", files));
  EXPECT_EQ(files, (std::vector<std::string>{"B.PSF", "a.psf"}));
}

TEST_F(CatalogueTest, TheDialogsRegisterAndNameWithTheirMessages) {
  testkit::qtApp();
  Labels labels = testing::shippedLabels();
  Messages messages(labels);
  const CatalogueContext context{messages, d, 1, 1252};
  folders({3, 1});
  for (const char* f : {"Offer.psf", "offer.psf"}) ASSERT_TRUE(testkit::writeFile(plat::path::join(common, f), "x"));
  sheets({});
  run("INSERT INTO datCoverlet VALUES (0, 'OFFER.psf', 1, '')");

  Script script;
  script.dialog(labels.get("CoverSheet1"), [&](DialogDriver& dlg) {
    EXPECT_EQ(dlg.items(SheetRegisterDialog::IdFiles), (std::vector<std::string>{"Offer.psf", "offer.psf"}));
    EXPECT_EQ(dlg.items(SheetRegisterDialog::IdFolders), (std::vector<std::string>{"F1", "F3"}));
    EXPECT_EQ(dlg.text(SheetRegisterDialog::IdFolderPath), common);
    // Listed, as the register holds another spelling, but refused.
    script.messageBox(plat::ui::id::Ok, labels.get("Message64"));
    dlg.click(plat::ui::IDOK);
    EXPECT_TRUE(dlg.isOpen());
    run("DELETE FROM datCoverlet");
    // Enter in the kind's box registers, as the register button does.
    dlg.choose(SheetRegisterDialog::IdFolders, 1).type(SheetRegisterDialog::IdKind, "Quote");
    dlg.press(plat::ui::vk::Return);
  });
  SheetRegisterDialog(context, common).DoModal();
  EXPECT_EQ(scalar("SELECT coverletno || '|' || psfname || '|' || foldaid || '|' || syurui FROM datCoverlet"),
            "0|Offer.psf|3|Quote");

  // A file that cannot be drawn as a sheet is refused with the reason, and
  // the dialog stays for another choice.
  CatalogueContext drawing = context;
  std::vector<std::string> tried;
  drawing.sheetDrawable = [&](const std::string& path) {
    tried.push_back(path);
    return false;
  };
  script.dialog(labels.get("CoverSheet1"), [&](DialogDriver& dlg) {
    script.messageBox(plat::ui::id::Ok, labels.get("Message65") + "\n" + labels.get("Message81"));
    dlg.click(plat::ui::IDOK);
    EXPECT_TRUE(dlg.isOpen());
    dlg.click(plat::ui::IDCANCEL);
  });
  SheetRegisterDialog(drawing, common).DoModal();
  EXPECT_EQ(tried, std::vector<std::string>{plat::path::join(common, "offer.psf")});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datCoverlet"), "1");

  // Nothing left to register and no folder: the placeholders, and no register.
  folders({});
  script.dialog(labels.get("CoverSheet1"), [&](DialogDriver& dlg) {
    EXPECT_EQ(dlg.items(SheetRegisterDialog::IdFolders), (std::vector<std::string>{labels.get("Message67")}));
    EXPECT_FALSE(dlg.enabled(plat::ui::IDOK));
    // Nor does Enter register the placeholder, from a list or the kind's box.
    dlg.press(plat::ui::vk::Return);
    dlg.type(SheetRegisterDialog::IdKind, "x").press(plat::ui::vk::Return);
    EXPECT_TRUE(dlg.isOpen());
    dlg.click(plat::ui::IDCANCEL);
  });
  SheetRegisterDialog(context, common).DoModal();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datCoverlet"), "1");

  // A new folder: OK waits for a name; a name in use is refused and the dialog stays.
  folders({1});
  script.dialog(labels.get("CoverSheet16"), [&](DialogDriver& dlg) {
    EXPECT_FALSE(dlg.enabled(plat::ui::IDOK));
    dlg.type(SheetFolderDialog::IdName, "  ");
    EXPECT_FALSE(dlg.enabled(plat::ui::IDOK));
    dlg.press(plat::ui::vk::Return);  // no name: Enter stores nothing
    EXPECT_TRUE(dlg.isOpen());
    dlg.type(SheetFolderDialog::IdName, "F1");
    script.messageBox(plat::ui::id::Ok, labels.get("Message69"));
    dlg.click(plat::ui::IDOK);
    EXPECT_TRUE(dlg.isOpen());
    EXPECT_EQ(dlg.focus(), SheetFolderDialog::IdName);
    dlg.type(SheetFolderDialog::IdName, "Letters");
    dlg.press(plat::ui::vk::Return);  // Enter in the name's box is OK
  });
  SheetFolderDialog(context, -1, "").DoModal();
  // Renamed: the name shown, OK disabled until it changes; a failed store keeps the dialog open.
  script.dialog(labels.get("CoverSheet17"), [&](DialogDriver& dlg) {
    EXPECT_EQ(dlg.text(SheetFolderDialog::IdName), "Letters");
    EXPECT_FALSE(dlg.enabled(plat::ui::IDOK));
    dlg.type(SheetFolderDialog::IdName, "Mail");
    run("CREATE TRIGGER no_rename BEFORE UPDATE ON datFolda BEGIN SELECT RAISE(ABORT, 'no'); END");
    script.messageBox(plat::ui::id::Ok, labels.get("Message11"));
    dlg.click(plat::ui::IDOK);
    EXPECT_TRUE(dlg.isOpen());
    run("DROP TRIGGER no_rename");
    dlg.click(plat::ui::IDOK);
  });
  SheetFolderDialog(context, 2, "Letters").DoModal();
  EXPECT_EQ(scalar("SELECT group_concat(foldaid || ':' || foldaname, ' ') FROM datFolda WHERE foldaid BETWEEN 1 AND 99"),
            "1:F1 2:Mail");
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
}  // namespace dispatcher
