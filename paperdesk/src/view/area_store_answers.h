#pragma once
// The document area's answers that its store half (CPaperdeskView, which
// holds the open folder's tiles) gives alone: the questions about
// documents of any folder, their pages, thumbnails, annotations, names and
// attached files, the area's texts, the viewer's end and the folders'
// handling locks.  The area's view half (CPaperdeskViewPane) stands on it.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/panes.h>
#include <paperdesk/paperdesk_view.h>
#include <scribe/records.h>

#include <QIcon>

#include <cstdint>
#include <string>
#include <vector>

#include "store_blocks.h"

namespace paperdesk {

class AreaStoreAnswers : public DocumentAreaPane {
 public:
  CPaperdeskView store;

  // --- the viewer's end and the folders' handling locks
  int StartingWaitForViewerEndThread(plat::process::Process* p, FolderNo f, DocumentNo d) override {
    return store.StartingWaitForViewerEndThread(p, f, d);
  }
  int CloseOfFolderDocumentViewer() override { return store.CloseOfFolderDocumentViewer(); }
  int CheckDocumentHandlingOfFolder(FolderNo f, int othersOnly) override {
    return store.CheckDocumentHandlingInformation(f, othersOnly);
  }
  int GetDocumentThumbnailSize() override { return int(store.GetDocumentThumbnailSize()); }
  int Undo() override { return store.Undo(); }
  int VersionUpAllFolderDocument(FolderNo f) override { return store.VersionUpAllFolderDocument(f); }
  int VersionUpDocumentManagementFiles(FolderNo f) override { return store.VersionUpDocumentManagementFiles(f); }
  // A copy of a document of any folder as a new document of `to` (Paste).
  int DuplicatingFolderDocumentToSpecificFolder(FolderNo f, DocumentNo d, FolderNo to, uint32_t fromPercent,
                                                uint32_t toPercent) override {
    return store.DuplicatingFolderDocumentToSpecificFolder(f, d, to, fromPercent, toPercent);
  }
  // --- documents of any folder, by the store (the Attach File dialog's operations)
  uint32_t GetFolderDocumentNumberOfPages(FolderNo f, DocumentNo d) override {
    return store.GetFolderDocumentNumberOfPages(f, d);
  }
  DocumentNo GetFolderDocumentNo(FolderNo f, uint32_t index) override { return store.GetFolderDocumentNo(f, index); }
  uint32_t GetFolderDocumentSize(FolderNo f, DocumentNo d) override { return store.GetFolderDocumentSize(f, d); }
  int GetFolderDocumentType(FolderNo f, DocumentNo d, uint32_t* type) override {
    return store.GetFolderDocumentType(f, d, type);
  }
  int GetFolderDocumentImageTypes(FolderNo f, DocumentNo d, uint32_t* types) override {
    return store.GetFolderDocumentImageTypes(f, d, types);
  }
  int GetFolderDocumentUpdateDate(FolderNo f, DocumentNo d, DocumentDate* date) override {
    return store.GetFolderDocumentUpdateDate(f, d, date);
  }
  int GetFolderDocumentThumbnailSize(FolderNo f, DocumentNo d, int* cx, int* cy) override {
    return store.GetFolderDocumentThumbnailSize(f, d, cx, cy);
  }
  int AttachFolderDocumentOriginalData(FolderNo f, DocumentNo d, uint32_t page, const std::string& name,
                                       const std::string& path) override {
    return store.AttachFolderDocumentOriginalData(f, d, page, name, path);
  }
  int GetFolderDocumentName(FolderNo f, DocumentNo d, std::string* name) override {
    return store.GetFolderDocumentName(f, d, name);
  }
  int SetFolderDocumentName(FolderNo f, DocumentNo d, const std::string& name) override {
    return store.SetFolderDocumentName(f, d, name);
  }
  int GetNewFolderDocumentName(FolderNo f, const std::string& base, std::string* name, int copyPrefix) override {
    return store.GetNewFolderDocumentName(f, base, name, copyPrefix != 0);
  }
  int GetFolderDocumentNumberOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t* count,
                                                  uint32_t* total) override {
    return store.GetFolderDocumentNumberOfAttachOriginalData(f, d, page, count, total);
  }
  int GetFolderDocumentNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index,
                                                std::string* name) override {
    return store.GetFolderDocumentNameOfAttachOriginalData(f, d, page, index, name);
  }
  int SetFolderDocumentNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index,
                                                const std::string& name) override {
    return store.SetFolderDocumentNameOfAttachOriginalData(f, d, page, index, name);
  }
  int GetFolderDocumentFileNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index,
                                                    std::string* path) override {
    return store.GetFolderDocumentFileNameOfAttachOriginalData(f, d, page, index, path);
  }
  int GetFolderDocumentTypeNameOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index,
                                                    std::string* typeName, int common) override {
    return store.GetFolderDocumentTypeNameOfAttachOriginalData(f, d, page, index, typeName, common != 0);
  }
  int DeleteFolderDocumentAttachOroginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index) override {
    return store.DeleteFolderDocumentAttachOroginalData(f, d, page, index);
  }
  // The shell's icon of an attached file, as a QIcon.
  int GetFolderDocumentIconOfAttachOriginalData(FolderNo f, DocumentNo d, uint32_t page, uint32_t index, QIcon* icon,
                                                int large) override {
    uint32_t handle = 0;
    return icon && store.GetFolderDocumentIconOfAttachOriginalData(f, d, page, index, &handle, large != 0) &&
                   takeIcon(handle, *icon)
               ? 1
               : 0;
  }
  // The store's blocks handed on as global memory blocks, which the caller
  // frees; a page information block takes over the blocks it reaches
  // (freeMemoryBlock each, then the block).  With page >= 1 the page's
  // image head comes as a block of its own.
  int GetFolderDocumentInformation(FolderNo f, DocumentNo d, uint8_t* information, uint32_t page,
                                   plat::memory::Global* pageImage) override {
    if (!pageImage || page == 0) return store.GetFolderDocumentInformation(f, d, information, page, nullptr);
    II_PGIMGINFO head{};
    const int ok = store.GetFolderDocumentInformation(f, d, information, page, &head);
    *pageImage = ok ? globalCopyOf(&head, sizeof head) : 0;
    return ok && *pageImage ? 1 : 0;
  }
  int GetFolderDocumentPageInformation(FolderNo f, DocumentNo d, uint32_t page, plat::memory::Global* out,
                                       int readImage) override {
    II_PGINFO* p = nullptr;
    if (!out || !store.GetFolderDocumentPageInformation(f, d, page, &p, readImage != 0) || !p) return 0;
    *out = handOver(p, sizeof *p);
    return *out ? 1 : 0;
  }
  // The store's page images are never movable blocks; the flag asks nothing.
  int GetFolderDocumentPageImageInformation(FolderNo f, DocumentNo d, uint32_t page, plat::memory::Global* out,
                                            int) override {
    II_PGIMGINFO* p = nullptr;
    if (!out || !store.GetFolderDocumentPageImageInformation(f, d, page, &p) || !p) return 0;
    *out = handOver(p, imageBlockBytes(p));
    return *out ? 1 : 0;
  }
  // A thumbnail read is handed on whatever the result says.
  int GetFolderDocumentThumbnail(FolderNo f, DocumentNo d, uint32_t page, plat::memory::Global* out,
                                 int draw) override {
    if (!out) return 0;
    II_TMBINFO* p = nullptr;
    const int ok = store.GetFolderDocumentThumbnail(f, d, page, &p, draw != 0);
    *out = handOver(p, imageBlockBytes(p));
    return ok;
  }
  int GetFolderDocumentAnnotation(FolderNo f, DocumentNo d, uint32_t page, II_ANNOINFO** out, int merge) override {
    return store.GetFolderDocumentAnnotation(f, d, page, out, merge != 0);
  }
  // The page: a global memory block holding an II_PGINFO, the caller's still.
  int AddPageFolderDocumentInSpecificFolder(FolderNo f, DocumentNo d, plat::memory::Global page) override {
    auto* p = reinterpret_cast<II_PGINFO*>(plat::memory::globalLock(page));
    return p && plat::memory::globalSize(page) >= sizeof *p ? store.AddPageFolderDocumentInSpecificFolder(f, d, p) : 0;
  }
  int CompareDocument(const CFdrDocCtrl* a, const CFdrDocCtrl* b, int order) override {
    // The comparison reads the tiles' records, which changes nothing of them.
    return store.CompareDocument(const_cast<CFdrDocCtrl*>(a), const_cast<CFdrDocCtrl*>(b), order);
  }
  // --- the area's texts, by the store; each receiver an array of as many texts
  int GetReadOnlyExecuteMessageTexts(std::string* six) override {
    return storeTexts(&CPaperdeskView::GetReadOnlyExecuteMessageTexts, six);
  }
  int GetAttachFileReadOnlyMessageTexts(std::string* six) override {
    return storeTexts(&CPaperdeskView::GetAttachFileReadOnlyMessageTexts, six);
  }
  int GetPageRearrangeDialogTexts(std::string* seven) override {
    return storeTexts(&CPaperdeskView::GetPageRearrangeDialogTexts, seven);
  }
  int GetPageSpecificationDialogTexts(std::string* five) override {
    return storeTexts(&CPaperdeskView::GetPageSpecificationDialogTexts, five);
  }
  int GetSpecifiedNameExistMessageTexts(std::string* two) override {
    return storeTexts(&CPaperdeskView::GetSpecifiedNameExistMessageTexts, two);
  }
  int GetViewerPageErrorMessageTexts(std::string* three) override {
    return storeTexts(&CPaperdeskView::GetViewerPageErrorMessageTexts, three);
  }
  int GetOperationErrorMessageTexts(std::string* seven) override {
    return storeTexts(&CPaperdeskView::GetOperationErrorMessageTexts, seven);
  }
  int GetDefaultDocumentName(std::string* name) override { return name ? store.GetDefaultDocumentName(*name) : 0; }

 protected:
  AreaStoreAnswers() = default;

 private:
  int storeTexts(int (CPaperdeskView::*get)(std::vector<std::string>&) const, std::string* out) const {
    std::vector<std::string> texts;
    return intoTexts(out ? (store.*get)(texts) : 0, texts, out);
  }
};

}  // namespace paperdesk
