// The File menu and its dialogs with real SQLite files: sheet and group
// numbers, names in bytes of the code page, the save, open and delete
// dialogs driven by clicks and keys, the group and registration dialogs,
// saves that fail as a whole, and the fax sender beside the designer in
// other processes: registering at the same moment, and listing and
// rendering a sheet the designer saved.
#include "command_support.h"

#include <coverlet/designer/group_dialogs.h>
#include <coverlet/designer/register_dialog.h>
#include <coverlet/designer/sheet_dialogs.h>
#include <coverlet/designer/sheet_groups.h>
#include <coverlet/designer/sheet_register.h>
#include <coverlet/fax_database.h>
#include <faxtools/sheet_register.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/busy_cursors.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace coverlet::designer::testing {
namespace {

namespace fs = std::filesystem;
namespace pu = plat::ui;
namespace db = plat::db;
using pu::script::ControlDriver;
using pu::script::DialogDriver;
using pu::script::Script;
using W = DesignerWindow;
using Dlg = SheetFileDialog;

// ---- the database as the tests set it up and read it back ----

class Catalogue {
 public:
  explicit Catalogue(const std::string& path) { EXPECT_EQ(db::Database::open(path, d_), db::Result::Ok) << path; }
  void exec(const std::string& sql, const db::Params& p = {}) { ASSERT_EQ(d_.execute(sql, p), db::Result::Ok) << sql; }
  void groups(std::initializer_list<std::pair<int, const char*>> rows, int country = 1) {
    for (auto [id, name] : rows) exec("INSERT INTO datFolda VALUES (?, ?, ?)", {id, std::string(name), country});
  }
  void sheet(int no, const std::string& name, int group, const std::string& kind = "") {
    exec("INSERT INTO datCoverlet VALUES (?, ?, ?, ?)", {no, name, group, kind});
  }
  // "number name group kind" of each row, by number.
  std::vector<std::string> sheets() {
    std::vector<std::string> out;
    d_.forEach("SELECT coverletno, psfname, foldaid, syurui FROM datCoverlet ORDER BY coverletno", {},
               [&](const std::vector<db::Value>& r) {
                 out.push_back(r[0].asText() + " " + r[1].asText() + " " + r[2].asText() + " " +
                               (r[3].isNull() ? "(null)" : r[3].asText()));
                 return true;
               });
    return out;
  }
  // The twelve flags of a sheet's recipient ("1") or sender ("0") row.
  std::string flags(int no, const char* which) {
    std::string out;
    d_.forEach("SELECT nameflg || comflg || addflg || syozokuflg || yakuflg || ntelflg || gtelflg || nfaxflg || "
               "gfaxflg || mailaddflg || countryflg || keisyouflg FROM datHyouji WHERE coverletno = ? AND hassinck = ?",
               {no, std::string(which)}, [&](const std::vector<db::Value>& r) {
                 out += r[0].asText();
                 return true;
               });
    return out;
  }
  int64_t count(const std::string& sql) {
    db::Value v;
    EXPECT_EQ(d_.scalar(sql, {}, v), db::Result::Ok);
    return v.asInteger();
  }
  db::Database& database() { return d_; }

 private:
  db::Database d_;
};

// ---- numbers and names ----

class CatalogueTest : public DesignerTest {};

TEST_F(CatalogueTest, SheetAndGroupNumbersAreTheLowestFree) {
  struct Case {
    std::vector<int> used;
    int next;
  };
  for (const Case& c : {Case{{}, 0}, Case{{0, 1, 2}, 3}, Case{{0, 2, 3}, 1}, Case{{1, 2, 3}, 0}, Case{{5}, 0}}) {
    Catalogue cat(program.databasePath);
    cat.exec("DELETE FROM datCoverlet");
    for (int n : c.used) cat.sheet(n, "s" + std::to_string(n) + ".psf", 1);
    EXPECT_EQ(nextCoverletNo(cat.database()), c.next) << ::testing::PrintToString(c.used);
  }
  struct Groups {
    std::vector<int> used;
    int next;
  };
  for (const Groups& g : {Groups{{1, 2, 4}, 3}, Groups{{3, 7}, 1}, Groups{{1, 2, 3, 4, 5}, 6}}) {
    Catalogue cat(program.databasePath);
    cat.exec("DELETE FROM datFolda WHERE foldaid > 0");
    for (int n : g.used) cat.groups({{n, ("g" + std::to_string(n)).c_str()}});
    cat.groups({{g.next == 1 ? 2 : 1, "other country"}}, 81);  // never counts
    ASSERT_EQ(saveGroup(program.databasePath, 1, -1, "new", 1252), GroupSave::Saved);
    EXPECT_EQ(cat.count("SELECT foldaid FROM datFolda WHERE foldaname = 'new'"), g.next);
  }
  // Full ranges: 99 groups, 32768 sheet numbers; never a wrapped number.
  Catalogue cat(program.databasePath);
  cat.exec("DELETE FROM datFolda WHERE foldaid > 0");
  cat.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
           "INSERT INTO datFolda SELECT i, 'g' || i, 1 FROM n");
  EXPECT_EQ(saveGroup(program.databasePath, 1, -1, "one more", 1252), GroupSave::Full);
  cat.exec("DELETE FROM datCoverlet");
  cat.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
           "INSERT INTO datCoverlet SELECT i, 's' || i || '.psf', 1, '' FROM n");
  EXPECT_FALSE(nextCoverletNo(cat.database()));
  EXPECT_EQ(registerSheet(program.databasePath, "full.psf", {1, ""}, {}, [] { return true; }), RegisterEnd::NumbersFull);
}

