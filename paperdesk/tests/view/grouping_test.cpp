// Grouping, trump grouping, ungrouping and page splitting on documents the
// store made in real folders, with their undo through the main frame's
// Undo; another computer holding a document open or the shared folder's
// lock.  Pages are told apart by their widths.
#include <gtest/gtest.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/image_information.h>
#include <plat/crash_point.h>
#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <testkit/crash_steps.h>
#include <testkit/tools.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "page_documents.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using namespace std::chrono_literals;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;
namespace ui = plat::ui;

class GroupingTest : public ViewTest {
 protected:
  // A document whose page i has width widths[i - 1], made at `made`; of
  // type 1 (attachments allowed) when `withAttachments`, or when it has no
  // pages (attached files only).
  DocumentNo make(FolderNo folder, const std::string& name, const std::vector<uint32_t>& widths, int left = 0,
                  int top = 0, DocumentDate made = {2024, 5, 6, 7, 8, 9, 10}, bool withAttachments = false,
                  uint32_t resolution = 200, II_ANNOINFO* documentAnnotations = nullptr) {
    const DocumentNo no = newNumber(folder);
    CFdrDocCtrl t;
    const TestFolder& f = folders[folder];
    t.SetFolder(folder, f.path, f.shared ? paperdesk::SharedFolder : paperdesk::DesktopFolder, true);
    EXPECT_EQ(t.SetDocumentNo(no), 1);
    std::vector<II_PGINFO*> list{nullptr};
    if (documentAnnotations) {
      list[0] = paperdesk::newPageInformation(0);
      list[0]->Anno = paperdesk::globalBlock(documentAnnotations);
    }
    for (uint32_t i = 0; i < widths.size(); ++i)
      list.push_back(pixelPage(i + 1, {0, widths[i], 60, resolution, 40, 20}));
    uint8_t* info = imageInformation(name, list, made);
    const bool type1 = withAttachments || widths.empty();
    auto* files = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(0)));
    *files = {no, 0};
    EXPECT_EQ(t.CreateNewDocument(info, type1 ? 1 : 0, type1 ? files : nullptr), 1) << name;
    iiGlobalFree(files);
    paperdesk::FreeOfImageInformation(&info);
    if (left || top) t.MoveControl(left, top);
    t.SetDocumentNo(0);
    return no;
  }
  // Adds the documents to the selection in this order.
  // The open folder shown afresh (documents made since appear).
  void reopen() {
    area().CloseSelectFolder();
    ASSERT_EQ(area().OpenSelectFolder(0), 1);
  }
  void select(const std::vector<DocumentNo>& order) {
    const uint32_t before = app().GetNumberOfSelectedDocuments();
    for (DocumentNo d : order) ASSERT_EQ(tile(d)->Select(true, true, false, 0), 1);
    ASSERT_EQ(app().GetNumberOfSelectedDocuments(), before + order.size());
  }
  std::vector<uint32_t> widths(DocumentNo d) {
    std::vector<uint32_t> out;
    CFdrDocCtrl* t = tile(d);
    if (!t) return out;
    std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
    for (uint32_t p = 1; p <= t->GetNumberOfPages(); ++p) {
      II_PGIMGINFO head{};
      out.push_back(t->GetDocumentInformation(info.data(), p, &head) ? head.dwNumHPxl : 0);
    }
    return out;
  }
  // The open folder's documents by name, in list order.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& t : area().store.tiles)
      if (std::string n; t && t->GetDocumentName(n)) out.push_back(n);
    return out;
  }
  DocumentNo named(const std::string& name) {
    for (auto& t : area().store.tiles)
      if (std::string n; t && t->GetDocumentName(n) && n == name) return t->GetDocumentNo();
    return 0;
  }
  DocumentDate dateOf(DocumentNo d) {
    DocumentDate out{};
    tile(d)->GetDocumentUpdateDate(out);
    return out;
  }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::vector<std::string> attachments(DocumentNo d, uint32_t page) {
    std::vector<std::string> out;
    CFdrDocCtrl* t = tile(d);
    for (int k = 0; k < t->GetNumberOfOriginalData(page); ++k)
      if (std::string n; t->GetNameOfOriginalData(n, page, uint32_t(k))) out.push_back(n);
    return out;
  }
  // The listed documents of the folder, as the store keeps them.
  size_t listed(FolderNo f) {
    std::vector<DocumentNo> numbers;
    area().store.ReadFolderDocumentList(f, numbers);
    return numbers.size();
  }
  int undo() { return frame().UndoDocumentOperation(); }
  // What the Desktop folder's next open finds: each listed document's name
  // and its pages' widths, a line each, then the journals left in `directory`.
  std::string recoveredWidths(const std::string& directory) {
    const std::string documents = recoveredDocuments(kDesk, [](CFdrDocCtrl& t, std::ostream& out) {
      std::string name;
      t.GetDocumentName(name);
      out << name;
      std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
      for (uint32_t p = 1; p <= t.GetNumberOfPages(); ++p) {
        II_PGIMGINFO head{};
        out << " " << (t.GetDocumentInformation(info.data(), p, &head) ? head.dwNumHPxl : 0);
      }
    });
    return documents + journalsIn(directory);
  }
};

