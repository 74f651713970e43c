// The document area: opening, closing and refreshing the current folder
// (a second process changing a shared folder), the two forms and the
// worker threads' messages.
#include <paperdesk/records.h>
#include <plat/file.h>
#include <plat/process.h>
#include <testkit/tools.h>
#include <plat/ui/metrics.h>

#include <QScrollBar>

#include <sched.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "delay_copy.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;

TEST_F(ViewTest, ADesktopFolderOpensWithItsPlacesAndSelection) {
  const DocumentNo a = makeDocument(kDesk, "Alpha", 1, 300, 40, 1);
  const DocumentNo b = makeDocument(kDesk, "Beta", 2, 40, 200);
  const DocumentNo c = makeDocument(kDesk, "Gamma");  // no stored place
  open(kDesk);
  ASSERT_TRUE(area().folderOpen());
  EXPECT_EQ(area().GetNumberOfFolderDocumentControls(), 3u);
  EXPECT_EQ(area().rowCount(), 3);
  EXPECT_EQ(rectOf(a).left, 300);
  EXPECT_EQ(rectOf(a).top, 40);
  EXPECT_EQ(rectOf(b).left, 40);
  // The tile without a place gets the next free one: right of the last
  // tile of the lowest row.
  EXPECT_EQ(rectOf(c).left, rectOf(b).right + cx);
  EXPECT_EQ(rectOf(c).top, 200);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{a});
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  EXPECT_EQ(app().GetCurrentDocumentNo(), a);
  ASSERT_NE(tile(a)->window(), nullptr);
  EXPECT_TRUE(tile(a)->window()->isVisible());
  EXPECT_EQ(area().OpenSelectFolder(1), 0);  // a folder is already open

  EXPECT_EQ(area().CloseSelectFolder(), 1);
  EXPECT_FALSE(area().folderOpen());
  EXPECT_EQ(area().rowCount(), 0);
  EXPECT_EQ(area().GetNumberOfFolderDocumentControls(), 0u);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 0u);
  // Closing keeps what the records hold: the selection comes back.
  open(kShared);
  open(kDesk);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{a});
}

// Tiles out of view open from one read of their records, with the
// selection, totals and order the records hold, and a record another
// process changes after the open is read afresh at the tile's first access.
TEST_F(ViewTest, TilesOutOfViewOpenFromTheirRecordsAndSeeAWritersChange) {
  const DocumentNo a = makeDocument(kDesk, "Alpha", 1, 40, 40);
  const DocumentNo zulu = makeDocument(kDesk, "Zulu", 2, 40, 6000, 1);
  const DocumentNo beta = makeDocument(kDesk, "Beta", 3, 300, 7000, 2);
  open(kDesk);
  ASSERT_EQ(area().rowCount(), 3);
  EXPECT_NE(tile(a)->window(), nullptr);
  EXPECT_EQ(tile(zulu)->window(), nullptr);
  EXPECT_EQ(tile(beta)->window(), nullptr);
  std::vector<DocumentNo> rows;
  for (int r = 0; r < area().rowCount(); ++r) rows.push_back(area().tileOfRow(r)->GetDocumentNo());
  EXPECT_EQ(rows, (std::vector<DocumentNo>{a, beta, zulu}));
  EXPECT_EQ(selectedDocuments(), (std::vector<DocumentNo>{beta, zulu}));
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 2u);
  uint32_t pages = 0;
  uint64_t bytes = 0;
  area().GetSelectedTotals(pages, bytes);
  EXPECT_EQ(pages, 5u);
  EXPECT_GT(bytes, 0u);
  // Another process renames Beta in its record, in place.
  const std::string record =
      folders[kDesk].path + paperdesk::documentFileStem("doc", paperdesk::DesktopFolder, kDesk, beta) + ".cfg";
  plat::file::File f;
  ASSERT_EQ(f.open(record, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::OpenExisting),
            plat::file::Status::Ok);
  const char renamed[16] = "Renamed";
  ASSERT_EQ(f.writeAt(offsetof(paperdesk::DocumentInformation, name), renamed, sizeof renamed), plat::file::Status::Ok);
  f.close();
  std::string name;
  ASSERT_EQ(tile(beta)->GetDocumentName(name), 1);
  EXPECT_EQ(name, "Renamed");
  EXPECT_EQ(tile(beta)->GetNumberOfPages(), 3u);
}