// The length of a UTF-8 text in code page 932, as iconv counts it.
size_t cp932Bytes(const std::string& root, const std::string& utf8) {
  const std::string in = plat::path::join(root, "in.txt"), out = plat::path::join(root, "out.txt");
  EXPECT_TRUE(testkit::writeFile(in, utf8));
  EXPECT_EQ(testkit::runTool({"iconv", "-f", "UTF-8", "-t", "CP932", in}, out).exitCode, 0);
  return testkit::readFile(out).size();
}

TEST_F(CatalogueTest, SheetAndGroupNamesCountBytesOfTheCodePage) {
  const std::string e = ".psf";
  struct Case {
    std::string typed, name;
  };
  std::string twentyThree, twentyFour;
  for (int i = 0; i < 23; ++i) twentyThree += "漢";
  twentyFour = twentyThree + "字";
  const Case cases[] = {
      {"Abc", "Abc.psf"},         {"Abc.psf", "Abc.psf"},   {"Abc.psf.psf", "Abc.psf"},
      {"Ab.psfc", "Ab.psf"},      {"Abc.PSF", "Abc.PSF.psf"}, {".psf", ".psf"},
      {"O'Neil", "O'Neil.psf"},   {twentyFour, twentyThree + ".psf"},
      {std::string(45, 'a') + "漢", std::string(45, 'a') + ".psf"},  // the character that would pass 46 goes whole
  };
  for (const Case& c : cases) EXPECT_EQ(sheetNameOf(c.typed, e, 932), c.name) << c.typed;
  EXPECT_EQ(cp932Bytes(rootPath(""), twentyThree), 46u);
  EXPECT_EQ(sheetNameOf(std::string(50, 'b'), e, 1252), std::string(46, 'b') + e);
  EXPECT_EQ(sheetNameOf(std::string(46, 'e') + "é", e, 1252), std::string(46, 'e') + e);
  for (char refused : std::string("\";*,?|\\/:><")) EXPECT_FALSE(nameCharsAllowed(std::string("a") + refused)) << refused;
  EXPECT_TRUE(nameCharsAllowed("a b'c.d-e_f(1)"));
  EXPECT_TRUE(nameCharsAllowed("漢字"));

  // Group names: tested trimmed and with letter case folded, stored as
  // typed and cut to 32 bytes.
  Catalogue cat(program.databasePath);
  ASSERT_EQ(saveGroup(program.databasePath, 81, -1, " Letters ", 932), GroupSave::Saved);
  EXPECT_EQ(saveGroup(program.databasePath, 81, -1, "letters", 932), GroupSave::Taken);
  EXPECT_EQ(saveGroup(program.databasePath, 81, -1, "送付状", 932), GroupSave::Taken) << "the root's name";
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += "字";
  seventeen = sixteen + "漢";
  ASSERT_EQ(saveGroup(program.databasePath, 81, -1, seventeen, 932), GroupSave::Saved);
  EXPECT_EQ(saveGroup(program.databasePath, 81, -1, sixteen + "字", 932), GroupSave::Taken) << "alike in 32 bytes";
  EXPECT_EQ(saveGroup(program.databasePath, 1, -1, "letters", 1252), GroupSave::Saved) << "another country";
  const auto groups = readGroups(program.databasePath, 81);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0].name, " Letters ");
  EXPECT_EQ((*groups)[1].name, sixteen);
  EXPECT_EQ(cp932Bytes(rootPath(""), (*groups)[1].name), 32u);
  EXPECT_EQ(saveGroup(program.databasePath, 81, 2, "O'Brien", 932), GroupSave::Saved);
  EXPECT_EQ(readGroups(program.databasePath, 81)->at(1).name, "O'Brien");
  EXPECT_EQ(saveGroup(program.databasePath, 81, 42, "gone", 932), GroupSave::Gone);
}

TEST_F(CatalogueTest, DeletionTakesOnlyPlainNamesAndRowsAndFileTogether) {
  Catalogue cat(program.databasePath);
  cat.sheet(0, "a.psf", 1);
  cat.exec("INSERT INTO datHyouji (coverletno, hassinck) VALUES (0, '1'), (0, '0')");
  ASSERT_TRUE(testkit::writeFile(plat::path::join(common, "a.psf"), "[FILEINFO]\r\nSize=02340\r\n"));
  const std::string outside = rootPath("outside.psf");
  ASSERT_TRUE(testkit::writeFile(outside, "keep"));
  for (const std::string& crafted : {std::string("../outside.psf"), outside, std::string(".."), std::string("x.txt"),
                                     std::string("a\\..\\b.psf")})
    EXPECT_EQ(deleteSheet(program.databasePath, common, crafted, ".psf"), DeleteEnd::NotPlain) << crafted;
  EXPECT_TRUE(fs::exists(outside));

  // A file that cannot be removed keeps its rows; then both go.
  const std::string dir = plat::path::join(common, "b.psf");
  ASSERT_TRUE(plat::path::ensureFolder(dir));
  cat.sheet(1, "b.psf", 1);
  EXPECT_EQ(deleteSheet(program.databasePath, common, "b.psf", ".psf"), DeleteEnd::FileFailed);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datCoverlet WHERE coverletno = 1"), 1);
  EXPECT_EQ(deleteSheet(program.databasePath, common, "A.PSF", ".psf"), DeleteEnd::Deleted) << "the row by its folded name";
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datCoverlet WHERE coverletno = 0"), 0);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datHyouji"), 0);
  EXPECT_TRUE(fs::exists(plat::path::join(common, "a.psf"))) << "the file is named exactly";
  EXPECT_EQ(deleteSheet(program.databasePath, common, "a.psf", ".psf"), DeleteEnd::Deleted) << "no row, the file";
  EXPECT_FALSE(fs::exists(plat::path::join(common, "a.psf")));

  // Lists leave out what is no plain name, and the work files.
  cat.sheet(5, "../outside.psf", 1);
  cat.sheet(6, " c.psf ", 2);
  std::vector<std::string> names;
  ASSERT_TRUE(readSheetNames(program.databasePath, -1, ".psf", names));
  EXPECT_EQ(names, (std::vector<std::string>{"b.psf", "c.psf"}));
  ASSERT_TRUE(readSheetNames(program.databasePath, 2, ".psf", names));
  EXPECT_EQ(names, (std::vector<std::string>{"c.psf"}));
  for (const char* f : {"tmpfile.psf", "CStmp.psf", "c.psf", "d.psf", "e.PSF"})
    ASSERT_TRUE(testkit::writeFile(plat::path::join(common, f), "x"));
  ASSERT_TRUE(unregisteredSheetFiles(program.databasePath, common, ".psf", names));
  EXPECT_EQ(names, (std::vector<std::string>{"d.psf", "e.PSF"}));
}

