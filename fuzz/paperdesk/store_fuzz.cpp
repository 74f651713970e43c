// A document's files from outside (another computer's, a damaged disk):
// the same bytes as the DocumentInformation record of a Desktop and of a
// shared folder (locked, changed and written back), as a folder's document
// list (read, a new number, a removal), as an open record and as an
// attachment list (its entries' stored names, a write-back).
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <testkit/suite_root.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  return 0;
}
