// The records the facade keeps: the selection, the clipboard list and the
// capture owner, over a frame with recording panes.
#include <paperdesk/app.h>

#include "frame_fixture.h"

namespace {

using paperdesk::ClipboardCopy;
using paperdesk::ClipboardCut;

class Facade : public pdtest::FrameTest {
 protected:
  // Builds a clipboard list from pairs of folder and document number. At least one pair is needed:
  // for 0 entries the allocation gives 0, and the header is written here without a check.
  plat::memory::Global block(uint8_t kind, std::vector<std::pair<uint32_t, uint32_t>> docs) {
    const plat::memory::Global b = app().AllocClipboardInformation(uint32_t(docs.size()));
    paperdesk::clipboardHeader(b)->kind = kind;
    paperdesk::ClipboardEntry* e = paperdesk::clipboardEntries(b);
    for (size_t i = 0; i < docs.size(); ++i) {
      e[i].folder = docs[i].first;
      e[i].document = docs[i].second;
    }
    return b;
  }
};

TEST_F(Facade, AFolderOpensOnceAndDocumentsBecomeCurrent) {
  frame();
  // The second argument is the folder number and the third the document number, as the getters in
  // this test and the next show.
  app().SetCurrentSelection(1, 0, 0);
  EXPECT_TRUE(app().folderOpened());
  EXPECT_EQ(log.starting("OpenSelectFolder").size(), 1u);
  app().SetCurrentSelection(1, 0, 0);  // already open: not closed and opened again
  EXPECT_EQ(log.starting("OpenSelectFolder").size(), 1u);
  app().SetCurrentSelection(2, 0, 9);
  EXPECT_EQ(app().GetCurrentDocumentNo(), 9u);
  // Two selected keep the current document; one makes it current; none clears.
  log.answers["GetFirstSelectedDocumentNo"] = 4;
  // The pane's answer 4 is already set, so a current document still at 9 proves that it is not
  // taken while two are selected. The count is written by hand because the recording panes keep no
  // selection.
  app().selection().selectedDocuments = 2;
  app().UpdateCurrentSelection();
  EXPECT_EQ(app().GetCurrentDocumentNo(), 9u);
  app().selection().selectedDocuments = 1;
  app().UpdateCurrentSelection();
  EXPECT_EQ(app().GetCurrentDocumentNo(), 4u);
  app().selection().selectedDocuments = 0;
  app().UpdateCurrentSelection();
  EXPECT_EQ(app().GetCurrentSelectionKind(), 0);
  // The recording pane answers 1 unless told otherwise, so this 0 is not its answer handed on.
  EXPECT_EQ(app().SetViewMode(2), 0);
  EXPECT_EQ(app().GetViewMode(), 0);
}

TEST_F(Facade, AFolderSelectedWithoutWindowIsOnlyStored) {
  // No frame() call comes first, so there is no pane to open folder 6 in.
  app().SetCurrentSelection(1, 6, 0);
  EXPECT_EQ(app().GetCurrentFolderNo(), 6u);
  EXPECT_FALSE(app().folderOpened());
}

TEST_F(Facade, ANewClipboardListUncutsTheOldCutDocuments) {
  frame();
  // Folder 3 is current, so of the cut documents below only 10 is in view. Document 11 lies in
  // folder 8 and gets no pane call, neither when marked nor when unmarked.
  app().selection().folder = 3;
  std::vector<uint32_t> deleted;
  // Stands in for the deletion of a document's clipboard file and notes the number. Files go for
  // both cut documents, whatever folder is current.
  app().deleteClipboardDocumentFile = [&](const paperdesk::ClipboardEntry& e) { deleted.push_back(e.document); };
  EXPECT_EQ(app().SetClipboardInformation(block(ClipboardCut, {{3, 10}, {8, 11}})), 1);
  app().ReflectClipboardCutStatus();
  EXPECT_EQ(log.starting("CutFolderDocument"), (std::vector<std::string>{"CutFolderDocument(10)"}));
  EXPECT_EQ(app().SetClipboardInformation(block(ClipboardCopy, {{3, 12}})), 1);
  EXPECT_EQ(log.starting("UncutFolderDocument"), (std::vector<std::string>{"UncutFolderDocument(10)"}));
  EXPECT_EQ(deleted, (std::vector<uint32_t>{10, 11}));
  // A copy list freed for cuts only: memory alone.
  deleted.clear();
  log.calls.clear();
  // The list held now is the copy of document 12. Its handle must drop to 0 without a pane call,
  // which is why the log was emptied just before.
  app().FreeOfClipboardInformation(false, true);
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(app().AllocClipboardInformation(0), 0u);
  EXPECT_EQ(app().SetClipboardInformation(0), 0);
}

TEST_F(Facade, OneCaptureOwnerAtATime) {
  EXPECT_EQ(app().SetCaptureDocument(5), 1);
  // The refused request must leave the first owner in place, and a release by a document that is
  // not the owner is refused too.
  EXPECT_EQ(app().SetCaptureDocument(6), 0);
  EXPECT_EQ(app().selection().captureOwner, 5u);
  EXPECT_EQ(app().ResetCaptureDocument(6), 0);
  EXPECT_EQ(app().ResetCaptureDocument(5), 1);
}

}  // namespace

