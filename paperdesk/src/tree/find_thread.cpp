// The search thread: the walk, the three tests and the result array.
// Every fact comes from a request sent to the sheet's window; the
// annotation lists come from documents other users made, so every count
// and length read from them is checked against the bytes of the block it
// lies in before anything past it is read.
#include "find_thread.h"

#include <scribe/records.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace paperdesk {

namespace {

// Indexes into FindThreadInfo::messages.
enum Request : int {
  Finished = 0, SubFolderCount, SubFolder, DocumentCount, Document, Name, UpdateDate, PageCount, Annotation,
  FreeAnnotation, BlockPointer,
};

void* zeroedBlock(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void freeBlock(void* block) { std::free(block); }

bool aborted(const FindThreadInfo& info) { return info.abortRequested.load(std::memory_order_acquire) != 0; }

// Sends the request; true when the sheet answered it.
bool ask(FindThreadInfo& info, Request which, FindRequest& r) {
  r.done.store(0, std::memory_order_release);
  plat::message::sendMessage(info.sheetWindow, info.messages[which], reinterpret_cast<uint64_t>(&r), 0);
  return r.done.load(std::memory_order_acquire) != 0;
}

// The data of a block and the bytes it holds, as the sheet reaches them.
struct Reached {
  const uint8_t* data = nullptr;
  uint64_t bytes = 0;
};
bool reach(FindThreadInfo& info, II_MEMBLK* block, Reached& out) {
  FindRequest r;
  r.block = block;
  if (!ask(info, BlockPointer, r) || !r.blockData) return false;
  out = {static_cast<const uint8_t*>(r.blockData), r.blockBytes};
  return true;
}

// A record of `head` bytes followed by `count` memory-block slots: all of
// it inside the block's bytes.
bool slotsFit(const Reached& at, uint64_t head, uint32_t count) {
  return at.bytes >= head && count <= (at.bytes - head) / II_MEMBLK_SIZE;
}

template <class T>
T wordAt(const Reached& at, size_t offset) {
  T v;
  std::memcpy(&v, at.data + offset, sizeof v);
  return v;
}

// The slot `i` of a record whose slots start at `head`; the block lies in
// the list the sheet lent, which the sheet's handler may update in place.
II_MEMBLK* slotAt(const Reached& at, uint64_t head, uint32_t i) {
  return reinterpret_cast<II_MEMBLK*>(const_cast<uint8_t*>(at.data) + head + uint64_t(i) * II_MEMBLK_SIZE);
}

// Whether a text part of the item holds the sequence: each part alone.
bool itemMatches(FindThreadInfo& info, const Reached& item) {
  const uint32_t parts = wordAt<uint32_t>(item, offsetof(II_ANNOITEM, dwNumParts));
  if (!slotsFit(item, II_ANNOITEM_HEAD, parts)) return false;
  for (uint32_t p = 0; p < parts; ++p) {
    Reached part;
    if (!reach(info, slotAt(item, II_ANNOITEM_HEAD, p), part) || part.bytes < II_ANNOTEXT_TEXT) continue;
    if (!iiIsTextPart(wordAt<uint32_t>(part, offsetof(II_ANNOTEXT, dwPartKind)))) continue;
    const uint32_t length = wordAt<uint32_t>(part, offsetof(II_ANNOTEXT, dwTextLen));
    if (uint64_t(length) > part.bytes - II_ANNOTEXT_TEXT) continue;
    const std::string_view text(reinterpret_cast<const char*>(part.data + II_ANNOTEXT_TEXT), length);
    if (ContainsSequence(text, info.sequence)) return true;
  }
  return false;
}

// Whether a searched item of one of the page's areas holds the sequence.
bool listMatches(FindThreadInfo& info, II_ANNOINFO* list) {
  II_MEMBLK whole{};
  whole.dwSize = II_MEMBLK_SIZE;
  whole.dwKind = II_MEMBLK_GLOBAL;
  whole.hGlobal = list;
  Reached top;
  if (!reach(info, &whole, top) || top.bytes < II_ANNOINFO_HEAD) return false;
  const uint32_t areas = wordAt<uint32_t>(top, offsetof(II_ANNOINFO, dwNumAreas));
  if (!slotsFit(top, II_ANNOINFO_HEAD, areas)) return false;
  for (uint32_t a = 0; a < areas && !aborted(info); ++a) {
    Reached area;
    if (!reach(info, slotAt(top, II_ANNOINFO_HEAD, a), area) || area.bytes < II_ANNOAREA_HEAD) continue;
    const uint32_t items = wordAt<uint32_t>(area, offsetof(II_ANNOAREA, dwNumItems));
    if (!slotsFit(area, II_ANNOAREA_HEAD, items)) continue;
    for (uint32_t i = 0; i < items; ++i) {
      if (aborted(info)) {
        info.resultCode = -1;
        return false;
      }
      Reached item;
      if (!reach(info, slotAt(area, II_ANNOAREA_HEAD, i), item) || item.bytes < II_ANNOITEM_HEAD) continue;
      const uint32_t kind = wordAt<uint32_t>(item, offsetof(II_ANNOITEM, dwItemKind));
      const bool searched = (kind == II_ITEM_TEXT && info.inTextAnnotations) || (kind == II_ITEM_TAG && info.inTagAnnotations);
      if (searched && itemMatches(info, item)) return true;
    }
  }
  return false;
}

using Test = int (*)(FolderNo, DocumentNo, FindThreadInfo*);
Test testOf(uint32_t kind) {
  return kind == kFindByName ? MatchDocumentName : kind == kFindByDate ? MatchDocumentDate : MatchDocumentText;
}

// The folder's documents in list order, each tested and added when it matches.
void walkFolder(FindThreadInfo& info, FolderNo folder, uint32_t count, Test test) {
  for (uint32_t i = 0; i < count; ++i) {
    if (aborted(info)) {
      info.resultCode = -1;
      return;
    }
    FindRequest r;
    r.folder = folder;
    r.index = i;
    if (!ask(info, Document, r) || r.document == 0) continue;
    if (test(folder, r.document, &info)) AddFoundDocument(folder, r.document, &info);
  }
}

bool documentCount(FindThreadInfo& info, FolderNo folder, uint32_t& count) {
  FindRequest r;
  r.folder = folder;
  if (!ask(info, DocumentCount, r)) return false;
  count = r.numberOfDocuments;
  return true;
}

}  // namespace

FindThreadInfo::FindThreadInfo() : allocate(zeroedBlock), release(freeBlock) {}

void FindThreadInfo::freeResults() {
  if (results) {
    for (uint32_t i = 0; i < numberOfResults; ++i) {
      delete results[i].folderPath;
      delete results[i].name;
    }
    release(results);
  }
  results = nullptr;
  numberOfResults = capacity = 0;
}

void FindThreadInfo::reset() {
  running.store(0);
  sheetWindow = 0;
  startFolder = 0;
  includeSubFolders = severalConditions = 0;
  kinds = 0;
  name.clear();
  fromDate = toDate = {};
  sequence.clear();
  inTextAnnotations = inTagAnnotations = 0;
  abortRequested.store(0);
  resultCode = -2;
  freeResults();
}

bool ContainsSequence(std::string_view text, std::string_view sequence) {
  if (sequence.empty() || text.empty()) return false;
  for (size_t at = text.find(sequence); at != std::string_view::npos; at = text.find(sequence, at + 1)) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return true;
  }
  return false;
}

