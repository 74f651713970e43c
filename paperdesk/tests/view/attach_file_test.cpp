// The Attach File dialog over the real document area, with a desktop of
// the test's own: a private data home whose desktop entry for plain texts
// names a test program that records how it was started and edits the file
// it is given.  The list (document files first, type names as the shared
// MIME database gives them), Open with and without a change, the refusal
// of a copy that is a program, Save with the remembered folder, Detach,
// Delete and the read-only mode.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/registry.h>
#include <plat/shell.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/repaint_while_waiting.h>
#include <testkit/full_disk.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "attach_file_dlg.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace script = plat::ui::script;
using paperdesk::CAttachFileDlg;
using paperdesk::DocumentNo;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The desktop of this process, named before the program's main so that no
// test of the program reads the desktop's settings first (GIO and Qt read
// them once a process).  The system's icons stay in reach for the themes.
class TestDesktop : public ::testing::Environment {
 public:
  TestDesktop() : dir_(fs::temp_directory_path() / ("nv-attach-" + std::to_string(::getpid()))) {
    const std::string& d = dir_;
    ::setenv("XDG_DATA_DIRS", (d + "/data:" + d + "/mime-dirs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (d + "/home-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (d + "/config").c_str(), 1);
    ::setenv("PATH", (d + "/bin:" + std::getenv("PATH")).c_str(), 1);
  }
  // Its files, made before the first test.
  void SetUp() override {
    const std::string& d = dir_;
    for (const char* sub : {"/data/applications", "/mime-dirs", "/config", "/home-data", "/bin"})
      fs::create_directories(d + sub);
    fs::create_symlink("/usr/share/mime", d + "/mime-dirs/mime");
    fs::create_symlink("/usr/share/icons", d + "/mime-dirs/icons");
    // The editor records its file and that file's permissions, then
    // changes it when $NV_EDIT is set.  With $NV_STAY it runs on, never
    // saying it is ready, until the file $NV_STAY is made (for 8 s at
    // most), and records whether it was.
    const std::string rec = "'" + d + "/record.txt'";
    writeAll(d + "/bin/nv-edit", "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$(stat -c %a \"$1\")\" >> " + rec +
                                     "\n[ -n \"$NV_EDIT\" ] && printf 'edited\\n' >> \"$1\"\n"
                                     "if [ -n \"$NV_STAY\" ]; then\n  i=0\n"
                                     "  while [ ! -e \"$NV_STAY\" ] && [ $i -lt 80 ]; do sleep 0.1; i=$((i+1)); done\n"
                                     "  if [ -e \"$NV_STAY\" ]; then echo released; else echo 'gave up'; fi >> " +
                                     rec + "\nfi\nexit 0\n");
    fs::permissions(d + "/bin/nv-edit", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    writeAll(d + "/data/applications/nvtest-editor.desktop",
             "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=nv-edit %f\n");
    writeAll(d + "/config/mimeapps.list", "[Default Applications]\ntext/plain=nvtest-editor.desktop\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

TestDesktop* const theTestDesktop = static_cast<TestDesktop*>(::testing::AddGlobalTestEnvironment(new TestDesktop));

const std::string& testDesktop() { return theTestDesktop->dir(); }

class AttachFile : public pdtest::ViewTest {
 protected:
  void configure() override { replaceLine("ExpandFunction=0", "ExpandFunction=1"); }
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    paperdesk::InstallAttachFileDialog();
    open(kDesk);
    std::error_code ec;
    fs::remove(record(), ec);
    ::unsetenv("NV_EDIT");
    ::unsetenv("NV_STAY");
    script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
  }
  void TearDown() override {
    script::setFailureHandler({});
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    paperdesk::CFdrDocCtrl::attachFileDialog = nullptr;
    ViewTest::TearDown();
  }
  static std::string record() { return testDesktop() + "/record.txt"; }

  // A document of attached files alone: the first made by importing it,
  // the others attached to it.
  DocumentNo filesDocument(const std::vector<std::pair<std::string, std::string>>& files) {
    DocumentNo made = 0;
    for (const auto& [name, content] : files) {
      const std::string source = at(name);
      writeAll(source, content);
      if (!made) EXPECT_EQ(area().ImportDocumentFromSpecificationFile(source, 0, &made, 0, 0, 1), 1);
      else EXPECT_EQ(tile(made)->AttachOriginalData(0, name.c_str(), source, true), 1);
    }
    return made;
  }
  std::vector<std::string> attachments(DocumentNo d) {
    std::vector<std::string> out;
    paperdesk::CFdrDocCtrl* t = tile(d);
    for (uint32_t p = 0; p <= t->GetNumberOfPages(); ++p)
      for (int k = 0; k < t->GetNumberOfOriginalData(p); ++k) {
        std::string name, file;
        t->GetNameOfOriginalData(name, p, uint32_t(k));
        t->GetFileNameOfOriginalData(file, p, uint32_t(k));
        out.push_back(std::to_string(p) + ":" + name + "=" + readAll(file));
      }
    return out;
  }
  std::string storedFile(DocumentNo d, uint32_t page, uint32_t index) {
    std::string file;
    tile(d)->GetFileNameOfOriginalData(file, page, index);
    return file;
  }
  std::string nameOf(DocumentNo d) {
    std::string n;
    tile(d)->GetDocumentName(n);
    return n;
  }
  // Runs the dialog of document d with `drive`; Exit when it is still open.
  bool run(DocumentNo d, bool readOnly, const std::function<void(CAttachFileDlg&, script::DialogDriver&)>& drive) {
    bool shown = false;
    script::Script s;
    s.dialog(readOnly ? "Attach file (Read only)" : "Attach file", [&](script::DialogDriver& dd) {
      shown = true;
      drive(*static_cast<CAttachFileDlg*>(dd.dialog()), dd);
      if (dd.isOpen()) dd.click(CAttachFileDlg::IdExit);
    });
    EXPECT_EQ(paperdesk::CFdrDocCtrl::attachFileDialog(areaWindow(), kDesk, d, readOnly), -1);
    return shown;
  }
  // A click on a row's name.
  static void chooseRow(CAttachFileDlg& dlg, int row) {
    QTreeWidget* list = dlg.list();
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    const QPoint p(list->columnViewportPosition(0) + 30, r.center().y());
    script::PointerDriver().pointerPress(*list->viewport(), p).pointerRelease(*list->viewport(), p);
  }
  static std::vector<std::string> rows(CAttachFileDlg& dlg, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < dlg.list()->topLevelItemCount(); ++r)
      out.push_back(dlg.list()->topLevelItem(r)->text(column).toStdString());
    return out;
  }
  std::vector<DocumentNo> documents() {
    std::vector<DocumentNo> out;
    area().store.ReadFolderDocumentList(kDesk, out);
    return out;
  }

  std::vector<std::string> failures_;
};

TEST(AttachFileNames, WorkingCopiesAreNumberedBeforeTheExtension) {
  testkit::TempFolder folder;
  for (const char* taken : {"notes.txt", "notes(2).txt", "README", "a.b.pdf"})
    ASSERT_TRUE(testkit::writeFile(folder.at(taken), "x"));
  struct Case {
    const char* name;
    const char* copy;
  };
  for (const Case& c : {Case{"notes.txt", "notes(3).txt"}, Case{"README", "README(2)"}, Case{"a.b.pdf", "a.b(2).pdf"},
                        Case{"free.txt", "free.txt"}}) {
    std::string got;
    ASSERT_EQ(paperdesk::CPaperdeskApp::GetUniqueFileName(folder.path(), c.name, &got), 1);
    EXPECT_EQ(got, c.copy) << c.name;
    // The stem is what a new document is named after.
    EXPECT_EQ(paperdesk::splitFileName(c.name).first + paperdesk::splitFileName(c.name).second, c.name);
  }
  EXPECT_EQ(paperdesk::splitFileName("README").second, "");
  EXPECT_EQ(paperdesk::splitFileName("a.b.pdf").first, "a.b");
}

TEST_F(AttachFile, ListsDocumentFilesFirstAndNeverEmptiesADocument) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}, {"scan.png", "\x89PNG\r\n\x1a\n"}});
  ASSERT_NE(d, 0u);
  // A document of one page with a file on it and one on the document.
  const DocumentNo paged = makeDocument(kDesk, "Paged", 1);
  ASSERT_EQ(area().CloseSelectFolder(), 1);
  ASSERT_EQ(area().OpenSelectFolder(0), 1);
  ASSERT_NE(tile(paged), nullptr);
  writeAll(at("page.txt"), "on the page\n");
  writeAll(at("whole.txt"), "on the document\n");
  ASSERT_EQ(tile(paged)->AttachOriginalData(1, "page.txt", at("page.txt"), true), 1);
  ASSERT_EQ(tile(paged)->AttachOriginalData(0, "whole.txt", at("whole.txt"), true), 1);
  EXPECT_TRUE(run(paged, false, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
    EXPECT_EQ(rows(dlg, CAttachFileDlg::NameColumn), (std::vector<std::string>{"whole.txt", "page.txt"}));
    EXPECT_EQ(rows(dlg, CAttachFileDlg::PageColumn), (std::vector<std::string>{"", "1"}));
    // The type the desktop tells, of the type the MIME database gives.
    const std::string stored = storedFile(paged, 1, 0);
    const testkit::ToolRun mime = testkit::runTool({"xdg-mime", "query", "filetype", stored});
    ASSERT_TRUE(mime.ok()) << mime.err;
    EXPECT_EQ(mime.out.substr(0, mime.out.find_first_of(";\n")), plat::shell::mimeType(stored));
    EXPECT_EQ(rows(dlg, CAttachFileDlg::TypeColumn)[1], plat::shell::typeName(stored));
    EXPECT_TRUE(dd.enabled(CAttachFileDlg::IdOpen));
    EXPECT_TRUE(dd.enabled(CAttachFileDlg::IdDetach));
    // The first click on Name sorts descending.
    dlg.list()->header()->sectionClicked(CAttachFileDlg::NameColumn);
    EXPECT_EQ(rows(dlg, CAttachFileDlg::NameColumn), (std::vector<std::string>{"whole.txt", "page.txt"}));
    dlg.list()->header()->sectionClicked(CAttachFileDlg::PageColumn);
    EXPECT_EQ(rows(dlg, CAttachFileDlg::PageColumn), (std::vector<std::string>{"", "1"}));
    // Deleting both files of a paged document closes the dialog.
    chooseRow(dlg, 0);
    dd.click(CAttachFileDlg::IdDelete);
    ASSERT_TRUE(dd.isOpen());
    chooseRow(dlg, 0);
    EXPECT_TRUE(dd.enabled(CAttachFileDlg::IdDelete));  // the document keeps its page
    dd.click(CAttachFileDlg::IdDelete);
    EXPECT_FALSE(dd.isOpen());
  }));
  EXPECT_TRUE(attachments(paged).empty());
  EXPECT_EQ(tile(paged)->GetNumberOfPages(), 1u);

  EXPECT_TRUE(run(d, false, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
    ASSERT_EQ(dlg.list()->topLevelItemCount(), 2);
    // The PNG's type has no program of the test's desktop.
    chooseRow(dlg, 1);
    EXPECT_FALSE(dd.enabled(CAttachFileDlg::IdOpen));
    EXPECT_TRUE(dd.enabled(CAttachFileDlg::IdSave));
    dd.click(CAttachFileDlg::IdDelete);
    // The last file of a document without pages stays.
    chooseRow(dlg, 0);
    EXPECT_FALSE(dd.enabled(CAttachFileDlg::IdDetach));
    EXPECT_FALSE(dd.enabled(CAttachFileDlg::IdDelete));
  }));
  EXPECT_EQ(attachments(d), (std::vector<std::string>{"0:notes.txt=plain words\n"}));
}

