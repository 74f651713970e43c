// A document's files from outside (another computer's, a damaged disk):
// the same bytes as the DocumentInformation record of a Desktop and of a
// shared folder (locked, changed and written back), as a folder's document
// list (read, a new number, a removal), as an open record and as an
// attachment list (its entries' stored names, a write-back); and as the
// ImageInformation buffer another part hands the store (its records, the
// kinds and sizes of its memory blocks, page references), checked,
// given to a creation and released; and as the dust box's list and a
// dust copy's record (its depth against its length, its name path).
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Takes bytes from the input, zeros past its end.
struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  void take(void* out, size_t n) {
    const size_t have = at < size ? std::min(n, size - at) : 0;
    std::memcpy(out, data + at, have);
    std::memset(static_cast<uint8_t*>(out) + have, 0, n - have);
    at += n;
  }
  uint32_t word() {
    uint32_t v = 0;
    take(&v, 4);
    return v;
  }
};

// A memory block of the input's kind and size; its memory (when it has
// any) holds the input's bytes.  The handles are the harness's own.
II_MEMBLK blockFrom(Bytes& in) {
  II_MEMBLK b = paperdesk::emptyBlock();
  b.dwSize = in.word() % 2 ? II_MEMBLK_SIZE : in.word();
  b.dwKind = in.word() % 7;
  if (b.dwKind == II_MEMBLK_FILE) b.dwKind = II_MEMBLK_EMPTY;  // no temporary files
  if (b.dwKind == II_MEMBLK_GLOBAL || b.dwKind == II_MEMBLK_PAGEREF) {
    const size_t bytes = in.word() % 4096;
    void* data = iiGlobalAlloc(bytes);
    in.take(data, bytes);
    b.hGlobal = data;
    b.lpData = in.word() % 2 ? data : nullptr;
  }
  return b;
}

void imageInformationFrom(Bytes& in, const std::string& folder) {
  const uint32_t pages = in.word() % 5;
  auto* info = static_cast<uint8_t*>(iiGlobalAlloc(paperdesk::imageInformationBytes(pages)));
  auto* h = paperdesk::imageInformationHead(info);
  in.take(h, sizeof *h);
  const uint32_t claimed = h->pageCount;
  h->pageCount = pages;
  for (uint32_t i = 0; i <= pages; ++i) {
    II_MEMBLK entry = paperdesk::emptyBlock();
    if (in.word() % 4 != 0) {
      auto* page = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
      page->dwSize = in.word() % 8 ? II_PGINFO_SIZE : in.word();
      page->dwPgNo = in.word() % 3 ? i : in.word();
      page->PgImg = blockFrom(in);
      page->Anno = blockFrom(in);
      page->Tmb = blockFrom(in);
      entry = paperdesk::globalBlock(page);
    }
    paperdesk::setImageInformationPage(info, i, entry);
    paperdesk::PageFileReference ref;
    if (II_PGINFO* page = static_cast<II_PGINFO*>(paperdesk::GetMemoryBlockPointer(&entry)))
      paperdesk::readPageFileReference(page->PgImg, ref);
  }
  // Only a buffer the check passes is read further, so the page count may
  // claim more than the buffer holds only for the check.
  h->pageCount = claimed;
  const bool fits = paperdesk::checkImageInformation(info);
  h->pageCount = pages;
  if (fits || paperdesk::checkImageInformation(info)) {
    paperdesk::CFdrDocCtrl tile;
    tile.SetFolder(3, folder, paperdesk::DesktopFolder, true);
    tile.SetDocumentNo(77);
    tile.CreateNewDocument(info, 0, nullptr);
  }
  // The release walks only blocks the harness made.
  for (uint32_t i = 0; i <= pages; ++i) {
    II_MEMBLK entry = paperdesk::imageInformationPage(info, i);
    if (auto* page = static_cast<II_PGINFO*>(paperdesk::GetMemoryBlockPointer(&entry))) {
      for (II_MEMBLK* b : {&page->PgImg, &page->Anno, &page->Tmb}) {
        b->dwSize = II_MEMBLK_SIZE;
        if (b->dwKind != II_MEMBLK_GLOBAL && b->dwKind != II_MEMBLK_PAGEREF) *b = paperdesk::emptyBlock();
        else b->dwKind = II_MEMBLK_PAGEREF;  // freed as plain memory, whatever the bytes say
      }
      page->dwPgNo = 1;  // the third block is no attached-file list here
    }
  }
  paperdesk::FreeOfImageInformation(&info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace paperdesk;
  static const std::unique_ptr<testkit::TempFolder> dir = std::make_unique<testkit::TempFolder>();
  static CPaperdeskApp app(dir->path());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"doc3's12.cfg", "doc12.cfg", "dfdocs3.cfg", "sfdocs.cfg", "docopen12.cfg", "org3's12.cfg", "org12.cfg"})
    if (!testkit::writeFile(dir->at(name), bytes)) return 0;

  for (const FolderKind kind : {DesktopFolder, SharedFolder}) {
    CFdrDocCtrl tile;
    tile.SetFolder(3, dir->path(), kind, true);
    tile.SetDocumentNo(12);
    if (DocumentInformation* r = tile.LockDocumentInformation(true)) {
      r->pageCount += 1;
      tile.UnlockDocumentInformation(r, true);
    }
    OpenInformation who{};
    tile.GetDocumentOpenInformation(who);
    tile.IsOwnDocumentOpenInformation();
    if (OriginalDataInformation* list = tile.LockOriginalDataInformation(true)) {
      std::string stored;
      for (uint32_t p = 0; p < list->count; ++p) tile.GetStoredFileNameOfOriginalData(stored, list->entries()[p], p + 1);
      tile.UnlockOriginalDataInformation(list, true);
    }
  }

  CPaperdeskView view;
  view.folderFacts = [&](FolderNo folder, FolderFacts& f) {
    f.path = dir->path();
    f.kind = folder >= 0x10000 ? SharedFolder : DesktopFolder;
    return true;
  };
  for (const FolderNo folder : {FolderNo(3), FolderNo(0x10003)}) {
    std::vector<DocumentNo> numbers;
    view.ReadFolderDocumentList(folder, numbers);
    view.GetNewDocumentNo(folder);
    view.DeleteFolderDocumentToFolderDocumentInformation(folder, 1);
  }
  const std::vector<uint8_t> whole(data, data + size);
  const std::vector<DustDocumentNo> numbers = decodeDustBoxList(whole);
  lowestFreeDustNumber(numbers);
  if (dustRecordFits(data, size)) {
    const auto* r = reinterpret_cast<const DustDocumentInformation*>(whole.data());
    std::vector<std::string> parts;
    for (uint32_t i = 0; i <= r->depth; ++i) parts.emplace_back(r->component(i), strnlen(r->component(i), kDustComponentBytes));
    joinOriginalPlace(parts, 0, 0);
    splitNamePath(joinOriginalPlace(parts, 1, r->depth), r->depth);
  }
  Bytes in{data, size};
  imageInformationFrom(in, dir->path());
  return 0;
}
