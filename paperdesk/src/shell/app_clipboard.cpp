// The clipboard list: made, taken over, freed (with the temporary copies
// of its documents when asked) and reflected as cut marks.
#include <paperdesk/app.h>
#include <paperdesk/app_clipboard.h>

namespace paperdesk {

AppClipboard::AppClipboard(CPaperdeskApp& app) : app_(app) {}

plat::memory::Global AppClipboard::AllocClipboardInformation(uint32_t entries) {
  if (entries == 0) return 0;
  const plat::memory::Global block =
      plat::memory::globalAlloc(sizeof(ClipboardHeader) + size_t(entries) * sizeof(ClipboardEntry));
  if (ClipboardHeader* h = clipboardHeader(block)) h->count = entries;
  return block;
}

int AppClipboard::SetClipboardInformation(plat::memory::Global block) {
  if (!block) return 0;
  FreeOfClipboardInformation(true, false);
  block_ = block;
  return 1;
}

int AppClipboard::FreeOfClipboardInformation(bool deleteFiles, bool cutOnly) {
  if (!block_) return 1;
  const plat::memory::Global block = block_;
  block_ = 0;
  const ClipboardHeader* h = clipboardHeader(block);
  ClipboardEntry* e = clipboardEntries(block);
  if (h && e) {
    if (!cutOnly || h->kind == ClipboardCut) {
      for (uint32_t i = 0; i < h->count; ++i) {
        if (e[i].folder == app_.GetCurrentFolderNo()) app_.UncutFolderDocument(e[i].document);
        if (deleteFiles && app_.deleteClipboardDocumentFile) app_.deleteClipboardDocumentFile(e[i]);
      }
    }
    for (uint32_t i = 0; i < h->count; ++i) plat::memory::globalFree(e[i].attachCopies);
  }
  plat::memory::globalFree(block);
  return 1;
}

int AppClipboard::ReflectClipboardCutStatus() {
  const ClipboardHeader* h = clipboardHeader(block_);
  const ClipboardEntry* e = clipboardEntries(block_);
  if (!h || !e || h->kind != ClipboardCut) return 1;
  for (uint32_t i = 0; i < h->count; ++i) {
    if (e[i].folder == app_.GetCurrentFolderNo()) app_.CutFolderDocument(e[i].document);
  }
  return 1;
}

}  // namespace paperdesk