namespace {

// Needs no frame, since the helpers under test are static and work on files alone.
class FileHelpers : public pdtest::ShellTest {};

TEST_F(FileHelpers, UniqueNamesNumberTheStemAndProgramsAreTold) {
  testkit::TempFolder folder;
  for (const char* taken : {"scan.tif", "scan(2).tif", "a.b.pdf", "README", ".profile"})
    ASSERT_TRUE(testkit::writeFile(folder.at(taken), "x"));
  struct Case {
    const char* name;
    const char* unique;
  };
  // Numbering starts at 2 and goes in before the last dot: scan.tif and scan(2).tif are taken, so
  // the next is scan(3).tif. Without a dot the number goes at the end. In .profile the only dot
  // comes first, so the stem is empty and the number leads.
  for (const Case& c : {Case{"free.tif", "free.tif"}, Case{"scan.tif", "scan(3).tif"}, Case{"a.b.pdf", "a.b(2).pdf"},
                        Case{"README", "README(2)"}, Case{".profile", "(2).profile"}}) {
    std::string got;
    // With and without the closing separator.
    EXPECT_EQ(paperdesk::CPaperdeskApp::GetUniqueFileName(folder.path(), c.name, &got), 1);
    EXPECT_EQ(got, c.unique) << c.name;
    EXPECT_EQ(paperdesk::CPaperdeskApp::GetUniqueFileName(folder.path() + "/", c.name, &got), 1);
    EXPECT_EQ(got, c.unique) << c.name;
  }

  ASSERT_TRUE(testkit::writeFile(folder.at("run.sh"), "#!/bin/sh\n"));
  ASSERT_TRUE(testkit::writeFile(folder.at("notes.txt"), "plain words\n"));
  // The answer is in the negative: 0 means the file is a program, 1 that it is not.
  EXPECT_EQ(paperdesk::CPaperdeskApp::CheckNotExecutableFile(folder.at("run.sh")), 0);
  EXPECT_EQ(paperdesk::CPaperdeskApp::CheckNotExecutableFile(folder.at("notes.txt")), 1);
  // The type's wording may differ between systems, so the test only checks that a successful call
  // replaced this text.
  std::string type = "kept";
  EXPECT_EQ(paperdesk::CPaperdeskApp::GetFileTypeName(folder.at("notes.txt"), &type), 1);
  EXPECT_NE(type, "kept");
  EXPECT_EQ(paperdesk::CPaperdeskApp::GetFileTypeName(folder.at("missing.txt"), &type), 0);
}

}  // namespace