TEST_F(CatalogueTest, FlagsFollowThePresenceKeys) {
  const std::string text = "[FILEINFO]\r\nSize=02340\r\n[S_SEL]\r\nTOP0=10\r\nTOP8=\r\nTOP3=@@@@@@\r\n[H_SEL]\r\n";
  const FieldFlags f = fieldFlagsOfFile(text, program.labels);
  std::string r, s;
  for (bool b : f.recipient) r += b ? '1' : '2';
  for (bool b : f.sender) s += b ? '1' : '2';
  EXPECT_EQ(r, "122222221222") << "an empty value is present, six '@' absent";
  EXPECT_EQ(s, "222222222222");
  ASSERT_EQ(registerSheetFile(program.databasePath, "x.psf", {1, "Memo"}, f), RegisterEnd::Done);
  Catalogue cat(program.databasePath);
  EXPECT_EQ(cat.flags(0, "1"), r);
  EXPECT_EQ(cat.flags(0, "0"), s);
  EXPECT_EQ(registerSheetFile(program.databasePath, "X.PSF", {1, ""}, f), RegisterEnd::Taken);
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"0 x.psf 1 Memo"}));
}

TEST_F(CatalogueTest, TheGroupTreeStandsWithoutItsRootRowOrWithTwo) {
  Catalogue cat(program.databasePath);
  cat.groups({{2, "B"}, {1, "A"}, {150, "phone book"}});
  auto tree = readGroupTree(program.databasePath, 1);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->root, "Cover sheets");
  ASSERT_EQ(tree->groups.size(), 2u);
  EXPECT_EQ(tree->groups[0].name, "B") << "in table order";
  cat.exec("DELETE FROM datFolda WHERE foldaid = 0 AND countrycode = 1");
  tree = readGroupTree(program.databasePath, 1);
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->root);
  EXPECT_EQ(tree->groups.size(), 2u);
  EXPECT_FALSE(readGroupTree(rootPath("none.mdb"), 1));
}

// ---- the fax sender in other processes ----

// The test program run again as a helper: NORVALENT_COVERLET_HELPER names
// what it does, the other variables where.
constexpr int kRegistrations = 120;  // each helper's

std::string helperArg(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

TEST(CatalogueHelper, RunsWhenAProcessOfATestAsksForIt) {
  const std::string mode = helperArg("NORVALENT_COVERLET_HELPER");
  if (mode.empty()) GTEST_SKIP() << "a helper of other tests";
  const std::string database = helperArg("NORVALENT_COVERLET_DB");
  if (mode == "designer" || mode == "sender") {
    // Registrations as fast as they come, each its own visit.
    for (int i = 0; i < kRegistrations; ++i) {
      const std::string name = mode + std::to_string(i) + ".psf";
      if (mode == "designer") {
        ASSERT_EQ(registerSheetFile(database, name, {1, ""}, {}), RegisterEnd::Done) << name;
      } else {
        db::Database d;
        ASSERT_EQ(db::Database::open(database, d), db::Result::Ok);
        ASSERT_EQ(dispatcher::registerCoverSheet(d, name, 1, "", 1252), dispatcher::SheetRegister::Registered) << name;
      }
    }
    return;
  }
  // "list": the sheets of a group as the send panel lists them, each
  // rendered as the fax sender renders a cover page.
  const std::string common = helperArg("NORVALENT_COVERLET_COMMON"), out = helperArg("NORVALENT_COVERLET_OUT");
  db::Database d;
  ASSERT_EQ(db::Database::open(database, d), db::Result::Ok);
  std::ofstream report(out);
  const std::optional<PhonebookParticulars> own = ownEntry(d);
  const CoverFieldRecord sender = senderRecord(own ? &*own : nullptr);
  ASSERT_EQ(d.forEach("SELECT psfname FROM datCoverlet WHERE foldaid = ? ORDER BY coverletno",
                      {std::stoi(helperArg("NORVALENT_COVERLET_GROUP"))},
                      [&](const std::vector<db::Value>& row) {
                        const std::string name = row[0].asText();
                        const RenderedPage page = renderCoverPage(plat::path::join(common, name), out + ".tif",
                                                                  emptyRecord(), sender, "Comment", "Subject");
                        report << name << " " << page.result << "\n" << page.info;
                        return true;
                      }),
            db::Result::Ok);
}

plat::process::StartOptions helperOptions(const std::vector<std::string>& vars) {
  std::vector<std::string> env = plat::process::currentEnvironment();
  env.insert(env.end(), vars.begin(), vars.end());
  plat::process::StartOptions o;
  o.environment = env;
  return o;
}

TEST_F(CatalogueTest, TheFaxSenderAndTheDesignerRegisterAtOnceWithoutSharingANumber) {
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  plat::process::Process a, b;
  const std::string dbVar = "NORVALENT_COVERLET_DB=" + program.databasePath;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{exe, "--gtest_filter=CatalogueHelper.*"},
                                          helperOptions({"NORVALENT_COVERLET_HELPER=designer", dbVar}), a),
            plat::ipc::Result::Ok);
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{exe, "--gtest_filter=CatalogueHelper.*"},
                                          helperOptions({"NORVALENT_COVERLET_HELPER=sender", dbVar}), b),
            plat::ipc::Result::Ok);
  for (plat::process::Process* p : {&a, &b}) {
    ASSERT_TRUE(p->wait(120000).signalled());
    EXPECT_EQ(p->exitCode(), 0u);
  }
  Catalogue cat(program.databasePath);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datCoverlet"), 2 * kRegistrations);
  EXPECT_EQ(cat.count("SELECT COUNT(DISTINCT coverletno) FROM datCoverlet"), 2 * kRegistrations);
  EXPECT_EQ(cat.count("SELECT MAX(coverletno) FROM datCoverlet"), 2 * kRegistrations - 1);
  EXPECT_EQ(cat.count("SELECT COUNT(DISTINCT coverletno) FROM datHyouji"), kRegistrations);
}