// A folder large enough that its records are read on threads ahead of the
// tiles opens as one read on the opening's own thread alone: the same
// rows in the same order (names the locale orders unlike their bytes),
// selection and totals; an unreadable record's tile keeps its slot
// without a row either way.
TEST_F(ViewTest, AFolderReadOnThreadsOpensAsOneReadOnOneProcessor) {
  const char* names[] = {"apple", "Banana", "\xc3\xa9" "clair", "Zebra", "cherry", "\xc3\x85" "ngstr\xc3\xb6" "m", "date"};
  std::vector<DocumentNo> made;
  for (int i = 0; i < 80; ++i)
    made.push_back(makeDocument(kDesk, std::string(names[i % 7]) + " " + std::to_string(i % 5), 1 + i % 3, 40 + 200 * (i % 6),
                                3000 + 200 * (i / 6), i % 9 == 0 ? uint32_t(i / 9 + 1) : 0));
  // Record 40's file cut short by a crash of another program.
  const std::string cut = folders[kDesk].path +
                          paperdesk::documentFileStem("doc", paperdesk::DesktopFolder, kDesk, made[40]) + ".cfg";
  std::filesystem::resize_file(cut, 100);
  struct Opened {
    std::vector<DocumentNo> rows, selected;
    size_t tiles = 0;
    uint32_t pages = 0, selectedCount = 0;
    uint64_t bytes = 0;
    bool operator==(const Opened&) const = default;
  };
  const auto opening = [&] {
    open(kDesk);
    Opened o;
    for (int r = 0; r < area().rowCount(); ++r) o.rows.push_back(area().tileOfRow(r)->GetDocumentNo());
    o.selected = selectedDocuments();
    o.tiles = area().GetNumberOfFolderDocumentControls();
    o.selectedCount = app().GetNumberOfSelectedDocuments();
    area().GetSelectedTotals(o.pages, o.bytes);
    open(kShared);  // closes it
    return o;
  };
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const Opened alone = opening();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  const Opened threaded = opening();
  EXPECT_EQ(alone.tiles, 80u);
  EXPECT_EQ(alone.rows.size(), 79u);
  EXPECT_EQ(alone.selectedCount, 9u);
  EXPECT_TRUE(threaded == alone);
}

TEST_F(ViewTest, AnEmptyFolderOpensWithNoTilesAndNoBars) {
  open(kDesk);
  EXPECT_TRUE(area().folderOpen());
  EXPECT_EQ(area().GetNumberOfFolderDocumentControls(), 0u);
  EXPECT_EQ(folders[kDesk].extentX, 0);
  EXPECT_FALSE(area().horizontalBar()->isVisible());
  EXPECT_FALSE(area().verticalBar()->isVisible());
}

TEST_F(ViewTest, ASharedFolderIsLaidOutAfreshWithNothingSelected) {
  const DocumentNo a = makeDocument(kShared, "One", 1, 500, 300, 1);
  const DocumentNo b = makeDocument(kShared, "Two", 1, 20, 20, 2);
  open(kShared);
  EXPECT_EQ(rectOf(a).left, cx);
  EXPECT_EQ(rectOf(a).top, cy);
  EXPECT_EQ(rectOf(b).left, rectOf(a).right + cx);
  EXPECT_TRUE(selectedDocuments().empty());
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 0u);
  EXPECT_EQ(folders[kShared].originX, 0);
}

// A folder left scrolled to its end (by an import, say) opens at its first
// tiles when the program first shows it.
TEST_F(ViewTest, AFolderFirstOpensAtItsStart) {
  makeDocument(kDesk, "Alpha", 1, 40, 40, 1);
  makeDocument(kDesk, "Far", 1, 40, 5000);
  folders[kDesk].originY = 4000;
  open(kDesk);
  EXPECT_EQ(folders[kDesk].originY, 0);
  EXPECT_EQ(area().verticalBar()->value(), 0);
}

TEST_F(ViewTest, TheFormsSwitchKeepingSelectionAndPlaces) {
  const DocumentNo a = makeDocument(kDesk, "Alpha", 1, 40, 40, 1);
  const DocumentNo b = makeDocument(kDesk, "Beta", 1, 2000, 40);  // beyond the client: a scroll bar
  open(kDesk);
  EXPECT_TRUE(area().horizontalBar()->isVisible());
  ASSERT_EQ(area().SetViewMode(1), 1);
  EXPECT_TRUE(list().isVisible());
  EXPECT_FALSE(tile(a)->window()->isVisible());
  EXPECT_FALSE(area().horizontalBar()->isVisible());
  EXPECT_FALSE(area().verticalBar()->isVisible());
  EXPECT_EQ(area().SetViewMode(0x100), 1);  // only the low byte counts: the thumbnail form
  EXPECT_FALSE(list().isVisible());
  EXPECT_TRUE(tile(a)->window()->isVisible());
  EXPECT_TRUE(area().horizontalBar()->isVisible());
  EXPECT_EQ(rectOf(b).left, 2000);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{a});
}