bool sameDate(const DocumentDate& a, const DocumentDate& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PageDocumentNames, NamesAndCascade) {
  EXPECT_EQ(paperdesk::pageDocumentName("Report", 3), "Report-3");
  EXPECT_EQ(paperdesk::rangeDocumentName("Report", 2, 3), "Report 2-3");
  const TileRect r = paperdesk::cascadePlace({10, 20, 113, 170}, 2);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{60, 94, 163, 244}));
}

TEST_F(GroupingTest, ThreeDocumentsGroupInSelectionOrderAndUndoSplitsThemBack) {
  const DocumentDate da{2021, 1, 2, 3, 4, 5, 6}, db{2022, 2, 3, 4, 5, 6, 7}, dc{2023, 3, 4, 5, 6, 7, 8};
  const DocumentNo c = make(kDesk, "C", {31}, 40, 400, dc);
  const DocumentNo a = make(kDesk, "A", {11, 12, 13}, 40, 40, da);
  const DocumentNo b = make(kDesk, "B", {21, 22}, 400, 40, db);
  open(kDesk);
  select({a, b, c});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(1), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"A"});
  EXPECT_EQ(listed(kDesk), 1u);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12, 13, 21, 22, 31}));
  EXPECT_EQ(rectOf(a).left, 40);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  ASSERT_EQ(app().undo().operation, paperdesk::UndoGrouping);

  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_TRUE(sameDate(dateOf(a), da));
  const DocumentNo b2 = named("B"), c2 = named("C");
  ASSERT_NE(b2, 0u);
  ASSERT_NE(c2, 0u);
  EXPECT_EQ(widths(b2), (std::vector<uint32_t>{21, 22}));
  EXPECT_EQ(widths(c2), (std::vector<uint32_t>{31}));
  EXPECT_EQ(rectOf(b2).left, 400);
  EXPECT_EQ(rectOf(c2).top, 400);
  EXPECT_TRUE(sameDate(dateOf(b2), db));
  EXPECT_TRUE(sameDate(dateOf(c2), dc));
  EXPECT_EQ(listed(kDesk), 3u);
  EXPECT_EQ(area().rowCount(), 3);
  EXPECT_FALSE(app().undo().valid);
}

// An old document's name in the Western encoding reads as twice its bytes
// of UTF-8; what the undo keeps of it is cut between letters, so the name
// that comes back is its letters (before, the cut inside the last letter
// made the whole name read as Western bytes).
TEST_F(GroupingTest, AnUndoBringsBackAWesternNameCutBetweenLetters) {
  const std::string western(200, '\xe9');
  std::string letters;
  for (int i = 0; i < 127; ++i) letters += "\xc3\xa9";  // 254 bytes of "é": the field's 255 less the cut letter
  const DocumentNo a = make(kDesk, "A", {11}, 40, 40);
  const DocumentNo b = make(kDesk, western, {21, 22}, 400, 40);
  open(kDesk);
  select({a, b});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(1), 1);
  ASSERT_EQ(undo(), 1);
  const DocumentNo back = named(letters);
  ASSERT_NE(back, 0u) << testing::PrintToString(names());
  EXPECT_EQ(widths(back), (std::vector<uint32_t>{21, 22}));
  area().AllUnselectionOfFolderDocument(0);
  select({back});
  ASSERT_EQ(area().UngroupingSelectedFolderDocument(), 1);
  ASSERT_EQ(undo(), 1);
  const DocumentNo whole = named(letters);
  ASSERT_NE(whole, 0u) << testing::PrintToString(names());
  EXPECT_EQ(widths(whole), (std::vector<uint32_t>{21, 22}));
}