bool DateInRange(const DocumentDate& date, const DocumentDate& from, const DocumentDate& to) {
  const auto day = [](const DocumentDate& d) { return std::make_tuple(d.year, d.month, d.day); };
  auto low = day(from), high = day(to);
  if (low > high) std::swap(low, high);
  return low <= day(date) && day(date) <= high;
}

int MatchDocumentName(FolderNo folder, DocumentNo document, FindThreadInfo* info) {
  FindRequest r;
  r.folder = folder;
  r.document = document;
  return ask(*info, Name, r) && ContainsSequence(r.name, info->name) ? 1 : 0;
}

int MatchDocumentDate(FolderNo folder, DocumentNo document, FindThreadInfo* info) {
  FindRequest r;
  r.folder = folder;
  r.document = document;
  return ask(*info, UpdateDate, r) && DateInRange(r.updateDate, info->fromDate, info->toDate) ? 1 : 0;
}

int MatchDocumentText(FolderNo folder, DocumentNo document, FindThreadInfo* info) {
  FindRequest count;
  count.folder = folder;
  count.document = document;
  if (!ask(*info, PageCount, count) || count.numberOfPages == 0) return 0;
  bool matched = false;
  // Page 0 holds the document's own annotations.
  for (uint32_t page = 0; page <= count.numberOfPages && !matched && !aborted(*info); ++page) {
    FindRequest r;
    r.folder = folder;
    r.document = document;
    r.page = page;
    if (!ask(*info, Annotation, r) || !r.annotation) continue;
    matched = listMatches(*info, r.annotation);
    ask(*info, FreeAnnotation, r);
  }
  return matched ? 1 : 0;
}