// ---- the dialogs and the File menu ----

class FileCommandTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    Catalogue cat(program.databasePath);
    cat.groups({{1, "Letters"}, {3, "Memos"}});
    cat.groups({{1, "Andere"}}, 81);
  }
  // The save dialog: a group node of the tree (1 the first group), the
  // name typed, and OK.
  static std::function<void(DialogDriver&)> saveAs(int node, std::string name, std::string kind = {}) {
    return [node, name, kind](DialogDriver& d) {
      ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, node - 1});
      d.type(Dlg::IdName, name);
      if (!kind.empty()) d.type(Dlg::IdKind, kind);
      d.click(pu::IDOK);
    };
  }
  static std::function<void(DialogDriver&)> saveAsFn(int node, std::string name) { return saveAs(node, name); }
  std::string title(int label) { return program.labels.get(label); }
  static std::vector<std::string> listed(DialogDriver& d) {
    ControlDriver list(d.window(), Dlg::IdList);
    std::vector<std::string> out;
    for (int i = 0; i < list.itemCount(); ++i) out.push_back(list.itemText(i));
    return out;
  }
};

// A new installation's database has the root of the groups and no group:
// Save As offers to make the first group, chooses it, and the sheet is
// saved in it.  Declined, the dialog says why OK stays off.
class FirstSaveTest : public CommandTest {};

TEST_F(FirstSaveTest, SaveAsOffersTheFirstGroupOnANewInstallation) {
  open();
  choose(W::IdEdit + 8);
  const Labels& l = program.labels;
  {
    Script script;
    script.messageBox(pu::id::No, l.get(185));
    script.dialog(l.get(5), [&](DialogDriver& d) {
      EXPECT_FALSE(d.enabled(pu::IDOK));
      EXPECT_EQ(d.text(Dlg::IdGroupHint), l.get(187));
      EXPECT_TRUE(d.visible(Dlg::IdGroupHint));
      d.click(pu::IDCANCEL);
    });
    choose(W::IdFile + 2);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_FALSE(m().sheetSaved);
  {
    Script script;
    script.messageBox(pu::id::Yes, l.get(185));
    script.dialog(l.get(82), [](DialogDriver& d) {
      d.type(GroupNameDialog::IdName, "Letters");
      d.click(pu::IDOK);
    });
    script.dialog(l.get(5), [&](DialogDriver& d) {
      EXPECT_EQ(d.text(Dlg::IdGroupHint), "");  // the new group is chosen
      d.type(Dlg::IdName, "First");
      EXPECT_TRUE(d.enabled(pu::IDOK));
      d.click(pu::IDOK);
    });
    choose(W::IdFile + 2);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(m().sheetSaved);
  Catalogue cat(program.databasePath);
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"0 First.psf 1 "}));
}