// A grouping killed at each step (in a child process that opens the
// folder, selects and groups): the next open finds the base with none of
// the source's pages or with all of them, never some (before, a kill
// midway left the base with the source's first pages only, and a kill
// between the base's end and the source's deletion left the pages in both).
TEST_F(GroupingTest, AGroupingKilledAtEachStepIsWholeOrNone) {
  const DocumentNo a = make(kDesk, "A", {11, 12}, 40, 40);
  const DocumentNo b = make(kDesk, "B", {21, 22, 23}, 400, 40);
  const KeptDirectory desk(folders[kDesk].path);
  const auto found = [&] { return recoveredWidths(desk.path()); };
  const std::string none = found(), whole = "A 11 12 21 22 23\n";
  ASSERT_EQ(none, "A 11 12\nB 21 22 23\n");
  const auto groupIn = [&](int step) {
    desk.putBack();
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      open(kDesk);
      for (DocumentNo d : {a, b})
        if (!tile(d) || tile(d)->Select(true, true, false, 0) != 1) return 4;
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      return area().GroupingSelectedFolderDocument(1) == 1 ? 0 : 4;
    });
  };
  ASSERT_EQ(groupIn(0), 0);
  ASSERT_EQ(found(), whole);
  int step = 1;
  for (; step < 400; ++step) {
    const int ended = groupIn(step);
    const std::string now = found();
    if (ended != -1) {
      EXPECT_EQ(now, whole);
      break;
    }
    EXPECT_TRUE(now == none || now == whole) << "step " << step << " left:\n" << now;
  }
  EXPECT_GT(step, 10);
}