int AddFoundDocument(FolderNo folder, DocumentNo document, FindThreadInfo* info) {
  if (info->numberOfResults == info->capacity) {
    // Doubling keeps the copies linear over a large result; one more
    // record is enough when the doubled block cannot be had.
    const uint32_t n = info->numberOfResults;
    FoundDocument* grown = nullptr;
    uint32_t room = 0;
    for (uint32_t want : {n < 8 ? 16u : 2 * n, n + 1}) {
      if (want <= n) continue;
      grown = static_cast<FoundDocument*>(info->allocate(size_t(want) * sizeof(FoundDocument)));
      if (grown) {
        room = want;
        break;
      }
    }
    if (!grown) return 0;
    for (uint32_t i = 0; i < n; ++i) {
      grown[i].position = info->results[i].position;
      grown[i].folder = info->results[i].folder;
      grown[i].document = info->results[i].document;
    }
    if (info->results) info->release(info->results);
    info->results = grown;
    info->capacity = room;
  }
  FoundDocument& f = info->results[info->numberOfResults];
  f.position = info->numberOfResults;
  f.folder = folder;
  f.document = document;
  ++info->numberOfResults;
  return 1;
}

int NarrowFoundDocuments(FindThreadInfo* info) {
  if (!info->results || info->numberOfResults == 0) return 0;
  for (uint32_t kind : {kFindByName, kFindByDate, kFindByText}) {
    if (!(info->kinds & kind)) continue;
    for (uint32_t i = 0; i < info->numberOfResults; ++i) {
      if (aborted(*info)) {
        info->resultCode = -1;
        break;
      }
      FoundDocument& f = info->results[i];
      if (f.document != 0 && !testOf(kind)(f.folder, f.document, info)) f.document = 0;
    }
  }
  // The survivors close up in place, in their order: nothing to allocate.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < info->numberOfResults; ++i) {
    if (info->results[i].document == 0) continue;
    FoundDocument f = info->results[i];
    f.position = kept;
    info->results[kept++] = f;
  }
  for (uint32_t i = kept; i < info->numberOfResults; ++i) info->results[i] = FoundDocument{};
  info->numberOfResults = kept;
  if (kept == 0) info->freeResults();
  return 1;
}

uint32_t FindThreadProc(FindThreadInfo* info) {
  FindThreadInfo& in = *info;
  plat::message::postMessage(in.sheetWindow, in.cursorMessage, 1, 0);
  in.resultCode = 0;
  uint32_t count = 0;
  if (!documentCount(in, in.startFolder, count)) {
    in.resultCode = -2;
  } else {
    const uint32_t first = in.kinds & kFindByName ? kFindByName : in.kinds & kFindByDate ? kFindByDate : kFindByText;
    const Test test = testOf(first);
    walkFolder(in, in.startFolder, count, test);
    if (in.includeSubFolders && !aborted(in)) {
      FindRequest below;
      below.folder = in.startFolder;
      if (ask(in, SubFolderCount, below)) {
        for (uint32_t n = 0; n < below.numberOfFolders && !aborted(in); ++n) {
          FindRequest r;
          r.folder = in.startFolder;
          r.index = n;
          if (!ask(in, SubFolder, r) || r.folderFound == 0) continue;
          uint32_t documents = 0;
          if (documentCount(in, r.folderFound, documents)) walkFolder(in, r.folderFound, documents, test);
        }
      }
    }
    if (in.severalConditions) {
      in.kinds &= ~first;
      if (!NarrowFoundDocuments(info)) in.resultCode = -2;
    }
  }
  plat::message::postMessage(in.sheetWindow, in.cursorMessage, 0, 0);
  const plat::message::HWND sheet = in.sheetWindow;
  const uint32_t finished = in.messages[Finished];
  in.running.store(0, std::memory_order_release);
  plat::message::postMessage(sheet, finished, 0, 0);
  return 0;
}

}  // namespace paperdesk