// Another computer removes the second and fourth of five documents of a
// shared folder and adds one while the area shows it.
TEST_F(ViewTest, ARefreshFollowsAnotherComputersChanges) {
  std::vector<DocumentNo> docs;
  for (const char* n : {"d1", "d2", "d3", "d4", "d5"}) docs.push_back(makeDocument(kShared, n));
  open(kShared);
  ASSERT_EQ(area().rowCount(), 5);
  const TileRect third = rectOf(docs[2]);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", VIEW_PEER,
                          programFolder(), folders[kShared].path, "+Added", "-" + std::to_string(docs[1]),
                          "-" + std::to_string(docs[3])}));
  ASSERT_EQ(peer.wait(std::chrono::seconds(60)), 0);
  ASSERT_EQ(area().UpdateSelectFolder(1, 0), 1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"d1", "d3", "d5", "Added"}));
  EXPECT_EQ(area().GetNumberOfFolderDocumentControls(), 4u);
  EXPECT_EQ(rectOf(docs[2]).left, third.left);  // the others keep their places
  EXPECT_EQ(tile(docs[1]), nullptr);
  for (uint32_t i = 0; i < area().store.tiles.size(); ++i) EXPECT_EQ(area().store.tiles[i]->GetControlIndex(), i);
  // The new tile at the next free place.
  const DocumentNo added = area().tileOfRow(3)->GetDocumentNo();
  EXPECT_EQ(rectOf(added).left, rectOf(docs[4]).right + cx);

  // While any handling lock exists the refresh leaves everything alone.
  int mine = 0;
  ASSERT_TRUE(area().store.SetDocumentHandlingInformation(kShared, &mine));
  std::filesystem::remove(folders[kShared].path + "sfdocs.cfg");
  EXPECT_EQ(area().UpdateSelectFolder(1, 0), 1);
  EXPECT_EQ(area().rowCount(), 4);
  area().store.ResetDocumentHandlingInformation(kShared, &mine);
}

TEST_F(ViewTest, ARefreshOfADesktopFolderDoesNothing) {
  makeDocument(kDesk, "d1");
  open(kDesk);
  makeDocument(kDesk, "d2");
  EXPECT_EQ(area().UpdateSelectFolder(1, 0), 1);
  EXPECT_EQ(area().rowCount(), 1);
}

// The drag-out renderer's messages from a thread of its own.
// A document whose viewer runs is marked open when its folder opens; the
// wait thread's message at the viewer's end takes the mark away again.
TEST_F(ViewTest, AViewersDocumentIsMarkedOpenUntilItsEndMessage) {
  const DocumentNo a = makeDocument(kDesk, "Alpha", 2);
  const DocumentNo b = makeDocument(kDesk, "Beta");
  const std::string done = dir() + "/viewer.done";
  plat::process::Process viewer;
  ASSERT_EQ(plat::process::Process::start({"/bin/sh", "-c", "while [ ! -e '" + done + "' ]; do sleep 0.05; done"},
                                          {}, viewer),
            plat::ipc::Result::Ok);
  ASSERT_EQ(area().StartingWaitForViewerEndThread(&viewer, kDesk, a), 1);
  open(kDesk);
  ASSERT_NE(tile(a), nullptr);
  EXPECT_TRUE(tile(a)->openStatus);
  EXPECT_FALSE(tile(b)->openStatus);
  // The viewer ends: its thread posts the end message to the area window.
  { plat::file::File f; ASSERT_EQ(f.create(done), plat::file::Status::Ok); }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tile(a)->openStatus; }, 20000));
  EXPECT_FALSE(tile(b)->openStatus);
}

TEST_F(ViewTest, TheDragOutWorkerHasTheAreaWriteEachCopyOnceTheListIsPrepared) {
  const DocumentNo a = makeDocument(kDesk, "Alpha");
  open(kDesk);
  plat::memory::Global info = app().AllocClipboardInformation(1);
  ASSERT_NE(info, 0u);
  paperdesk::clipboardHeader(info)->kind = paperdesk::ClipboardDragOut;
  paperdesk::ClipboardEntry& e = paperdesk::clipboardEntries(info)[0];
  e.folder = kDesk;
  e.document = a;
  app().SetClipboardInformation(info);
  paperdesk::DragOutRenderRequest request;
  request.target = area().windowHandle();
  request.documentCount = 1;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    paperdesk::DragOutRenderThreadProc(&request);
    done = true;
  });
  // Not prepared yet: over this stretch the worker keeps probing and nothing
  // is written.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(done);
  EXPECT_EQ(paperdesk::clipboardEntries(info)[0].copyMade, 0u);
  ASSERT_TRUE(paperdesk::COleDelayCopy::PrepareClipboardDocument(info));
  EXPECT_TRUE(QTest::qWaitFor([&] { return done && paperdesk::clipboardEntries(info)[0].copyMade != 0; }, 20000));
  worker.join();
  EXPECT_TRUE(std::filesystem::exists(paperdesk::clipboardCopyFolder() + "Alpha.pdk"));
}

}  // namespace
}  // namespace pdtest