// The widths of every page in what `found` wrote (a name, then widths, a
// line a document), sorted; a journal left is a line of its own.
std::vector<uint32_t> pagesIn(const std::string& found) {
  std::vector<uint32_t> out;
  std::istringstream lines(found);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;  // the name's first word
    while (words >> word)
      if (word.find_first_not_of("0123456789") == std::string::npos) out.push_back(uint32_t(std::stoul(word)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The page operations other than the grouping killed at each step (in a
// child process that opens the folder, selects, and runs the operation,
// or the undo of one run before it): the next open finds every page in
// exactly one document, and no journal left.  Those of one step find
// the documents as before or as after; an ungrouping and the undo of a
// trump grouping may stop between two pages.  (Before, a kill between a
// page's copy and its removal left it in both documents.)
TEST_F(GroupingTest, PageOperationsKilledAtEachStepNeverDoubleOrLoseAPage) {
  // Made in a process of their own: the store of this one writes no list,
  // so holds no file that a child's list could become.
  const DocumentNo a = 1, b = 2;
  ASSERT_EQ(testkit::inChildProcess([&] {
              return make(kDesk, "A", {11, 12}, 40, 40) == a && make(kDesk, "B", {21, 22, 23}, 400, 40) == b ? 0 : 1;
            }),
            0);
  const KeptDirectory desk(folders[kDesk].path);
  const auto found = [&] { return recoveredWidths(desk.path()); };
  const std::string start = found();
  ASSERT_EQ(start, "A 11 12\nB 21 22 23\n");
  const std::vector<uint32_t> all{11, 12, 21, 22, 23};
  const auto trump = [&](int reverse) {
    return [this, a, b, reverse] { return select({a, b}), area().TrumpGroupingSelectedFolderDocument(1, reverse); };
  };
  const auto splitSecond = [this, b] {
    return tile(b)->SetCurrentPage(2, false) == 1 ? area().CurrentPageUngroupingSelectedFolderDocument() : 0;
  };
  const struct {
    const char* what;
    std::function<int()> before, run;
    std::string none, whole;
    bool oneStep;
  } cases[] = {
      {"trump grouping", {}, trump(0), start, "A 11 21 12 22 23\n", true},
      {"page reverse trump grouping", {}, trump(1), start, "A 11 23 12 22 21\n", true},
      {"current page split", {}, splitSecond, start, "A 11 12\nB 21 23\nB-2 22\n", true},
      {"page range split",
       {},
       [this, b] { return area().MultiPageUngroupingFolderDocument(b, 2, 3) != 0 ? 1 : 0; },
       start,
       "A 11 12\nB 21\nB 2-3 22 23\n",
       true},
      {"ungrouping",
       {},
       [this, b] { return select({b}), area().UngroupingSelectedFolderDocument(); },
       start,
       "A 11 12\nB-1 21\nB-2 22\nB-3 23\n",
       false},
      {"undo of a current page split", splitSecond, [this] { return undo(); }, "A 11 12\nB 21 23\nB-2 22\n", start,
       true},
      {"undo of a trump grouping", trump(0), [this] { return undo(); }, "A 11 21 12 22 23\n", start, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto runAt = [&](int step) {
      desk.putBack();
      return testkit::inChildProcess([&] {
        frame().setUpdatesEnabled(false);  // the child has no painting threads
        open(kDesk);
        if (c.before && c.before() != 1) return 5;
        if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
        plat::crashCountFromHere();
        return c.run() == 1 ? 0 : 4;
      });
    };
    ASSERT_EQ(runAt(0), 0);
    ASSERT_EQ(found(), c.whole);
    int step = 1, wholeInARow = 0;
    for (; step < 2000 && wholeInARow < 20; ++step) {
      const int ended = runAt(step);
      const std::string now = found();
      if (ended != -1) {
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(now, c.whole);
        break;
      }
      wholeInARow = now == c.whole ? wholeInARow + 1 : 0;
      if (c.oneStep) {
        EXPECT_TRUE(now == c.none || now == c.whole) << "step " << step << " left:\n" << now;
      }
      EXPECT_EQ(pagesIn(now), all) << "step " << step << " left:\n" << now;
      EXPECT_EQ(now.find("\n."), std::string::npos) << "step " << step << " left:\n" << now;
    }
    EXPECT_GT(step, 10);
  }
}

// A document whose journal cannot be written (a damaged one is in its
// place) changes nothing, and the user is told (before, a grouping onto
// such a base passed over the source without a word).
TEST_F(GroupingTest, AJournalThatCannotBeWrittenStopsTheOperationWithABox) {
  const DocumentNo a = make(kDesk, "A", {11, 12}, 40, 40);
  const DocumentNo b = make(kDesk, "B", {21, 22, 23}, 400, 40);
  open(kDesk);
  const auto damage = [&](DocumentNo d) {
    std::string stem;
    EXPECT_EQ(tile(d)->GetDocumentInformationFileName(stem, false, false), 1);
    const std::string path = folders[kDesk].path + "/.journal-" + stem;
    std::ofstream(path) << "damaged";
    return path;
  };
  const struct {
    const char* what;
    DocumentNo damaged;
    std::function<int()> run;
    const char* box;
  } cases[] = {
      {"grouping onto A", a,
       [&] {
         return select({a, b}), area().GroupingSelectedFolderDocument(1);
       },
       "'B'"},
      {"trump grouping onto A", a,
       [&] {
         return select({a, b}), area().TrumpGroupingSelectedFolderDocument(1, 0);
       },
       "."},
      {"trump grouping of B", b,
       [&] {
         return select({a, b}), area().TrumpGroupingSelectedFolderDocument(1, 0);
       },
       "."},
      {"ungrouping B", b, [&] { return select({b}), area().UngroupingSelectedFolderDocument(); }, "'B'"},
      {"page range of B", b, [&] { return int(area().MultiPageUngroupingFolderDocument(b, 2, 3)); }, "'B'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = damage(c.damaged);
    {
      ui::script::Script s;
      s.messageBox(ui::id::Ok, c.box);
      c.run();
      EXPECT_EQ(s.unanswered(), 0u);
    }
    std::filesystem::remove(path);
    area().AllUnselectionOfFolderDocument(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(widths(b), (std::vector<uint32_t>{21, 22, 23}));
  }
}

TEST_F(GroupingTest, OneSelectedDocumentIsNoGroupingAndAPageLessSourceGivesItsFiles) {
  const DocumentNo a = make(kDesk, "A", {11}, 40, 40);
  const DocumentNo files = make(kDesk, "Files", {}, 300, 40);
  const DocumentNo bare = make(kDesk, "Bare", {}, 600, 40);
  const DocumentNo more = make(kDesk, "More", {}, 900, 40);
  open(kDesk);
  tile(more)->AttachOriginalData(0, "more.txt", file("more.txt", "m"), true);
  tile(files)->AttachOriginalData(0, "note.txt", file("note.txt", "n"), true);
  tile(files)->AttachOriginalData(0, "list.csv", file("list.csv", "1,2"), true);
  const TileRect place = rectOf(files);
  select({a});
  EXPECT_EQ(area().GroupingSelectedFolderDocument(1), 0);
  EXPECT_EQ(area().TrumpGroupingSelectedFolderDocument(1, 0), 0);
  EXPECT_EQ(listed(kDesk), 4u);
  // The files go onto the base's page 1 (a base of attachments only takes
  // them on its page 0), and the source goes.
  select({files});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(0), 1);
  EXPECT_EQ(attachments(a, 1), (std::vector<std::string>{"note.txt", "list.csv"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "Bare", "More"}));
  // Undo gives the files back to a document of their own, as it was.
  ASSERT_EQ(undo(), 1);
  const DocumentNo back = named("Files");
  ASSERT_NE(back, 0u);
  EXPECT_EQ(attachments(back, 0), (std::vector<std::string>{"note.txt", "list.csv"}));
  EXPECT_TRUE(attachments(a, 1).empty());
  EXPECT_EQ(rectOf(back).left, place.left);
  EXPECT_EQ(listed(kDesk), 4u);
  EXPECT_EQ(area().AllUnselectionOfFolderDocument(0), 1);
  select({bare, more});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(0), 1);
  EXPECT_EQ(attachments(bare, 0), std::vector<std::string>{"more.txt"});
  EXPECT_EQ(named("More"), 0u);
}

TEST_F(GroupingTest, APageThatCannotBeAppendedLeavesBaseAndSourceWhole) {
  const DocumentNo a = make(kDesk, "A", {11, 12}, 40, 40);
  const DocumentNo b = make(kDesk, "B", {21, 22, 23}, 400, 40);
  open(kDesk);
  std::string second;
  ASSERT_EQ(tile(b)->GetPageFileName(second, 2), 1);
  ASSERT_TRUE(std::filesystem::remove(second));
  select({a, b});
  {
    // The user is told which document stayed (before, nothing was said).
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "'B'");
    ASSERT_EQ(area().GroupingSelectedFolderDocument(1), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
  EXPECT_EQ(tile(b)->GetNumberOfPages(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(tile(b)->window(), nullptr);
  EXPECT_TRUE(tile(b)->window()->isVisible());
  // Undo has nothing to split: only the base's facts come back.
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
  EXPECT_EQ(listed(kDesk), 2u);
}

TEST_F(GroupingTest, PagesTravelWithTheirAttachmentsBothWays) {
  const DocumentNo a = make(kDesk, "A", {11}, 40, 40, {}, true);
  const DocumentNo b = make(kDesk, "B", {21, 22}, 400, 40, {}, true);
  open(kDesk);
  ASSERT_EQ(tile(b)->AttachOriginalData(2, "b2.txt", file("b2.txt", "two"), true), 1);
  select({a, b});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(1), 1);
  EXPECT_EQ(attachments(a, 3), std::vector<std::string>{"b2.txt"});
  ASSERT_EQ(undo(), 1);
  const DocumentNo b2 = named("B");
  ASSERT_NE(b2, 0u);
  EXPECT_EQ(attachments(b2, 2), std::vector<std::string>{"b2.txt"});
  EXPECT_TRUE(attachments(a, 1).empty());
}

// The document-level annotations of a source join the base's, scaled from
// the source's resolution to the base's.
TEST_F(GroupingTest, DocumentAnnotationsJoinTheBasesScaledToItsResolution) {
  const DocumentNo a = make(kDesk, "A", {11}, 40, 40, {}, false, 200, rectangleAnnotation(10, 10, 10));
  const DocumentNo b = make(kDesk, "B", {21}, 400, 40, {}, false, 100, rectangleAnnotation(5, 5, 10));
  open(kDesk);
  select({a, b});
  ASSERT_EQ(area().GroupingSelectedFolderDocument(0), 1);
  II_ANNOINFO* list = nullptr;
  ASSERT_EQ(tile(a)->GetPageAnnotation(&list, 0, false), 1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->dwNumAreas, 1u);
  const auto* joined = static_cast<const II_ANNOAREA*>(paperdesk::blockData(list->Area[0]));
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->dwNumItems, 2u);
  EXPECT_EQ(joined->lWidth, 20);  // B's 10 pixels at 100 dpi are 20 at 200
  EXPECT_EQ(joined->lX, 10);
  paperdesk::freeAnnotation(list);
}

struct TrumpCase {
  const char* what;
  std::vector<std::vector<uint32_t>> documents;
  int reverse;
  std::vector<uint32_t> merged;
};

TEST_F(GroupingTest, TrumpGroupingInterleavesAndUndoGivesEveryDocumentBack) {
  const TrumpCase cases[] = {
      {"two of three", {{11, 12, 13}, {21, 22, 23}}, 0, {11, 21, 12, 22, 13, 23}},
      {"page reverse", {{11, 12, 13}, {21, 22, 23}}, 1, {11, 23, 12, 22, 13, 21}},
      {"three, shorter ones", {{11, 12, 13}, {21, 22}, {31}}, 0, {11, 21, 31, 12, 22, 13}},
      {"the base runs out", {{11}, {21, 22, 23}}, 0, {11, 21, 22, 23}},
      {"a one-page second", {{11, 12, 13}, {21}, {31, 32}}, 0, {11, 21, 31, 12, 32, 13}},
  };
  const char* letters[] = {"A", "B", "C"};
  for (const TrumpCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    area().CloseSelectFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folders[kDesk].path))
      std::filesystem::remove_all(entry.path());
    std::vector<DocumentNo> docs;
    for (size_t i = 0; i < tc.documents.size(); ++i)
      docs.push_back(
          make(kDesk, letters[i], tc.documents[i], 40 + 360 * int(i), 40, {uint16_t(2020 + i), 1, 1, 0, 0, 0, 0}));
    if (&tc == cases) open(kDesk);
    else reopen();
    area().AllUnselectionOfFolderDocument(0);
    select(docs);
    ASSERT_EQ(area().TrumpGroupingSelectedFolderDocument(1, tc.reverse), 1);
    EXPECT_EQ(widths(docs[0]), tc.merged);
    EXPECT_EQ(listed(kDesk), 1u);
    EXPECT_EQ(app().undo().operation,
              uint32_t(tc.reverse ? paperdesk::UndoReverseTrumpGrouping : paperdesk::UndoTrumpGrouping));
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(widths(docs[0]), tc.documents[0]);
    for (size_t i = 1; i < tc.documents.size(); ++i) {
      const DocumentNo back = named(letters[i]);
      ASSERT_NE(back, 0u) << letters[i];
      EXPECT_EQ(widths(back), tc.documents[i]) << letters[i];
      EXPECT_EQ(rectOf(back).left, 40 + 360 * int(i));
      EXPECT_EQ(dateOf(back).year, 2020 + i);
    }
    EXPECT_EQ(listed(kDesk), tc.documents.size());
  }
}

TEST_F(GroupingTest, TrumpGroupingTakesTheFilesOfAnAttachmentOnlyDocumentInTheFirstPass) {
  const DocumentNo a = make(kDesk, "A", {11, 12}, 40, 40);
  const DocumentNo b = make(kDesk, "B", {21, 22}, 400, 40);
  const DocumentNo c = make(kDesk, "C", {}, 40, 400);
  open(kDesk);
  ASSERT_EQ(tile(c)->AttachOriginalData(0, "c.txt", file("c.txt", "c"), true), 1);
  select({a, b, c});
  ASSERT_EQ(area().TrumpGroupingSelectedFolderDocument(1, 0), 1);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 21, 12, 22}));
  EXPECT_EQ(attachments(a, 1), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(listed(kDesk), 1u);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
  EXPECT_TRUE(attachments(a, 1).empty());
  ASSERT_NE(named("C"), 0u);
  EXPECT_EQ(attachments(named("C"), 0), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(rectOf(named("C")).top, 400);
  EXPECT_EQ(widths(named("B")), (std::vector<uint32_t>{21, 22}));
}

// A page whose attachment cannot be copied is taken out again and stops
// the interleaving with one box that names no document; what moved stays
// moved, and the record of it is the undo step, which gives the pages
// back to the document they came from.
TEST_F(GroupingTest, AFailedTrumpGroupingKeepsTheRecordOfWhatMoved) {
  const DocumentNo a = make(kDesk, "A", {11, 12, 13}, 40, 40);
  const DocumentNo b = make(kDesk, "B", {21, 22, 23}, 400, 40, {}, true);
  open(kDesk);
  ASSERT_EQ(tile(b)->AttachOriginalData(2, "b2.txt", file("b2.txt", "two"), true), 1);
  std::string stored;
  ASSERT_EQ(tile(b)->GetFileNameOfOriginalData(stored, 2, 0), 1);
  ASSERT_TRUE(std::filesystem::remove(stored));
  select({a, b});
  {
    ui::script::Script s;
    s.messageBox(ui::id::Ok, ".");
    ASSERT_EQ(area().TrumpGroupingSelectedFolderDocument(1, 0), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 21, 12, 13}));
  EXPECT_EQ(widths(b), (std::vector<uint32_t>{22, 23}));
  ASSERT_TRUE(app().undo().valid);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_EQ(widths(b), (std::vector<uint32_t>{21, 22, 23}));
  EXPECT_EQ(listed(kDesk), 2u);
}

TEST_F(GroupingTest, UngroupingCascadesNamedPagesAndUndoJoinsThemUnderTheOldName) {
  const DocumentDate made{2019, 9, 9, 9, 9, 9, 9};
  const DocumentNo r = make(kDesk, "Report", {11, 12, 13, 14}, 40, 40, made);
  const DocumentNo single = make(kDesk, "Single", {51}, 600, 40);
  open(kDesk);
  const TileRect place = rectOf(r);
  select({r, single});
  ASSERT_EQ(area().UngroupingSelectedFolderDocument(), 1);
  EXPECT_EQ(named("Report"), 0u);
  EXPECT_EQ(widths(single), std::vector<uint32_t>{51});
  for (uint32_t i = 1; i <= 4; ++i) {
    const DocumentNo d = named("Report-" + std::to_string(i));
    ASSERT_NE(d, 0u) << i;
    EXPECT_EQ(widths(d), std::vector<uint32_t>{10 + i});
    EXPECT_EQ(rectOf(d).left, place.left + place.width() / 4 * int(i - 1));
    EXPECT_EQ(rectOf(d).top, place.top + place.height() / 4 * int(i - 1));
    EXPECT_GT(tile(d)->GetSelectedNumber(false), 0u);
  }
  EXPECT_EQ(listed(kDesk), 5u);
  const DocumentNo first = named("Report-1");
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Single", "Report"}));
  EXPECT_EQ(widths(first), (std::vector<uint32_t>{11, 12, 13, 14}));
  EXPECT_TRUE(sameDate(dateOf(first), made));

  // A one-page document alone: nothing changes, and a pending step is gone.
  area().AllUnselectionOfFolderDocument(0);
  select({single});
  EXPECT_EQ(area().UngroupingSelectedFolderDocument(), 1);
  EXPECT_EQ(area().CurrentPageUngroupingSelectedFolderDocument(), 1);
  EXPECT_EQ(listed(kDesk), 2u);
  EXPECT_EQ(widths(single), std::vector<uint32_t>{51});
}

// The ungrouped document's window had the keyboard focus: the focus stays
// in the document area, where the next key (the Ctrl of Ctrl+Z) leaves the
// new documents the current selection, rather than passing on to the
// folder tree, which would make its folder current.
TEST_F(GroupingTest, UngroupingTheFocusedDocumentKeepsTheFocusInTheArea) {
  const DocumentNo r = make(kDesk, "Photo", {11, 12}, 40, 40, {});
  open(kDesk);
  frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  ASSERT_NE(tile(r)->window(), nullptr);
  ASSERT_EQ(tile(r)->Select(true, true, true, 0), 1);
  tile(r)->SetInputFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), tile(r)->window());
  // The folder tree takes the focus as the real one does.
  tree().widget()->setFocusPolicy(Qt::StrongFocus);
  // Ctrl+U pressed on the document's own window, which the ungrouping hides.
  QTest::keyClick(tile(r)->window(), Qt::Key_U, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(named("Photo"), 0u);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && (focus == areaWindow() || areaWindow()->isAncestorOf(focus)))
      << (focus ? focus->objectName().toStdString() : "no focus");
  EXPECT_EQ(app().GetCurrentSelectionKind(), 2);
}

