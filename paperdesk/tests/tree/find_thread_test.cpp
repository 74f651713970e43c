// The search thread against a sheet window of the test's own: every fact
// asked by a message sent across threads and answered from a table on
// this thread, annotation blocks reached through the store's memory-block
// functions as the sheet reaches them.  The walk order, narrowing, the
// abort at each check, unanswered requests, the text test, annotation
// lists crafted to read outside their blocks, and the result array.  No
// Qt: these run under the thread sanitizer as they are.
#include <gtest/gtest.h>
#include <paperdesk/page_buffers.h>
#include <plat/message.h>
#include <testkit/anno_builder.h>
#include <testkit/message_wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "find_thread.h"

namespace {

using paperdesk::ContainsSequence;
using paperdesk::DateInRange;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;
using paperdesk::FindRequest;
using paperdesk::FindThreadInfo;
using paperdesk::FindThreadProc;
using paperdesk::FolderNo;
using paperdesk::FreeOfAnnotationInformation;
using paperdesk::GetMemoryBlockPointer;
using paperdesk::kFindByDate;
using paperdesk::kFindByName;
using paperdesk::kFindByText;
using paperdesk::memoryBlockBytes;
using paperdesk::UM_FIND_FINISHED;
using paperdesk::UM_FIND_FREE_ANNOTATION;
using paperdesk::UM_FIND_GET_ANNOTATION;
using paperdesk::UM_FIND_GET_BLOCK_POINTER;
using paperdesk::UM_FIND_GET_DOCUMENT;
using paperdesk::UM_FIND_GET_DOCUMENT_COUNT;
using paperdesk::UM_FIND_GET_NAME;
using paperdesk::UM_FIND_GET_PAGE_COUNT;
using paperdesk::UM_FIND_GET_SUBFOLDER;
using paperdesk::UM_FIND_GET_SUBFOLDER_COUNT;
using paperdesk::UM_FIND_GET_UPDATE_DATE;
using paperdesk::UM_FIND_SET_CURSOR;
namespace sb = scribetest;

// The date and the single page are defaults, so a test sets only what its search asks about; the
// constructor takes the two facts that have no default.
struct Doc {
  Doc(DocumentNo n, std::string text) : number(n), name(std::move(text)) {}
  DocumentNo number;
  std::string name;
  DocumentDate date{2026, 3, 10, 12, 0, 0, 0};
  uint32_t pages = 1;
  // The annotation list of each page that has one, made when asked.
  std::map<uint32_t, std::function<II_ANNOINFO*()>> annotations;
};

// The sheet's side: answers from the tables; a request in `unanswered` is
// not answered; `onRequest` sees each request first.
struct Desk {
  // A document number is unique only within its folder, and the order of the vector is the order
  // the walk sees, since documents are asked for by index.
  std::map<FolderNo, std::vector<Doc>> folders;
  // The list is already flat and leaves out the folder it belongs to, so the search needs one
  // count and one index per folder and no recursion.
  std::map<FolderNo, std::vector<FolderNo>> subtrees;  // every depth, in tree order
  std::set<uint32_t> unanswered;
  std::set<std::pair<FolderNo, DocumentNo>> unnamed;  // documents whose name cannot be read
  // It runs on the window's thread before the answer is filled in, which lets a test set the abort
  // at an exact request; that request is still answered afterwards unless it is listed in
  // `unanswered`.
  std::function<void(uint32_t message, const FindRequest& r)> onRequest;
  std::vector<uint32_t> log;  // every message, in order
  // Only lists that are not null count as given, and only successful frees count as freed, so
  // equal counters mean that no list was leaked. run() does not reset them.
  int listsGiven = 0, listsFreed = 0;

  // Returns null for an unknown folder as well as for an unknown document. The pointer leads into
  // the table, so it holds only while that folder's vector is unchanged.
  const Doc* doc(FolderNo f, DocumentNo d) const {
    auto it = folders.find(f);
    if (it == folders.end()) return nullptr;
    for (const Doc& x : it->second)
      if (x.number == d) return &x;
    return nullptr;
  }