TEST_F(AttachFile, AChangedCopyBecomesANewDocumentNamedAfterTheFile) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}});
  ASSERT_NE(d, 0u);
  // A copy another program still holds: the working copy is numbered.
  const std::string held = app().tempPath() + "notes.txt";
  writeAll(held, "held\n");
  ::setenv("NV_EDIT", "1", 1);
  const std::vector<DocumentNo> before = documents();
  {
    // No capture printer runs here: the changed file's conversion into
    // pages fails and the file is kept as the new document's attachment.
    script::Script answers;
    answers.messageBox(plat::ui::id::Ok, "Failed in the create of the image.");
    EXPECT_TRUE(run(d, false, [&](CAttachFileDlg&, script::DialogDriver& dd) { dd.click(CAttachFileDlg::IdOpen); }));
  }
  // The program had the numbered copy, readable and writable, not executable.
  EXPECT_EQ(readAll(record()), app().tempPath() + "notes(2).txt 644\n");
  EXPECT_FALSE(fs::exists(app().tempPath() + "notes(2).txt"));
  EXPECT_EQ(readAll(held), "held\n");
  const std::vector<DocumentNo> after = documents();
  ASSERT_EQ(after.size(), before.size() + 1);
  const DocumentNo made = after.back();
  EXPECT_EQ(nameOf(made), "notes");
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{made});
  EXPECT_EQ(attachments(made), (std::vector<std::string>{"0:notes.txt=plain words\nedited\n"}));
  // The attachment itself stays as it was.
  EXPECT_EQ(attachments(d), (std::vector<std::string>{"0:notes.txt=plain words\n"}));

  // Read-only: the copy is read-only and a change is never taken in.
  fs::remove(record());
  EXPECT_TRUE(run(d, true, [&](CAttachFileDlg&, script::DialogDriver& dd) {
    EXPECT_FALSE(dd.enabled(CAttachFileDlg::IdDetach));
    EXPECT_FALSE(dd.enabled(CAttachFileDlg::IdDelete));
    dd.click(CAttachFileDlg::IdOpen);
  }));
  EXPECT_EQ(readAll(record()), app().tempPath() + "notes(2).txt 444\n");
  EXPECT_EQ(documents().size(), after.size());

  // Unchanged by its program: nothing is taken in.
  ::unsetenv("NV_EDIT");
  EXPECT_TRUE(run(d, false, [&](CAttachFileDlg&, script::DialogDriver& dd) { dd.click(CAttachFileDlg::IdOpen); }));
  EXPECT_EQ(documents().size(), after.size());
}