TEST_F(GroupingTest, CurrentPageSplitAndUndoPutsThePageBackAsCurrent) {
  const DocumentNo r = make(kDesk, "Report", {11, 12, 13, 14, 15}, 40, 40, {}, true);
  open(kDesk);
  ASSERT_EQ(tile(r)->AttachOriginalData(3, "three.txt", file("three.txt", "3"), true), 1);
  ASSERT_EQ(tile(r)->SetCurrentPage(3, false), 1);  // selects it too
  ASSERT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  ASSERT_EQ(area().CurrentPageUngroupingSelectedFolderDocument(), 1);
  EXPECT_EQ(widths(r), (std::vector<uint32_t>{11, 12, 14, 15}));
  const DocumentNo split = named("Report-3");
  ASSERT_NE(split, 0u);
  EXPECT_EQ(widths(split), std::vector<uint32_t>{13});
  EXPECT_EQ(attachments(split, 1), std::vector<std::string>{"three.txt"});
  EXPECT_EQ(rectOf(split).left, rectOf(r).left + rectOf(r).width() / 4);
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{split});
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(named("Report-3"), 0u);
  EXPECT_EQ(widths(r), (std::vector<uint32_t>{11, 12, 13, 14, 15}));
  EXPECT_EQ(tile(r)->GetCurrentPage(), 3u);
  EXPECT_EQ(attachments(r, 3), std::vector<std::string>{"three.txt"});
}