TEST_F(FileCommandTest, SaveAsSaysWhyOkWaitsUntilAGroupIsChosen) {
  open();
  choose(W::IdEdit + 8);
  const Labels& l = program.labels;
  Script script;
  script.dialog(l.get(5), [&](DialogDriver& d) {
    d.type(Dlg::IdName, "Note");
    EXPECT_FALSE(d.enabled(pu::IDOK));
    EXPECT_EQ(d.text(Dlg::IdGroupHint), l.get(186));
    ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 0});
    EXPECT_EQ(d.text(Dlg::IdGroupHint), "");
    EXPECT_TRUE(d.enabled(pu::IDOK));
    d.click(pu::IDCANCEL);
  });
  choose(W::IdFile + 2);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(FileCommandTest, ASavedSheetIsListedAndRenderedByTheFaxSender) {
  open();
  choose(W::IdRecipient + 0);
  choose(W::IdRecipient + 8);
  choose(W::IdSender + 0);
  choose(W::IdEdit + 7);
  {
    Script script;
    script.dialog(title(5), saveAs(2, "Quarterly", "Memo"));
    choose(W::IdFile + 2);  // an unnamed sheet: Save As
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_EQ(m().sheetFolderId, 3);
  EXPECT_EQ(w().windowTitle().toStdString(), title(1) + " Quarterly.psf");
  Catalogue cat(program.databasePath);
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"0 Quarterly.psf 3 Memo"}));
  EXPECT_EQ(cat.flags(0, "1"), "122222221222");
  EXPECT_EQ(cat.flags(0, "0"), "122222222222");

  const std::string out = rootPath("listed.txt");
  plat::process::Process reader;
  ASSERT_EQ(plat::process::Process::start(
                std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=CatalogueHelper.*"},
                helperOptions({"NORVALENT_COVERLET_HELPER=list", "NORVALENT_COVERLET_DB=" + program.databasePath,
                               "NORVALENT_COVERLET_COMMON=" + common, "NORVALENT_COVERLET_GROUP=3",
                               "NORVALENT_COVERLET_OUT=" + out}),
                reader),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(reader.wait(120000).signalled());
  ASSERT_EQ(reader.exitCode(), 0u);
  const std::string report = testkit::readFile(out);
  EXPECT_EQ(report.rfind("Quarterly.psf 0\n", 0), 0u) << report;
  EXPECT_NE(report.find("Image Width: 1728 Image Length: 2287"), std::string::npos) << report;
}

TEST_F(FileCommandTest, TheSaveDialogChecksTheNameAndTheGroup) {
  Catalogue cat(program.databasePath);
  cat.sheet(0, "Old.psf", 1);
  cat.sheet(1, "Other.psf", 3);
  open();
  choose(W::IdEdit + 8);
  const Labels& l = program.labels;
  struct Case {
    const char* what;
    std::function<void(DialogDriver&)> drive;
    std::vector<std::pair<int, std::string>> boxes;  // answers, by text
    std::string saved;                               // "" for none
  };
  const Case cases[] = {
      {"a blank name: nothing",
       [](DialogDriver& d) {
         ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 0});
         d.type(Dlg::IdName, "   ").click(pu::IDOK);
         EXPECT_TRUE(d.isOpen());
         d.click(pu::IDCANCEL);
       },
       {}, ""},
      {"a refused character",
       [](DialogDriver& d) {
         ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 0});
         d.type(Dlg::IdName, "a/b").click(pu::IDOK);
         EXPECT_EQ(d.focus(), int(Dlg::IdName));
         d.click(pu::IDCANCEL);
       },
       {{pu::id::Ok, l.get(176)}}, ""},
      {"the root chosen: OK stays off",
       [](DialogDriver& d) {
         ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0});
         d.type(Dlg::IdName, "x");
         EXPECT_FALSE(d.enabled(pu::IDOK));
         d.click(pu::IDCANCEL);
       },
       {}, ""},
      {"the name in the same group, Cancel at the question, then Cancel",
       [](DialogDriver& d) {
         ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 0});
         d.type(Dlg::IdName, "old").click(pu::IDOK);
         EXPECT_TRUE(d.isOpen());
         d.click(pu::IDCANCEL);
       },
       {{pu::id::Cancel, l.get(167)}}, ""},
      {"the name in another group, OK: the row moves to the chosen group", saveAsFn(1, "Other"),
       {{pu::id::Ok, l.get(178)}}, "1 Other.psf 1 "},
      {"an apostrophe stays one", saveAsFn(2, "O'Neil"), {}, "2 O'Neil.psf 3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m().sheetSaved = m().saveCancelled = false;
    Script script;
    for (const auto& [answer, text] : c.boxes) script.messageBox(answer, text);
    script.dialog(title(5), c.drive);
    const bool saved = w().saveAsCommand();
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(saved, !c.saved.empty());
    EXPECT_EQ(m().saveCancelled, c.saved.empty());
    EXPECT_EQ(m().sheetSaved, !c.saved.empty());
    if (c.saved.empty()) continue;
    const std::vector<std::string> rows = cat.sheets();
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.saved), rows.end()) << ::testing::PrintToString(rows);
  }
  EXPECT_TRUE(fs::exists(plat::path::join(common, "O'Neil.psf")));
  // Save As again starts in the sheet's group with its entry current and
  // proposes its base name.
  Script script;
  script.dialog(title(5), [](DialogDriver& d) {
    EXPECT_EQ(d.text(Dlg::IdName), "O'Neil");
    EXPECT_EQ(ControlDriver(d.window(), Dlg::IdList).itemText(ControlDriver(d.window(), Dlg::IdList).current()),
              "O'Neil.psf");
    EXPECT_TRUE(d.enabled(pu::IDOK));
    d.click(pu::IDCANCEL);
  });
  EXPECT_FALSE(w().saveAsCommand());
}