  // Answers are written into the request itself and `done` is set last. A path that returns early
  // leaves `done` at zero, which is how the searching side learns that it got no answer.
  void answer(uint32_t m, FindRequest& r) {
    if (r.done.load(std::memory_order_acquire) != 0) return;  // the request's handshake, as the sheet reads it
    if (onRequest) onRequest(m, r);
    if (unanswered.count(m)) return;
    const auto folder = folders.find(r.folder);
    // Looked up before the switch, because UM_FIND_GET_DOCUMENT overwrites r.document with its
    // answer.
    const Doc* d = doc(r.folder, r.document);
    switch (m) {
      // For a folder with no entry the subscript creates an empty list, so the answer is a count
      // of 0 and not a refusal.
      case UM_FIND_GET_SUBFOLDER_COUNT: r.numberOfFolders = uint32_t(subtrees[r.folder].size()); break;
      case UM_FIND_GET_SUBFOLDER:
        // An index past the end is still answered, with 0, a number no folder in these tables has.
        r.folderFound = r.index < subtrees[r.folder].size() ? subtrees[r.folder][r.index] : 0;
        break;
      case UM_FIND_GET_DOCUMENT_COUNT:
        r.numberOfDocuments = folder == folders.end() ? 0 : uint32_t(folder->second.size());
        break;
      case UM_FIND_GET_DOCUMENT:
        r.document = folder != folders.end() && r.index < folder->second.size() ? folder->second[r.index].number : 0;
        break;
      case UM_FIND_GET_NAME:
        // Returning without `done` makes an unreadable name look the same to the search as a
        // request nobody answered.
        if (!d || unnamed.count({r.folder, r.document})) return;
        r.name = d->name;
        break;
      case UM_FIND_GET_UPDATE_DATE:
        if (!d) return;
        r.updateDate = d->date;
        break;
      // Unlike the name and the date, the page count of an unknown document is answered, as 0.
      case UM_FIND_GET_PAGE_COUNT: r.numberOfPages = d ? d->pages : 0; break;
      case UM_FIND_GET_ANNOTATION: {
        if (!d) return;
        auto it = d->annotations.find(r.page);
        // The list is built anew each time it is asked for, so the asker holds its own copy and
        // has to hand it back with UM_FIND_FREE_ANNOTATION. A page without a list is a valid
        // answer, null with `done` set.
        r.annotation = it == d->annotations.end() ? nullptr : it->second();
        listsGiven += r.annotation ? 1 : 0;
        break;
      }
      case UM_FIND_FREE_ANNOTATION:
        // A list that cannot be freed leaves the request unanswered and the counter where it was,
        // so it shows up as a difference between listsGiven and listsFreed.
        if (!FreeOfAnnotationInformation(&r.annotation)) return;
        ++listsFreed;
        break;
      case UM_FIND_GET_BLOCK_POINTER:
        r.blockData = GetMemoryBlockPointer(r.block);
        // The size goes with the pointer because the search has to measure the counts and lengths
        // in a block against it; a block without a pointer has size 0.
        r.blockBytes = r.blockData ? memoryBlockBytes(r.block) : 0;
        break;
      default: return;
    }
    // Stored after the answer's fields: a thread that reads 1 here with acquire order also sees
    // those fields complete.
    r.done = 1;
  }
};

// What a search left.
struct Outcome {
  std::vector<std::pair<FolderNo, DocumentNo>> found;  // in array order
  // Kept apart from the array order so that a test can tell whether the records were renumbered
  // after some were dropped.
  std::vector<uint32_t> positions;
  int32_t resultCode = 0;
  std::vector<uint64_t> cursors;  // the cursor messages' wParams
  // Starts as true, so a search whose finish message never came fails the check as well.
  bool runningAtFinish = true;
};

// One search with its own request data and its own tables. The results stay in `info` after run(),
// where a test can still look at the array and the code.
struct Search {
  FindThreadInfo info;
  Desk desk;