TEST_F(GroupingTest, APageRangeBecomesADocumentBesideItsSource) {
  const DocumentNo r = make(kDesk, "Report", {11, 12, 13, 14}, 40, 40);
  open(kDesk);
  const DocumentNo made = area().MultiPageUngroupingFolderDocument(r, 2, 3);
  ASSERT_NE(made, 0u);
  std::string name;
  tile(made)->GetDocumentName(name);
  EXPECT_EQ(name, "Report 2-3");
  EXPECT_EQ(widths(made), (std::vector<uint32_t>{12, 13}));
  EXPECT_EQ(widths(r), (std::vector<uint32_t>{11, 14}));
  EXPECT_EQ(rectOf(made).left, rectOf(r).left + rectOf(r).width() / 4);
  EXPECT_EQ(rectOf(made).top, rectOf(r).top + rectOf(r).height() / 4);
  // Ranges that do not fit split nothing.
  for (auto [first, last] : {std::pair{0u, 1u}, {2u, 3u}, {2u, 1u}})
    EXPECT_EQ(area().MultiPageUngroupingFolderDocument(r, first, last), 0u) << first << "-" << last;
  EXPECT_EQ(area().MultiPageUngroupingFolderDocument(made, 1, 5), 0u);
  EXPECT_EQ(listed(kDesk), 2u);
  EXPECT_EQ(widths(r), (std::vector<uint32_t>{11, 14}));
}