// A program that never says it is ready for input (most programs of other
// makers) leaves the dialog painting while it runs, and a close asked for
// meanwhile ends the dialog once the program has ended, its copy removed.
TEST_F(AttachFile, TheDialogPaintsWhileTheOpenedProgramRunsAndACloseWaitsForIt) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}});
  ASSERT_NE(d, 0u);
  const std::string released = testDesktop() + "/released";
  std::error_code ec;
  fs::remove(released, ec);
  ::setenv("NV_STAY", released.c_str(), 1);
  bool repainted = false, stayedOpen = false, endedAfter = false;
  EXPECT_TRUE(run(d, false, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
    // The program has started once it recorded its file.
    const testkit::RepaintWhileWaiting during(
        dlg, [] { return fs::exists(record()); },
        [&] {
          dlg.close();
          stayedOpen = dlg.isVisible();
          writeAll(released, "");
        });
    dd.click(CAttachFileDlg::IdOpen);
    repainted = during.repainted();
    endedAfter = !dd.isOpen();
  }));
  EXPECT_TRUE(repainted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(endedAfter);
  EXPECT_EQ(readAll(record()), app().tempPath() + "notes.txt 644\nreleased\n");
  EXPECT_FALSE(fs::exists(app().tempPath() + "notes.txt"));
  fs::remove(released, ec);
}

