// The walk over the selected documents that the document operations
// share: list and selection order, the check that passes over a document
// another computer has open (its box names that computer and user), and
// the shared folder's lock that another process holds.
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/tools.h>

#include <algorithm>
#include <chrono>

#include "document_operations.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using namespace std::chrono_literals;
using paperdesk::DocumentNo;

class DocumentOperationsTest : public ViewTest {};

TEST_F(DocumentOperationsTest, ListOrderAndSelectionOrder) {
  const DocumentNo c = makeDocument(kDesk, "C", 1, 400, 40, 1);
  const DocumentNo a = makeDocument(kDesk, "A", 1, 40, 40, 3);
  const DocumentNo b = makeDocument(kDesk, "B", 1, 220, 40, 5);
  open(kDesk);
  // The rows are in name order; the selection numbers had gaps.
  EXPECT_EQ(paperdesk::selectedDocumentsInListOrder(area()), (std::vector<DocumentNo>{a, b, c}));
  EXPECT_EQ(paperdesk::selectedDocumentsInSelectionOrder(area()), (std::vector<DocumentNo>{c, a, b}));
  EXPECT_EQ(tile(b)->GetSelectedNumber(false), 3u);
}

TEST_F(DocumentOperationsTest, ADocumentOpenOnAnotherComputerIsNamedAndPassedOver) {
  const DocumentNo held = makeDocument(kShared, "Held"), free = makeDocument(kShared, "Free");
  open(kShared);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER,
                          programFolder(), folders[kShared].path, "open", std::to_string(held)}));
  ASSERT_EQ(peer.readLine(60s), std::optional<std::string>("open"));
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Because the next user was opening it, operation wasn't made of document");
  EXPECT_EQ(paperdesk::usableTile(area(), held), nullptr);
  EXPECT_EQ(paperdesk::usableTile(area(), free), tile(free));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Document Operation");
  EXPECT_NE(script.asked()[0].text.find("Held"), std::string::npos);
  EXPECT_NE(script.asked()[0].text.find("Computer Name : DESK-B"), std::string::npos);
  EXPECT_NE(script.asked()[0].text.find("User Name : bob"), std::string::npos);
  // A document whose tile is gone gets the box too.
  script.messageBox(plat::ui::id::Ok, "Operation couldn't do a document.");
  EXPECT_EQ(paperdesk::usableTile(area(), 999), nullptr);
  EXPECT_EQ(script.unanswered(), 0u);
  peer.closeInput();
  EXPECT_EQ(peer.wait(60s), 0);
  EXPECT_EQ(paperdesk::usableTile(area(), held), tile(held));
}

TEST_F(DocumentOperationsTest, TheSharedFolderLockHeldElsewhereRefusesAtOnce) {
  makeDocument(kShared, "Doc");
  open(kShared);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER,
                          programFolder(), folders[kShared].path, "hold"}));
  ASSERT_EQ(peer.readLine(60s), std::optional<std::string>("held"));
  {
    paperdesk::OperationLock lock(area().store, kShared);
    EXPECT_FALSE(lock.held);
  }
  peer.closeInput();
  EXPECT_EQ(peer.wait(60s), 0);
  {
    paperdesk::OperationLock lock(area().store, kShared);
    EXPECT_TRUE(lock.held);
    paperdesk::OperationLock nested(area().store, kShared);  // one user's calls share the lock
    EXPECT_TRUE(nested.held);
  }
  EXPECT_FALSE(std::filesystem::exists(folders[kShared].path + "dochnd.cfg"));
}

// The store's own changes to the open folder keep the list form true:
// a document it deletes takes its row along before its tile goes, and a
// document it duplicates into the folder gets a row.
TEST_F(DocumentOperationsTest, TheStoresDeletesAndDuplicatesKeepTheListRows) {
  const DocumentNo a = makeDocument(kDesk, "A"), b = makeDocument(kDesk, "B");
  makeDocument(kDesk, "C");
  open(kDesk);
  paperdesk::CPaperdeskView& store = area().store;
  // Every row names a live tile of the area, each tile has one row.
  const auto rowsAreTheTiles = [&] {
    std::vector<const paperdesk::CFdrDocCtrl*> live, rows;
    for (const auto& t : store.tiles)
      if (t) live.push_back(t.get());
    for (int r = 0; r < area().rowCount(); ++r) rows.push_back(area().tileOfRow(r));
    std::sort(live.begin(), live.end());
    std::sort(rows.begin(), rows.end());
    return live == rows;
  };
  ASSERT_EQ(area().rowCount(), 3);
  ASSERT_EQ(store.DeletefolderDocumentInSpecificFolder(kDesk, b), 1);
  EXPECT_EQ(tile(b), nullptr);
  EXPECT_EQ(area().rowCount(), 2);
  EXPECT_TRUE(rowsAreTheTiles());
  ASSERT_EQ(store.DuplicatingFolderDocumentToSpecificFolder(kDesk, a, kDesk, 0, 100), 1);
  EXPECT_EQ(area().rowCount(), 3);
  EXPECT_TRUE(rowsAreTheTiles());
  ASSERT_EQ(store.DeleteAllFolderDocumentInSpecificFolder(kDesk, false, 0, 100), 1);
  EXPECT_EQ(area().rowCount(), 0);
  EXPECT_TRUE(rowsAreTheTiles());
}

}  // namespace
}  // namespace pdtest