TEST_F(FileCommandTest, AFailedSaveKeepsTheSheetUnsavedAndTheRegisterAsItWas) {
  open();
  choose(W::IdEdit + 8);
  // The file cannot be written: a folder stands in its place.
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::join(common, "Blocked.psf")));
  {
    Script script;
    script.dialog(title(5), saveAs(1, "Blocked"));
    script.messageBox(pu::id::Ok, program.labels.get(156));
    EXPECT_FALSE(w().saveCommand());
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_FALSE(m().sheetSaved);
  EXPECT_EQ(m().sheetName, "");
  Catalogue cat(program.databasePath);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datCoverlet"), 0) << "the new row is undone";
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datHyouji"), 0);
  // The database gone at a save: a message, nothing written.
  m().sheetName = "Fine.psf";
  fs::rename(program.databasePath, program.databasePath + ".away");
  {
    Script script;
    script.messageBox(pu::id::Ok, program.labels.get(165));
    EXPECT_FALSE(w().saveCommand());
    EXPECT_EQ(script.unanswered(), 0u);
  }
  fs::rename(program.databasePath + ".away", program.databasePath);
  EXPECT_FALSE(fs::exists(plat::path::join(common, "Fine.psf")));
  EXPECT_FALSE(m().sheetSaved);
}

TEST_F(FileCommandTest, AnUnreadableDatabaseIsSaidOnceInEachPlaceAndChangesNothing) {
  writeSheet("Letter.psf", "[FILEINFO]\r\nSize=02340\r\n[H_SEL]\r\nTOP0=10\r\n");
  Catalogue(program.databasePath).sheet(0, "Letter.psf", 1, "Business");
  fs::rename(program.databasePath, program.databasePath + ".away");
  const std::string unreadable = program.labels.get(180);
  {
    Script script;
    script.messageBox(pu::id::Ok, unreadable);  // the command line's sheet looked up
    open("Letter.psf");
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(m().sheetName, "Letter.psf");
  EXPECT_EQ(m().sheetFolderId, 0);
  EXPECT_TRUE(m().senderChecked[0]);
  const auto nothingListed = [](DialogDriver& d) {
    EXPECT_TRUE(listed(d).empty());
    EXPECT_FALSE(d.enabled(pu::IDOK));
    d.click(pu::IDCANCEL);
  };
  struct Place {
    int command, title;
  };
  for (const Place p : {Place{W::IdFile + 1, 3}, Place{W::IdFile + 4, 20}}) {
    SCOPED_TRACE(p.title);
    Script script;
    script.messageBox(pu::id::Ok, unreadable);
    script.dialog(title(p.title), nothingListed);
    choose(p.command);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  {
    Script script;
    script.messageBox(pu::id::Ok, unreadable);
    script.dialog(title(84), [](DialogDriver& d) {
      EXPECT_TRUE(d.items(GroupListDialog::IdGroups).empty());
      d.click(pu::IDCANCEL);
    });
    script.messageBox(pu::id::Ok, unreadable);
    script.dialog(title(140), [](DialogDriver& d) {
      EXPECT_FALSE(d.enabled(pu::IDOK));
      d.click(pu::IDCANCEL);
    });
    choose(W::IdFile + 5);
    choose(W::IdFile + 6);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(m().sheetName, "Letter.psf");
  EXPECT_TRUE(m().senderChecked[0]);
  EXPECT_FALSE(fs::exists(program.databasePath)) << "no database made in its place";
  fs::rename(program.databasePath + ".away", program.databasePath);
  EXPECT_EQ(Catalogue(program.databasePath).sheets(), (std::vector<std::string>{"0 Letter.psf 1 Business"}));
  EXPECT_TRUE(fs::exists(plat::path::join(common, "Letter.psf")));
}

TEST_F(FileCommandTest, NewOpenAndDeleteThroughTheMenu) {
  Catalogue cat(program.databasePath);
  writeSheet("Letter.psf", "[FILEINFO]\r\nSize=02340\r\n[H_SEL]\r\nTOP0=10\r\n");
  cat.sheet(0, "Letter.psf", 1, "Business");
  cat.sheet(1, "../escape.psf", 1);
  open();
  // New on a changed sheet: Cancel keeps it, No clears it, Yes saves and
  // clears it even when the save's name dialog is cancelled.
  struct Question {
    int answer;
    bool cleared, saveCancelled;
  };
  for (const Question q : {Question{pu::id::Cancel, false, false}, Question{pu::id::No, true, false},
                           Question{pu::id::Yes, true, true}}) {
    SCOPED_TRACE(q.answer);
    choose(W::IdEdit + 8);
    m().saveCancelled = false;
    Script script;
    script.messageBox(q.answer, program.labels.get(151));
    if (q.answer == pu::id::Yes) script.dialog(title(5), [](DialogDriver& d) { d.click(pu::IDCANCEL); });
    choose(W::IdFile + 0);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(m().textFrameCount, q.cleared ? 0 : 1);
    EXPECT_EQ(m().saveCancelled, q.saveCancelled);
    if (!q.cleared) choose(W::IdEdit + 4);  // the frame deleted again
  }
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_EQ(w().windowTitle().toStdString(), title(1));

  // Open lists the group's plain names; a double click on an empty group
  // closes as cancelled.
  {
    Script script;
    script.dialog(title(3), [&](DialogDriver& d) {
      EXPECT_EQ(listed(d), (std::vector<std::string>{"Letter.psf"}));
      ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 1});
      EXPECT_TRUE(listed(d).empty());
      EXPECT_FALSE(d.enabled(pu::IDOK));
      QWidget* list = d.form()->GetDlgItem<QTreeWidget>(Dlg::IdList)->viewport();
      QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(20, 20));
    });
    choose(W::IdFile + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(m().sheetName, "");
  }
  {
    Script script;
    script.dialog(title(3), [](DialogDriver& d) {
      ControlDriver(d.window(), Dlg::IdTree).clickTreeItem({0, 0});
      ControlDriver(d.window(), Dlg::IdList).doubleClickItem(0);
    });
    choose(W::IdFile + 1);
  }
  EXPECT_EQ(m().sheetName, "Letter.psf");
  EXPECT_EQ(m().sheetFolderId, 1);
  EXPECT_EQ(m().sheetKind, "Business");
  EXPECT_TRUE(m().senderChecked[0]);

  // Delete the open sheet: rows and file go, the designer keeps it.
  {
    Script script;
    script.dialog(title(20), [&](DialogDriver& d) {
      d.click(pu::IDOK);
      EXPECT_TRUE(listed(d).empty());
      EXPECT_FALSE(d.enabled(pu::IDOK));
      d.click(pu::IDCANCEL);
    });
    script.messageBox(pu::id::Ok, program.labels.get(157) + "\rLetter.psf");
    choose(W::IdFile + 4);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_FALSE(fs::exists(plat::path::join(common, "Letter.psf")));
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"1 ../escape.psf 1 "}));
  EXPECT_EQ(m().sheetName, "Letter.psf");
  // A later save registers it anew with its group and kind.
  EXPECT_TRUE(w().saveCommand());
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"0 Letter.psf 1 Business", "1 ../escape.psf 1 "}));
}

