// The pending document undo step: replays by sub-kind through a document
// area that answers by folder and document number, one pending step at a
// time across the dust box and the documents, and records freed with
// every block they hold.
#include <gtest/gtest.h>
#include <paperdesk/document_undo.h>
#include <testkit/paperdesk_facts_area.h>

#include "dust_fixture.h"

namespace pdtest {
namespace {

using paperdesk::CDustBoxWnd;
using paperdesk::CFdrDocCtrl;
using paperdesk::DocumentNo;
using paperdesk::GroupingUndoRecord;
using paperdesk::newGroupingUndoRecord;
using paperdesk::newPageInformation;
using paperdesk::newUngroupingEntry;
using paperdesk::newUngroupingUndoRecord;
using paperdesk::NumbersUndoRecord;
using paperdesk::RenameUndoRecord;
using paperdesk::UndoCopyToFolder;
using paperdesk::UndoDuplicate;
using paperdesk::UndoGrouping;
using paperdesk::UndoRename;
using paperdesk::UndoTrumpGrouping;
using paperdesk::UndoUngrouping;
using paperdesk::UngroupingUndoRecord;

// The facts area, with the by-number changes an undo replays and the
// undo step handed to the store half.
class UndoArea : public StoreFactsArea {
 public:
  using StoreFactsArea::StoreFactsArea;
  int SetFolderDocumentName(FolderNo f, DocumentNo d, const std::string& name) override {
    return withTile(f, d, [&](CFdrDocCtrl& t) { return t.SetDocumentName(name, true); });
  }
  int DeletefolderDocumentInSpecificFolder(FolderNo f, DocumentNo d) override {
    const int ok = withTile(f, d, [](CFdrDocCtrl& t) { return t.DeleteDocument(0); });
    if (ok) store.DeleteFolderDocumentToFolderDocumentInformation(f, d);
    return ok;
  }
  int CancelUndo() override { return store.CancelUndo(); }
  int Undo() override { return store.Undo(); }
};

class DocumentUndo : public DustTest {
 protected:
  void beforeFrame() override {
    useArea([](QWidget* parent) { return std::make_unique<UndoArea>(parent); });
  }
  // A rename as the tile's editor leaves it: the pending step discarded,
  // then the record of the old name.
  void renamed(FolderNo f, DocumentNo d, const std::string& old, const std::string& now) {
    auto* r = static_cast<RenameUndoRecord*>(iiGlobalAlloc(8 + old.size() + 1));
    r->folder = f;
    r->document = d;
    std::memcpy(r->oldName(), old.c_str(), old.size() + 1);
    app().SetFolderDocumentName(f, d, now);
    app().CancelUndo();
    app().undo() = {true, 1, UndoRename, r};
  }
  std::string nameOf(FolderNo f, DocumentNo d) { return factsOf(f, d).name; }
};

TEST_F(DocumentUndo, RenameAfterDeletionDiscardsTheDustStepAndUndoesTheRename) {
  const auto a = makeDocument(1, "A", 1), b = makeDocument(1, "B", 1);
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    ASSERT_EQ(box.AddDustDocument(1, a, false, 0, 0), 1);
    box.DestroyWindow();
  }
  ASSERT_EQ(app().undo().kind, 2);
  renamed(1, b, "B", "Bee");
  EXPECT_EQ(app().undo().kind, 1);  // the dust box's step is gone
  EXPECT_EQ(nameOf(1, b), "Bee");
  EXPECT_EQ(frame().UndoDocumentOperation(), 1);
  EXPECT_EQ(nameOf(1, b), "B");
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(app().undo().data, nullptr);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 1u);  // the dust box is left alone
  EXPECT_EQ(frame().UndoDocumentOperation(), 0);              // nothing pending
}

TEST_F(DocumentUndo, DuplicatesAndCopiesAreDeletedAgain) {
  makeDocument(1, "Kept", 1);
  const auto d1 = makeDocument(1, "Copy 1", 1), d2 = makeDocument(1, "Copy 2", 1);
  const auto c = makeDocument(5, "Copied", 1);
  for (const auto& [kind, folder, numbers] :
       {std::tuple<uint32_t, FolderNo, std::vector<DocumentNo>>{UndoDuplicate, 1, {d1, d2}}, {UndoCopyToFolder, 5, {c}}}) {
    auto* r = static_cast<NumbersUndoRecord*>(iiGlobalAlloc(8 + 4 * numbers.size()));
    r->folder = folder;
    r->count = uint32_t(numbers.size());
    std::copy(numbers.begin(), numbers.end(), r->items());
    app().CancelUndo();
    app().undo() = {true, 1, kind, r};
    EXPECT_EQ(frame().UndoDocumentOperation(), 1);
  }
  EXPECT_EQ(documentsOf(1).size(), 1u);
  EXPECT_TRUE(documentsOf(5).empty());
}

// A grouping record holds the page-0 information of each document it
// describes, an ungrouping record its entry blocks: discarding frees them.
TEST_F(DocumentUndo, CancelFreesEveryBlockTheRecordHolds) {
  GroupingUndoRecord* g = newGroupingUndoRecord(3);
  ASSERT_NE(g, nullptr);
  g->folder = 1;
  g->used = 2;
  for (uint32_t k = 0; k < 2; ++k) g->sub(k)->page0 = newPageInformation(0);
  app().undo() = {true, 1, UndoGrouping, g};
  EXPECT_EQ(app().CancelUndo(), 1);
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(app().undo().data, nullptr);

  GroupingUndoRecord* t = newGroupingUndoRecord(2, 6);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ownerCount(), 6u);
  t->sub(0)->page0 = newPageInformation(0);
  app().undo() = {true, 1, UndoTrumpGrouping, t};
  app().CancelUndo();
  EXPECT_EQ(app().undo().data, nullptr);

  UngroupingUndoRecord* u = newUngroupingUndoRecord(2);
  ASSERT_NE(u, nullptr);
  u->used = 2;
  u->entries()[0] = newUngroupingEntry(3);
  u->entries()[1] = newUngroupingEntry(5);
  app().undo() = {true, 1, UndoUngrouping, u};
  app().CancelUndo();
  EXPECT_EQ(app().undo().data, nullptr);
}

}  // namespace
}  // namespace pdtest