TEST_F(AttachFile, AStoredFileThatIsAProgramIsNeverOpened) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}});
  ASSERT_NE(d, 0u);
  // Another user's program put in the stored file's place.
  writeAll(storedFile(d, 0, 0), "#!/bin/sh\ntouch '" + at("ran") + "'\n");
  ::setenv("NV_EDIT", "1", 1);
  EXPECT_TRUE(run(d, false, [&](CAttachFileDlg&, script::DialogDriver& dd) { dd.click(CAttachFileDlg::IdOpen); }));
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_FALSE(fs::exists(at("ran")));
  EXPECT_FALSE(fs::exists(app().tempPath() + "notes.txt"));
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(AttachFile, SaveRemembersTheFolderAndDetachMakesADocument) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}, {"README", "read me\n"}});
  ASSERT_NE(d, 0u);
  const std::string out = at("saved");
  fs::create_directories(out);
  script::Script s;
  s.saveFile(out + "/kept.txt").saveFile(out + "/again.txt");
  EXPECT_TRUE(run(d, true, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
    chooseRow(dlg, 0);
    dd.click(CAttachFileDlg::IdSave);
    dd.click(CAttachFileDlg::IdSave);
  }));
  std::vector<script::Asked> asked;
  for (const script::Asked& a : s.asked())
    if (a.kind == script::Kind::SaveFile) asked.push_back(a);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].fileName, "notes.txt");
  EXPECT_EQ(asked[1].folder, out + "/");
  EXPECT_EQ(readAll(out + "/kept.txt"), "plain words\n");
  struct stat st {};
  ASSERT_EQ(::stat((out + "/kept.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);  // a read-only mode's copy is read-only
  plat::registry::Key key;
  std::string remembered;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, app().registryKeyNames().programKey(), key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.queryString("Save attached file Path", remembered), plat::registry::Result::Ok);
  EXPECT_EQ(remembered, out + "/");

  // Detaching the name without "." while a copy of that name is held.
  writeAll(app().tempPath() + "README", "held\n");
  EXPECT_TRUE(run(d, false, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
    chooseRow(dlg, 1);
    dd.click(CAttachFileDlg::IdDetach);
    EXPECT_EQ(dlg.remaining(), 1u);
    EXPECT_EQ(rows(dlg, CAttachFileDlg::NameColumn), std::vector<std::string>{"notes.txt"});
  }));
  const std::vector<DocumentNo> all = documents();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(nameOf(all[1]), "README");
  EXPECT_EQ(tile(all[1])->GetNumberOfPages(), 0u);
  EXPECT_EQ(attachments(all[1]), (std::vector<std::string>{"0:README=read me\n"}));
  EXPECT_EQ(attachments(d), (std::vector<std::string>{"0:notes.txt=plain words\n"}));
  EXPECT_FALSE(fs::exists(app().tempPath() + "README(2)"));
}