  // Runs FindThreadProc against a window of this thread until UM_FIND_FINISHED.
  Outcome run() {
    Outcome out;
    desk.log.clear();
    bool finished = false;
    plat::message::Window w;
    const auto proc = [&](plat::message::HWND, uint32_t m, uint64_t wParam, int64_t) -> int64_t {
      // Messages below WM_USER are the window's own traffic; keeping them out of the log lets
      // tests count requests and check which message came last.
      if (m < plat::message::WM_USER) return 0;
      desk.log.push_back(m);
      if (m == UM_FIND_SET_CURSOR) out.cursors.push_back(wParam);
      else if (m == UM_FIND_FINISHED) {
        // Read inside the handler, at the moment the message arrives, because the flag has to be
        // cleared before the finish is announced and not some time after it.
        out.runningAtFinish = info.running.load() != 0;
        finished = true;
      } else if (wParam) {
        // The request travels as an address in wParam, which works because both threads share one
        // address space; a zero wParam is logged but not answered.
        desk.answer(m, *reinterpret_cast<FindRequest*>(wParam));
      }
      return 0;
    };
    EXPECT_EQ(plat::message::Window::create("FindTestSheet", "", proc, w), plat::message::Result::Ok);
    info.sheetWindow = w.handle();
    // The thread takes its message numbers from this table: the finish message at index 0, then
    // the ten requests in the order of their numbers. The cursor message is handed over
    // separately.
    for (uint32_t i = 0; i < 11; ++i) info.messages[i] = UM_FIND_FINISHED + i;
    info.cursorMessage = UM_FIND_SET_CURSOR;
    // Set before the thread starts, so that a zero seen at the finish can only have been stored
    // during the search.
    info.running.store(1);
    std::thread thread([this] { FindThreadProc(&info); });
    // Pumping has to come before the join: the searching thread's messages are answered on this
    // thread, and a join first would leave nobody to answer them.
    testkit::pumpUntil([&] { return finished; }, std::chrono::seconds(60));
    thread.join();
    EXPECT_TRUE(finished);
    // The array is read only after the join, so it needs no lock. With zero results the loop does
    // not touch the pointer, which may be null.
    for (uint32_t i = 0; i < info.numberOfResults; ++i) {
      out.found.emplace_back(info.results[i].folder, info.results[i].document);
      out.positions.push_back(info.results[i].position);
    }
    out.resultCode = info.resultCode;
    return out;
  }
  // Assigns `kinds` outright, so a second condition has to be added with |= after this call; added
  // before it, the condition would be lost.
  void byName(const std::string& name, FolderNo start, bool below = true) {
    info.kinds = kFindByName;
    info.name = name;
    info.startFolder = start;
    info.includeSubFolders = below ? 1 : 0;
  }
  // Leaves includeSubFolders as it is; the text tests use a single folder with no subtree.
  void byText(const std::string& sequence, FolderNo start, int inText, int inTag) {
    info.kinds = kFindByText;
    info.sequence = sequence;
    info.startFolder = start;
    info.inTextAnnotations = inText;
    info.inTagAnnotations = inTag;
  }
};

// Gives a braced list its type, and its parentheses keep the commas from splitting the arguments
// of EXPECT_EQ.
std::vector<std::pair<FolderNo, DocumentNo>> docs(std::initializer_list<std::pair<FolderNo, DocumentNo>> l) {
  return l;
}

// A list of the areas given; a list of one area holding one item of `kind`
// with text parts.
II_ANNOINFO* listOfAreas(std::vector<II_MEMBLK> areas) {
  II_MEMBLK info = sb::annotation(std::move(areas));
  // The caller gets the address of the list's data, the same form in which the desk hands it out
  // and takes it back to be freed.
  return sb::dataOf<II_ANNOINFO>(info);
}
// Builds the smallest complete nesting, one area with one item, so a test changes only the item's
// kind, its texts or the kind of its parts.
II_ANNOINFO* listOf(uint32_t kind, std::vector<std::string> texts, uint32_t partKind = II_PART_TEXT) {
  std::vector<II_MEMBLK> parts;
  for (const std::string& t : texts) parts.push_back(sb::textPart(t, -12, partKind));
  return listOfAreas({sb::area(1, 0, 0, 100, 100, {sb::item(kind, parts)})});
}

TEST(FindThread, SequencesMatchAsBytesFromACharacterAndDatesByWholeDays) {
  struct Text {
    const char *text, *sequence;
    bool found;
  };
  // An empty sequence matches nothing. C3 A9 is one character in UTF-8 and A9 a continuation byte,
  // so a sequence beginning with A9 may not match, not even at the stray A9 of the last row.
  const Text texts[] = {
      {"abc", "abc", true},      {"xabcy", "abc", true},  {"ABC", "abc", false},
      {"", "abc", false},        {"abc", "", false},      {"caf\xC3\xA9", "\xC3\xA9", true},
      {"\xC3\xA9", "\xA9", false},  // would start inside the character
      {"\xC3\xA9\xA9", "\xA9", false},
  };
  for (const Text& t : texts) EXPECT_EQ(ContainsSequence(t.text, t.sequence), t.found) << t.text << " / " << t.sequence;
  const DocumentDate from{2026, 3, 10, 9, 0, 0, 0}, to{2026, 3, 1, 18, 0, 0, 0};  // swapped
  struct Day {
    DocumentDate date;
    bool in;
  };
  // The range is 1 to 10 March once the ends are swapped, and times of day do not count: 1 March
  // 00:00 is in although the end says 18:00. The last row has a fitting month and day but the
  // wrong year.
  const Day days[] = {{{2026, 3, 1, 0, 0, 0, 0}, true},    {{2026, 3, 10, 23, 59, 59, 999}, true},
                      {{2026, 2, 28, 23, 59, 59, 0}, false}, {{2026, 3, 11, 0, 0, 0, 0}, false},
                      {{2025, 3, 5, 0, 0, 0, 0}, false}};
  for (const Day& d : days) EXPECT_EQ(DateInRange(d.date, from, to), d.in) << d.date.month << "/" << d.date.day;
  // Equal ends make a range of one whole day, so 23:00 is in although both ends say 18:00.
  EXPECT_TRUE(DateInRange({2026, 3, 1, 23, 0, 0, 0}, to, to));
}

TEST(FindThread, WalksTheStartFolderThenItsWholeSubtreeInTreeOrder) {
  Search s;
  s.desk.folders = {{1, {{1, "report a"}, {2, "letter"}, {3, "report b"}}},
                    {2, {{1, "report c"}}},
                    {3, {{4, "report d"}, {5, "memo"}}},
                    {7, {{1, "report e"}}}};
  // Folder 7 is not below folder 1, so its "report e" must stay out of the first search.
  s.desk.subtrees = {{1, {2, 3}}, {7, {}}};
  s.byName("report", 1);
  Outcome o = s.run();
  EXPECT_EQ(o.found, docs({{1, 1}, {1, 3}, {2, 1}, {3, 4}}));
  // Positions run on across folders: folder 2's first match gets 2, not 0.
  EXPECT_EQ(o.positions, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(o.resultCode, 0);
  EXPECT_EQ(o.cursors, (std::vector<uint64_t>{1, 0}));
  EXPECT_FALSE(o.runningAtFinish);
  // The finish has to be the last message, after the cursor has been put back, since the sheet may
  // drop the search once it arrives.
  EXPECT_EQ(s.desk.log.back(), UM_FIND_FINISHED);

  Search alone;
  alone.desk = s.desk;
  alone.byName("report", 1, false);
  EXPECT_EQ(alone.run().found, docs({{1, 1}, {1, 3}}));

  // A folder whose subtree is empty: the folder alone.
  Search empty;
  empty.desk = s.desk;
  empty.byName("report", 7);
  EXPECT_EQ(empty.run().found, docs({{7, 1}}));
}

TEST(FindThread, NarrowingKeepsTheSurvivorsInWalkOrderRenumbered) {
  Search s;
  s.desk.folders = {{1, {{1, "abc 1"}, {2, "abc 2"}, {3, "abc 3"}, {4, "abc 4"}, {5, "abc 5"}}}};
  // Document 4 falls on 8 March at 23:59:59, the last second of the range's final day, so it
  // survives only if whole days are compared.
  for (Doc& d : s.desk.folders[1]) d.date = {2026, 3, uint16_t(d.number * 2), 23, 59, 59, 0};  // 2, 4, 6, 8, 10 March
  s.byName("abc", 1);
  s.info.kinds |= kFindByDate;
  s.info.severalConditions = 1;
  s.info.fromDate = {2026, 3, 8, 0, 0, 0, 0};  // later than to: swapped
  s.info.toDate = {2026, 3, 3, 0, 0, 0, 0};
  Outcome o = s.run();
  // The range is 3 to 8 March after the swap, so 2 March (document 1) and 10 March (document 5)
  // drop out. The survivors were at 1, 2 and 3 and move to 0, 1 and 2.
  EXPECT_EQ(o.found, docs({{1, 2}, {1, 3}, {1, 4}}));
  EXPECT_EQ(o.positions, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(o.resultCode, 0);

  // Nothing survives: no array, and nothing to narrow when nothing matched first.
  Search none;
  none.desk = s.desk;
  none.byName("abc", 1);
  none.info.kinds |= kFindByDate;
  none.info.severalConditions = 1;
  none.info.fromDate = none.info.toDate = {2025, 1, 1, 0, 0, 0, 0};
  EXPECT_TRUE(none.run().found.empty());
  EXPECT_EQ(none.info.results, nullptr);
  // The code is still 0 when the name matched and the date then removed everything; -2 below is
  // for a first condition that found nothing.
  EXPECT_EQ(none.info.resultCode, 0);
  Search nothing;
  nothing.desk = s.desk;
  nothing.byName("zzz", 1);
  nothing.info.kinds |= kFindByDate;
  nothing.info.severalConditions = 1;
  EXPECT_TRUE(nothing.run().found.empty());
  EXPECT_EQ(nothing.info.resultCode, -2);
}

TEST(FindThread, AnAbortStopsAtTheNextCheckAndKeepsWhatWasFound) {
  const auto fiveDocuments = [](Search& s) {
    s.desk.folders = {{1, {{1, "abc"}, {2, "abc"}, {3, "abc"}}}, {2, {{4, "abc"}, {5, "abc"}}}};
    s.desk.subtrees = {{1, {2}}};
  };
  // During the walk: before the next document.
  {
    Search s;
    fiveDocuments(s);
    s.byName("abc", 1);
    int names = 0;
    s.desk.onRequest = [&](uint32_t m, const FindRequest&) {
      // The abort is set while the second name is being asked for. That name is still answered and
      // kept, and document 3 is never looked at.
      if (m == UM_FIND_GET_NAME && ++names == 2) s.info.abortRequested.store(1);
    };
    Outcome o = s.run();
    EXPECT_EQ(o.found, docs({{1, 1}, {1, 2}}));
    EXPECT_EQ(o.resultCode, -1);
    EXPECT_EQ(o.cursors, (std::vector<uint64_t>{1, 0}));
    // Subfolders are counted only after the start folder's own documents, so an abort within those
    // leaves the count unasked.
    EXPECT_EQ(std::count(s.desk.log.begin(), s.desk.log.end(), UM_FIND_GET_SUBFOLDER_COUNT), 0);
  }
  // During narrowing: the records not yet tested stay.
  {
    Search s;
    fiveDocuments(s);
    // Document 3 is out of range too, so its place in the result shows that an untested record is
    // kept, not judged.
    for (Doc& d : s.desk.folders[1]) d.date = {2020, 1, 1, 0, 0, 0, 0};  // out of the range
    s.byName("abc", 1);
    s.info.kinds |= kFindByDate;
    s.info.severalConditions = 1;
    s.info.fromDate = s.info.toDate = {2026, 3, 10, 0, 0, 0, 0};
    int dates = 0;
    s.desk.onRequest = [&](uint32_t m, const FindRequest&) {
      if (m == UM_FIND_GET_UPDATE_DATE && ++dates == 2) s.info.abortRequested.store(1);
    };
    Outcome o = s.run();
    // 1 and 2 tested and dropped, 3, 4 and 5 never tested.
    EXPECT_EQ(o.found, docs({{1, 3}, {2, 4}, {2, 5}}));
    // The records left by an abort are renumbered just as after a complete narrowing.
    EXPECT_EQ(o.positions, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(o.resultCode, -1);
  }
  // During the text test: before the next item, the list still freed.
  {
    Search s;
    s.desk.folders = {{1, {{1, "a"}, {2, "b"}}}};
    const auto twoItems = [] {
      return listOfAreas({sb::area(1, 0, 0, 9, 9,
                                   {sb::item(II_ITEM_TEXT, {sb::textPart("no")}), sb::item(II_ITEM_TEXT, {sb::textPart("yes")})})});
    };
    // The second item would match, so an empty result shows that the abort was noticed between the
    // two items.
    for (Doc& d : s.desk.folders[1]) d.annotations[1] = twoItems;
    s.byText("yes", 1, 1, 0);
    int blocks = 0;
    s.desk.onRequest = [&](uint32_t m, const FindRequest&) {
      if (m == UM_FIND_GET_BLOCK_POINTER && ++blocks == 4) s.info.abortRequested.store(1);  // list, area, item, part
    };
    Outcome o = s.run();
    EXPECT_TRUE(o.found.empty());
    EXPECT_EQ(o.resultCode, -1);
    // One list only: the second document's annotations are never asked for after the abort.
    EXPECT_EQ(s.desk.listsGiven, 1);
    EXPECT_EQ(s.desk.listsFreed, 1);
  }
}

TEST(FindThread, UnansweredRequestsSkipWhatTheyConcern) {
  Search s;
  s.desk.folders = {{1, {{1, "abc"}, {2, "abc"}}}, {2, {{3, "abc"}}}};
  s.desk.subtrees = {{1, {2}}};
  s.desk.unnamed = {{1, 2}};
  s.byName("abc", 1);
  EXPECT_EQ(s.run().found, docs({{1, 1}, {2, 3}}));

  Search uncounted;
  uncounted.desk = s.desk;
  uncounted.desk.unanswered = {UM_FIND_GET_DOCUMENT_COUNT};
  uncounted.byName("abc", 1);
  Outcome o = uncounted.run();
  EXPECT_TRUE(o.found.empty());
  // A folder whose count is not answered is treated as holding nothing, so the search ends like
  // one without a match, and the cursor is still restored.
  EXPECT_EQ(o.resultCode, -2);
  EXPECT_EQ(o.cursors, (std::vector<uint64_t>{1, 0}));

  Search noSubFolders;
  noSubFolders.desk = s.desk;
  noSubFolders.desk.unnamed.clear();
  // The count of one subfolder is answered but its number is not, so folder 2 is passed over while
  // folder 1's results stay.
  noSubFolders.desk.unanswered = {UM_FIND_GET_SUBFOLDER};
  noSubFolders.byName("abc", 1);
  EXPECT_EQ(noSubFolders.run().found, docs({{1, 1}, {1, 2}}));
}

TEST(FindThread, TheTextTestSearchesEachTextPartOfTheChosenItemsOnEveryPage) {
  struct Row {
    const char* what;
    std::function<II_ANNOINFO*()> list;
    // Pages count from 1; 0 stands for the annotations of the document itself, which are searched
    // only if the document has at least one page.
    uint32_t page;  // where the list lies
    uint32_t pages;
    int inText, inTag;
    bool found;
  };
  // Parts are searched one by one and never joined, so "sec" and "ret" give no match. The tag row
  // with page 2 of 3 shows that the walk goes past a page without a list.
  const Row rows[] = {
      {"a text item, text chosen", [] { return listOf(II_ITEM_TEXT, {"the secret plan"}); }, 1, 1, 1, 0, true},
      {"a text item, tags chosen", [] { return listOf(II_ITEM_TEXT, {"the secret plan"}); }, 1, 1, 0, 1, false},
      {"a tag item, tags chosen", [] { return listOf(II_ITEM_TAG, {"secret"}); }, 1, 1, 0, 1, true},
      {"a tag item, text chosen", [] { return listOf(II_ITEM_TAG, {"secret"}); }, 1, 1, 1, 0, false},
      {"a tag item, both chosen", [] { return listOf(II_ITEM_TAG, {"secret"}); }, 2, 3, 1, 1, true},
      {"a stamp holding the text", [] { return listOf(II_ITEM_STAMP, {"secret"}); }, 1, 1, 1, 1, false},
      {"a rectangle holding the text", [] { return listOf(II_ITEM_RECT, {"secret"}); }, 1, 1, 1, 1, false},
      {"centred text", [] { return listOf(II_ITEM_TEXT, {"secret"}, 4); }, 1, 1, 1, 0, true},
      {"the document's own annotations", [] { return listOf(II_ITEM_TEXT, {"secret"}); }, 0, 2, 1, 0, true},
      {"a document without pages", [] { return listOf(II_ITEM_TEXT, {"secret"}); }, 0, 0, 1, 1, false},
      {"another case", [] { return listOf(II_ITEM_TEXT, {"SECRET"}); }, 1, 1, 1, 1, false},
      {"across two parts", [] { return listOf(II_ITEM_TEXT, {"sec", "ret"}); }, 1, 1, 1, 1, false},
      {"in the second part", [] { return listOf(II_ITEM_TEXT, {"plan", "top secret"}); }, 1, 1, 1, 1, true},
  };
  for (const Row& r : rows) {
    Search s;
    Doc d{1, "doc"};
    d.pages = r.pages;
    d.annotations[r.page] = r.list;
    s.desk.folders = {{1, {d}}};
    s.byText("secret", 1, r.inText, r.inTag);
    EXPECT_EQ(!s.run().found.empty(), r.found) << r.what;
    // Also holds for rows where no list was asked for, as both counters are then 0.
    EXPECT_EQ(s.desk.listsGiven, s.desk.listsFreed) << r.what;
  }
}

// Lists another user's document could hold: each count or length claims
// more than its block holds, around a text that would match, or a block
// is too short for the record it should hold.
TEST(FindThread, CraftedAnnotationListsGiveNoMatchAndNoReadOutsideTheirBlocks) {
  // Follows the first area, first item and first part, which is the only path through a list made
  // by listOf with one text.
  const auto part = [](II_ANNOINFO* l) {
    auto* area = static_cast<II_ANNOAREA*>(l->Area[0].hGlobal);
    return static_cast<II_ANNOTEXT*>(static_cast<II_ANNOITEM*>(area->Item[0].hGlobal)->Part[0].hGlobal);
  };
  // Starts from a list that would match and then damages one field, so the empty result comes from
  // that field alone. It returns a builder because the desk makes the list when asked.
  const auto crafted = [](std::function<void(II_ANNOINFO*)> craft) {
    return [craft] {
      II_ANNOINFO* l = listOf(II_ITEM_TEXT, {"secret"});
      craft(l);
      return l;
    };
  };
  const auto short8 = [] { return sb::globalBlock(8); };
  struct Row {
    const char* what;
    std::function<II_ANNOINFO*()> list;
  };
  // The largest values aim at sums done in 32 bits: 0xFFFFFFF0 plus 16 wraps to 0, and a limit
  // computed that way would let the false length through.
  const Row rows[] = {
      {"areas", crafted([](II_ANNOINFO* l) { l->dwNumAreas = 1000; })},
      {"areas past 32 bits", crafted([](II_ANNOINFO* l) { l->dwNumAreas = 0xFFFFFFFF; })},
      {"items", crafted([](II_ANNOINFO* l) { static_cast<II_ANNOAREA*>(l->Area[0].hGlobal)->dwNumItems = 77; })},
      {"parts", crafted([](II_ANNOINFO* l) {
         auto* area = static_cast<II_ANNOAREA*>(l->Area[0].hGlobal);
         static_cast<II_ANNOITEM*>(area->Item[0].hGlobal)->dwNumParts = 9;
       })},
      {"text length", crafted([&](II_ANNOINFO* l) { part(l)->dwTextLen = 4096; })},
      {"text length past 32 bits", crafted([&](II_ANNOINFO* l) { part(l)->dwTextLen = 0xFFFFFFF0; })},
      {"a short area", [&] { return listOfAreas({short8()}); }},
      {"a short item", [&] { return listOfAreas({sb::area(1, 0, 0, 9, 9, {short8()})}); }},
      {"a short part", [&] { return listOfAreas({sb::area(1, 0, 0, 9, 9, {sb::item(II_ITEM_TEXT, {short8()})})}); }},
  };
  for (const Row& r : rows) {
    Search s;
    Doc d{1, "doc"};
    d.annotations[1] = r.list;
    s.desk.folders = {{1, {d}}};
    s.byText("secret", 1, 1, 1);
    EXPECT_TRUE(s.run().found.empty()) << r.what;
    EXPECT_EQ(s.desk.listsGiven, 1) << r.what;
    // Freeing meets the same false counts and short blocks as the search, and the desk counts it
    // only if FreeOfAnnotationInformation reports success.
    EXPECT_EQ(s.desk.listsFreed, 1) << r.what;
  }
}

TEST(FindThread, TheResultArrayDoublesAndADocumentWithoutMemoryIsLeftOut) {
  // Static, so that the lambda can use them without a capture. Both searches share them, which is
  // why they are set again before each run.
  static int allocations = 0;
  static int failFrom = 0;
  const auto counting = [](size_t bytes) -> void* {
    ++allocations;
    // With failFrom at 0 no allocation fails; otherwise that allocation and the later ones return
    // null.
    if (failFrom && allocations >= failFrom) return nullptr;
    return std::calloc(bytes, 1);
  };
  Search s;
  std::vector<Doc> many;
  for (DocumentNo d = 1; d <= 1000; ++d) many.push_back({d, "abc"});
  s.desk.folders = {{1, many}};
  s.info.allocate = counting;
  allocations = 0;
  s.byName("abc", 1);
  Outcome o = s.run();
  ASSERT_EQ(o.found.size(), 1000u);
  for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(o.positions[i], i);
  // Doubling from 16 to 1024 takes seven blocks, while growing by a fixed 16 would take 63 for
  // 1000 results.
  EXPECT_LE(allocations, 8);  // 16, 32, ... 1024
  s.info.freeResults();

  // No memory from the third block on: the array stops growing, the walk goes on.
  Search poor;
  poor.desk = s.desk;
  poor.info.allocate = counting;
  allocations = 0;
  // The first block holds 16 records and the second 32; the third, for 64, is refused, so 32
  // results remain.
  failFrom = 3;
  poor.byName("abc", 1);
  o = poor.run();
  failFrom = 0;
  EXPECT_EQ(o.found.size(), 32u);
  // The names of all 1000 documents are still asked for, so a refused block costs the matches that
  // do not fit but does not end the walk.
  EXPECT_EQ(std::count(poor.desk.log.begin(), poor.desk.log.end(), UM_FIND_GET_NAME), 1000);
  poor.info.freeResults();
}

}  // namespace