TEST_F(FileCommandTest, GroupsAreAddedRenamedAndDeletedInTheirDialogs) {
  Catalogue cat(program.databasePath);
  cat.sheet(0, "held.psf", 3);
  cat.exec("INSERT INTO datFolda VALUES (4, 'Foreign', 81)");
  cat.sheet(1, "foreign.psf", 4);  // a sheet of another country's group 4
  cat.groups({{4, "Empty"}});
  open();
  using G = GroupListDialog;
  using N = GroupNameDialog;
  Script script;
  script.dialog(title(84), [&](DialogDriver& list) {
    EXPECT_EQ(list.items(G::IdGroups), (std::vector<std::string>{"Letters", "Memos", "Empty"}));
    // Add: OK stays off until a name is typed; a taken name is refused.
    Script inner;
    inner.dialog(title(82), [&](DialogDriver& name) {
      EXPECT_FALSE(name.enabled(pu::IDOK));
      name.type(N::IdName, " memos ");
      name.click(pu::IDOK);
      EXPECT_TRUE(name.isOpen());
      name.type(N::IdName, "  Quotes").click(pu::IDOK);
    });
    inner.messageBox(pu::id::Ok, program.labels.get(169));
    list.click(G::IdAdd);
    EXPECT_EQ(list.items(G::IdGroups), (std::vector<std::string>{"Letters", "  Quotes", "Memos", "Empty"}));
    // Delete: refused while a sheet holds the number, also another
    // country's sheet of that number.
    Script refused;
    refused.messageBox(pu::id::Ok, program.labels.get(161));
    list.choose(G::IdGroups, 2).click(G::IdDelete);
    refused.messageBox(pu::id::Ok, program.labels.get(161));
    list.choose(G::IdGroups, 3).click(G::IdDelete);
    EXPECT_EQ(refused.unanswered(), 0u);
    cat.exec("DELETE FROM datCoverlet WHERE coverletno = 1");
    list.choose(G::IdGroups, 3).click(G::IdDelete);
    EXPECT_EQ(list.items(G::IdGroups).size(), 3u);
    EXPECT_EQ(list.selection(G::IdGroups), 0);
    // Rename a group another program deleted meanwhile: said, and read again.
    cat.exec("DELETE FROM datFolda WHERE foldaid = 1 AND countrycode = 1");
    Script gone;
    gone.dialog(title(95), [](DialogDriver& name) {
      EXPECT_EQ(name.text(N::IdName), "Letters");
      name.type(N::IdName, "Post").click(pu::IDOK);
    });
    gone.messageBox(pu::id::Ok, program.labels.get(184));
    list.choose(G::IdGroups, 0).click(G::IdRename);
    EXPECT_EQ(list.items(G::IdGroups), (std::vector<std::string>{"  Quotes", "Memos"}));
    list.click(pu::IDCANCEL);
  });
  choose(W::IdFile + 5);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(cat.count("SELECT foldaid FROM datFolda WHERE foldaname = '  Quotes'"), 2);
}

// The group list's writes run while another connection holds the fax
// database's write lock: each waits under the wait cursor until the lock
// goes (after three pauses of the busy wait), does its work, and the
// cursor is the usual one again.
TEST_F(FileCommandTest, GroupWritesWaitingForAHeldLockShowTheWaitCursor) {
  Catalogue cat(program.databasePath);
  cat.groups({{4, "Empty"}});
  open();
  using G = GroupListDialog;
  using N = GroupNameDialog;
  const auto whileHeld = [&](const char* what, const std::function<void()>& command) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(dbfixture::waitsUnderTheWaitCursor(program.databasePath, command));
  };
  Script script;
  script.dialog(title(84), [&](DialogDriver& list) {
    Script inner;
    inner.dialog(title(82), [](DialogDriver& name) { name.type(N::IdName, "Quotes").click(pu::IDOK); });
    whileHeld("add", [&] { list.click(G::IdAdd); });
    EXPECT_EQ(inner.unanswered(), 0u);
    whileHeld("delete", [&] { list.choose(G::IdGroups, "Empty").click(G::IdDelete); });
    list.click(pu::IDCANCEL);
  });
  choose(W::IdFile + 5);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datFolda WHERE foldaname = 'Quotes'"), 1);
  EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datFolda WHERE foldaname = 'Empty'"), 0);
}