// A Save that the disk stops leaves the file it was to replace as it was,
// and no part of the copy beside it.
TEST_F(AttachFile, ASaveOnAFullDiskKeepsTheFileItWasToReplace) {
  const DocumentNo d = filesDocument({{"big.txt", std::string(64 * 1024, 'b')}});
  ASSERT_NE(d, 0u);
  const std::string out = at("full");
  fs::create_directories(out);
  writeAll(out + "/big.txt", "old words\n");
  script::Script s;
  s.saveFile(out + "/big.txt");
  {
    testkit::FullDisk full(4096);
    ASSERT_TRUE(full.ok());
    EXPECT_TRUE(run(d, true, [&](CAttachFileDlg& dlg, script::DialogDriver& dd) {
      chooseRow(dlg, 0);
      dd.click(CAttachFileDlg::IdSave);
    }));
  }
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(readAll(out + "/big.txt"), "old words\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"big.txt"});
}

// The Attach file command opens the dialog of the selected document; a
// document of attached files left with none when it closes (its last file
// taken away meanwhile, here by the store) leaves the folder.
TEST_F(AttachFile, TheCommandOpensTheSelectedDocumentsDialogAndAnEmptiedDocumentGoes) {
  const DocumentNo d = filesDocument({{"notes.txt", "plain words\n"}, {"README", "read me\n"}});
  ASSERT_NE(d, 0u);
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(area().SelectFolderDocument(d), 1);
  bool shown = false;
  {
    script::Script s;
    s.dialog("Attach file", [&](script::DialogDriver& dd) {
      shown = true;
      auto& dlg = *static_cast<CAttachFileDlg*>(dd.dialog());
      EXPECT_EQ(rows(dlg, CAttachFileDlg::NameColumn), (std::vector<std::string>{"notes.txt", "README"}));
      dd.click(CAttachFileDlg::IdExit);
    });
    EXPECT_TRUE(frame().command(paperdesk::cmd::AttachedFile));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(documents(), std::vector<DocumentNo>{d});
  {
    script::Script s;
    s.dialog("Attach file", [&](script::DialogDriver& dd) {
      chooseRow(*static_cast<CAttachFileDlg*>(dd.dialog()), 0);
      dd.click(CAttachFileDlg::IdDelete);
      ASSERT_TRUE(dd.isOpen());
      ASSERT_EQ(tile(d)->DeleteOriginalData(0, 0), 1);
      dd.click(CAttachFileDlg::IdExit);
    });
    EXPECT_EQ(area().AttachFileOpenFolderDocument(d), 1);
  }
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(tile(d), nullptr);
  EXPECT_EQ(area().rowCount(), 0);
}

}  // namespace

// The status bar names a document of attached files alone by its files'
// type when they share one, and as a mixture when they differ.
TEST_F(AttachFile, TheStatusBarGivesTheTypeOfADocumentOfFilesAlone) {
  const DocumentNo text = filesDocument({{"notes.txt", "plain words\n"}, {"more.txt", "more words\n"}});
  const DocumentNo mixed = filesDocument({{"list.txt", "words\n"}, {"scan.png", "\x89PNG\r\n\x1a\n"}});
  ASSERT_TRUE(text && mixed);
  std::string type;
  ASSERT_EQ(paperdesk::CPaperdeskApp::GetFileTypeName(storedFile(text, 0, 0), &type), 1);
  ASSERT_NE(type, "Mixtured");
  const struct {
    DocumentNo document;
    std::string shown;
  } cases[] = {{text, nameOf(text) + ", " + type}, {mixed, nameOf(mixed) + ", Mixtured"}};
  for (const auto& c : cases) {
    area().AllUnselectionOfFolderDocument(0);
    ASSERT_EQ(tile(c.document)->Select(true, true, false, 0), 1);
    QApplication::processEvents();
    EXPECT_EQ(frame().DocumentStatusText(), c.shown);
    EXPECT_EQ(frame().DocumentStatusText(true), nameOf(c.document) + ", Mixtured");
  }
}