// Another computer: a document it has open is passed over with the box
// that names its computer and user; its hold on the shared folder's lock
// refuses every operation with nothing changed.
TEST_F(GroupingTest, AnotherComputersOpenDocumentAndLockAreRespected) {
  const DocumentNo a = make(kShared, "A", {11, 12}, 40, 40);
  const DocumentNo b = make(kShared, "B", {21}, 400, 40);
  const DocumentNo c = make(kShared, "C", {31}, 40, 400);
  open(kShared);
  select({a, b, c});
  const std::vector<std::string> env = {
      "env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(), folders[kShared].path};
  {
    testkit::ToolProcess peer;
    auto args = env;
    args.insert(args.end(), {"open", std::to_string(a)});
    ASSERT_TRUE(peer.start(args));
    ASSERT_EQ(peer.readLine(60s), std::optional<std::string>("open"));
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "DESK-B");
    ASSERT_EQ(area().GroupingSelectedFolderDocument(1), 1);
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_NE(s.asked().at(0).text.find("bob"), std::string::npos);
    peer.closeInput();
    EXPECT_EQ(peer.wait(60s), 0);
  }
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
  EXPECT_EQ(widths(b), (std::vector<uint32_t>{21, 31}));
  EXPECT_EQ(named("C"), 0u);

  const DocumentNo d = make(kShared, "D", {41, 42}, 400, 400);
  reopen();
  select({a, b, d});
  testkit::ToolProcess peer;
  auto args = env;
  args.push_back("hold");
  ASSERT_TRUE(peer.start(args));
  ASSERT_EQ(peer.readLine(60s), std::optional<std::string>("held"));
  EXPECT_EQ(area().GroupingSelectedFolderDocument(1), 0);
  EXPECT_EQ(area().TrumpGroupingSelectedFolderDocument(1, 0), 0);
  EXPECT_EQ(area().UngroupingSelectedFolderDocument(), 0);
  EXPECT_EQ(area().CurrentPageUngroupingSelectedFolderDocument(), 0);
  EXPECT_EQ(area().MultiPageUngroupingFolderDocument(d, 1, 1), 0u);
  EXPECT_EQ(area().GroupingFolderDocument(a, d, 0), 0);
  peer.closeInput();
  EXPECT_EQ(peer.wait(60s), 0);
  EXPECT_EQ(listed(kShared), 3u);
  EXPECT_EQ(widths(a), (std::vector<uint32_t>{11, 12}));
  EXPECT_EQ(widths(b), (std::vector<uint32_t>{21, 31}));
  EXPECT_EQ(widths(d), (std::vector<uint32_t>{41, 42}));
}

}  // namespace
}  // namespace pdtest