TEST_F(FileCommandTest, TheGroupListOffersWhatCanBeDoneFromNoGroupToNinetyNine) {
  Catalogue cat(program.databasePath);
  cat.exec("DELETE FROM datFolda WHERE foldaid > 0 AND countrycode = 1");
  open();
  using G = GroupListDialog;
  using N = GroupNameDialog;
  const auto states = [](DialogDriver& list) {
    std::string out;
    for (int id : {int(G::IdGroups), int(G::IdAdd), int(G::IdRename), int(G::IdDelete)})
      out += list.enabled(id) ? '1' : '0';
    return out;
  };
  {
    Script script;
    script.dialog(title(84), [&](DialogDriver& list) {
      EXPECT_TRUE(list.items(G::IdGroups).empty());
      EXPECT_EQ(states(list), "0100") << "only add";
      Script inner;
      inner.dialog(title(82), [](DialogDriver& name) { name.type(N::IdName, "First").click(pu::IDOK); });
      list.click(G::IdAdd);
      EXPECT_EQ(list.items(G::IdGroups), (std::vector<std::string>{"First"}));
      EXPECT_EQ(states(list), "1111");
      list.click(pu::IDCANCEL);
    });
    choose(W::IdFile + 5);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(cat.count("SELECT foldaid FROM datFolda WHERE foldaname = 'First'"), 1);

  // 98 groups: the 99th is the last that add makes; a cancelled name
  // dialog reads the list again with its first entry; a group's own name
  // is taken.
  cat.exec("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 98) "
           "INSERT INTO datFolda SELECT i, 'g' || i, 1 FROM n");
  Script script;
  script.dialog(title(84), [&](DialogDriver& list) {
    EXPECT_EQ(states(list), "1111");
    Script inner;
    inner.dialog(title(82), [](DialogDriver& name) { name.type(N::IdName, "Last").click(pu::IDOK); });
    list.click(G::IdAdd);
    EXPECT_EQ(list.items(G::IdGroups).size(), 99u);
    EXPECT_EQ(states(list), "1011") << "add off at 99";
    list.choose(G::IdGroups, 4);
    Script cancelled;
    cancelled.dialog(title(95), [](DialogDriver& name) { name.click(pu::IDCANCEL); });
    list.click(G::IdRename);
    EXPECT_EQ(list.selection(G::IdGroups), 0);
    Script own;
    own.dialog(title(95), [](DialogDriver& name) {
      name.type(N::IdName, "x").type(N::IdName, "First").click(pu::IDOK);
      EXPECT_TRUE(name.isOpen());
      name.click(pu::IDCANCEL);
    });
    own.messageBox(pu::id::Ok, program.labels.get(169));
    list.click(G::IdRename);
    EXPECT_EQ(own.unanswered(), 0u);
    list.click(pu::IDCANCEL);
  });
  choose(W::IdFile + 5);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(cat.count("SELECT foldaid FROM datFolda WHERE foldaname = 'Last'"), 99);
}

TEST_F(FileCommandTest, TheRegistrationDialogRegistersAFileWithItsFlags) {
  writeSheet("Fresh.psf", "[FILEINFO]\r\nSize=02340\r\n[S_SEL]\r\nTOP0=1\r\nTOP8=2\r\n");
  writeSheet("tmpfile.psf", "[FILEINFO]\r\nSize=02340\r\n");
  writeSheet("Known.psf", "[FILEINFO]\r\nSize=02340\r\n");
  Catalogue cat(program.databasePath);
  cat.sheet(0, " Known.psf ", 1);
  open();
  using R = SheetRegisterDialog;
  {
    Script script;
    script.dialog(title(140), [&](DialogDriver& d) {
      EXPECT_EQ(d.items(R::IdFiles), (std::vector<std::string>{"Fresh.psf"}));
      EXPECT_EQ(d.items(R::IdGroups), (std::vector<std::string>{"Letters", "Memos"}));
      // The flag rows refused: said, and the sheet's row goes with them.
      cat.exec("CREATE TRIGGER refuse BEFORE INSERT ON datHyouji BEGIN SELECT RAISE(ABORT, 'refused'); END");
      Script refused;
      refused.messageBox(pu::id::Ok, program.labels.get(165));
      d.choose(R::IdGroups, 1).type(R::IdKind, "Fax").click(pu::IDOK);
      EXPECT_EQ(refused.unanswered(), 0u);
      EXPECT_TRUE(d.isOpen());
      EXPECT_EQ(cat.count("SELECT COUNT(*) FROM datCoverlet WHERE psfname = 'Fresh.psf'"), 0);
      cat.exec("DROP TRIGGER refuse");
      d.click(pu::IDOK);
    });
    choose(W::IdFile + 6);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(cat.sheets(), (std::vector<std::string>{"0  Known.psf  1 ", "1 Fresh.psf 3 Fax"}));
  EXPECT_EQ(cat.flags(1, "1"), "122222221222");
  EXPECT_EQ(cat.flags(1, "0"), "222222222222");
  // Nothing left to register, and no groups of this country: off.
  cat.exec("DELETE FROM datFolda WHERE foldaid > 0 AND countrycode = 1");
  Script script;
  script.dialog(title(140), [&](DialogDriver& d) {
    EXPECT_EQ(d.items(R::IdFiles), (std::vector<std::string>{program.labels.get(163)}));
    EXPECT_EQ(d.items(R::IdGroups), (std::vector<std::string>{program.labels.get(164)}));
    EXPECT_FALSE(d.enabled(pu::IDOK));
    d.click(pu::IDCANCEL);
  });
  choose(W::IdFile + 6);
}

}  // namespace
}  // namespace coverlet::designer::testing
