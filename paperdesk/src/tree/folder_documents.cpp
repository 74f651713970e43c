// The folder operations' documents over the store as it stands: a
// folder's list read through the store, every change under the folder's
// handling lock, one window-less tile per document.  A document that
// another computer or user has open is left alone; a deleted one goes
// into the dust box first when asked.  Copies are read page
// by page and made as new documents of the destination; an export writes
// the pages and attachments through the image file library.
#include "folder_documents.h"

#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <scribe/records.h>

#include <cstring>
#include <vector>

#include "record_files.h"

namespace paperdesk::tree {

namespace {

namespace pf = plat::file;

class StoreFolderDocuments : public FolderDocuments {
 public:
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) override {
    std::vector<DocumentNo> list;
    const bool read = numbers(folder, list);
    if (ok) *ok = read ? 1 : 0;
    return read ? uint32_t(list.size()) : 0;
  }

  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index) override {
    std::vector<DocumentNo> list;
    return numbers(folder, list) && index < list.size() ? list[index] : 0;
  }

  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, uint32_t from, uint32_t to) override {
    log("DeleteAllFolderDocumentInSpecificFolder");
    FolderFacts f;
    if (!store_.folderFacts(folder, f)) return 0;
    Lock lock(store_, folder);
    if (!lock.held) return 0;
    std::vector<DocumentNo> list;
    if (!store_.ReadFolderDocumentList(folder, list)) return 0;
    if (list.empty()) return 1;
    // Each document goes into the dust box first; one that cannot is
    // deleted for good only when the user says so.
    std::unique_ptr<CDustBoxWnd> box;
    if (toDustBox) {
      box = std::make_unique<CDustBoxWnd>();
      box->Create(0, 0, 0, 0, theApp().mainWindow());
    }
    bool withoutBox = false;
    Progress progress(from, to, list.size());
    for (DocumentNo d : list) {
      CFdrDocCtrl tile;
      bind(tile, folder, f, d);
      bool remove = !inUse(tile);
      if (remove && box && !withoutBox && !box->AddDustDocument(folder, d, false, 0, 0)) {
        const int answer = box->ConfirmDeleteOnAddError(list.size() > 1);
        if (answer == 3) break;
        withoutBox = answer == 1;
        remove = answer == 0 || answer == 1;
      }
      if (remove && tile.DeleteDocument(0)) store_.DeleteFolderDocumentToFolderDocumentInformation(folder, d);
      progress.step();
    }
    progress.end();
    if (box) {
      box->DestroyWindow();
      theApp().UpdateDustBoxStatus();
    }
    theApp().SetFolderViewOrigin(folder, 0, 0);
    theApp().SetFolderViewExtent(folder, 0, 0);
    return 1;
  }

  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t from,
                                                   uint32_t to) override {
    log("DuplicatingAllFolderDocumentToSpecificFolder");
    FolderFacts fs, fd;
    if (!store_.folderFacts(source, fs) || !store_.folderFacts(destination, fd)) return 0;
    std::vector<DocumentNo> list;
    if (!store_.ReadFolderDocumentList(source, list)) return 0;
    if (list.empty()) return 1;
    Lock sourceLock(store_, source);
    if (!sourceLock.held) return 0;
    Lock destinationLock(store_, destination);
    if (!destinationLock.held) return 0;
    Progress progress(from, to, list.size());
    bool ok = true;
    for (size_t i = 0; i < list.size() && ok; ++i) {
      ok = duplicate(source, fs, list[i], destination, fd);
      progress.step();
    }
    progress.end();
    return ok ? 1 : 0;
  }

  int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory,
                           const std::string& name, int attachments, uint32_t, uint32_t,
                           int pagesRequired) override {
    log("ExportDocumentToFile");
    FolderFacts f;
    if (!store_.folderFacts(folder, f)) return 0;
    Lock lock(store_, folder);
    if (!lock.held) return 0;
    CFdrDocCtrl tile;
    bind(tile, folder, f, document);
    std::vector<uint8_t> info(imageInformationBytes(0));
    if (!tile.GetDocumentInformation(info.data(), 0, nullptr)) return 0;
    const uint32_t pages = tile.GetNumberOfPages();
    if (pagesRequired && pages == 0) return 0;
    std::string documentName;
    tile.GetDocumentName(documentName);
    // The name is another user's text: it stays one name inside `directory`.
    const std::string target = joinPath(directory, SafeFileName(name.empty() ? documentName + ".pdk" : name));
    if (target.size() > kMaxPathBytes) return 0;
    uint8_t attributes = 0;
    if (pf::attributes(target, attributes) == pf::Status::Ok) {
      if (attributes & pf::kAttrReadOnly) pf::setAttributes(target, attributes & ~pf::kAttrReadOnly);
      pf::remove(target);
    }
    const II_FILEINFO& fileInfo = imageInformationHead(info.data())->fileInfo;
    for (uint32_t p = 0; p <= pages; ++p) {
      II_PGINFO* page = nullptr;
      if (!tile.GetPageInformation(&page, p, false, true) || !page) continue;
      const bool written = writePage(target, *page, fileInfo, p, pages);
      FreeOfPageInformation(&page);
      if (!written) return 0;
      if (!attachments) continue;
      const int n = tile.GetNumberOfOriginalData(p);
      for (int k = 0; k < n; ++k) {
        std::string display, stored;
        if (tile.GetNameOfOriginalData(display, p, uint32_t(k)) && tile.GetFileNameOfOriginalData(stored, p, uint32_t(k)))
          scribe<uint32_t (*)(const char*, uint32_t, const char*, const char*)>(ScribeEntry::ScribeFileAttach)(
              target.c_str(), p, display.c_str(), stored.c_str());
      }
    }
    return 1;
  }

  bool HasDustBox() const override { return true; }

 private:
  // The folder's lock for the whole of one operation.
  struct Lock {
    Lock(CPaperdeskView& s, FolderNo f) : store(s), folder(f) { held = s.SetDocumentHandlingInformation(f, &mine) != 0; }
    ~Lock() {
      if (held) store.ResetDocumentHandlingInformation(folder, &mine);
    }
    CPaperdeskView& store;
    FolderNo folder;
    int mine = 0;
    bool held = false;
  };

  // Percent progress in the status bar from `from` to `to` in `n` steps.
  struct Progress {
    Progress(uint32_t from, uint32_t to, size_t n)
        : shown(from != to), position(float(from)), stepSize(n ? float(to - from) / float(n) : 0) {
      if (shown) theApp().SetProgressStatus(1, uint32_t(position + 0.5f), 0);
    }
    void step() {
      position += stepSize;
      if (shown) theApp().SetProgressStatus(1, uint32_t(position + 0.5f), 0);
    }
    void end() const {
      if (shown && position + 0.5f >= 100) theApp().SetProgressStatus(0, 0, 0);
    }
    bool shown;
    float position, stepSize;
  };

  template <class F>
  static F scribe(ScribeEntry e) {
    return theApp().scribe.entry<F>(e);
  }
  static CPaperdeskApp& theApp() { return CPaperdeskApp::current(); }
  static void log(const char* method) {
    if (theApp().settings().debugMode == 2) theApp().WriteLog(std::string("CPaperdeskView::") + method + "()", "");
  }

  bool numbers(FolderNo folder, std::vector<DocumentNo>& out) {
    store_.WaitForDocumentHandling(folder, 1);
    return store_.ReadFolderDocumentList(folder, out);
  }

  static void bind(CFdrDocCtrl& tile, FolderNo folder, const FolderFacts& f, DocumentNo d) {
    tile.SetFolder(folder, f.path, f.kind, !f.readOnly);
    tile.SetDocumentNo(d);
  }

  // Another computer or user has the document or its attachments open.
  static bool inUse(CFdrDocCtrl& t) {
    return (t.ExistDocumentOpenInformation() && !t.IsOwnDocumentOpenInformation()) ||
           (t.ExistOriginalDataListOpenInformation() && !t.IsOwnOriginalDataListOpenInformation());
  }

  bool duplicate(FolderNo source, const FolderFacts& fs, DocumentNo d, FolderNo destination,
                 const FolderFacts& fd) {
    CFdrDocCtrl from;
    bind(from, source, fs, d);
    const uint32_t type = from.GetDocumentType();
    const uint32_t pages = from.GetNumberOfPages();
    uint8_t* info = nullptr;
    if (!from.GetImageInformation(&info, true, false, false) || !info) {
      FreeOfImageInformation(&info);
      return false;
    }
    // A document of neither pages nor attachments has nothing to copy.
    uint32_t total = 0;
    from.GetNumberOfOriginalData(0, &total);
    if (pages == 0 && (type != 1 || total == 0)) {
      FreeOfImageInformation(&info);
      return type == 1;
    }
    const DocumentNo made = store_.GetNewDocumentNo(destination);
    CFdrDocCtrl to;
    bool ok = made != 0;
    if (ok) {
      bind(to, destination, fd, made);
      OriginalDataInformation* attachList = nullptr;
      if (type == 1 && total > 0) {
        attachList = static_cast<OriginalDataInformation*>(iiGlobalAlloc(originalDataBytes(0)));
        ok = attachList != nullptr;
        if (ok) attachList->documentNo = made;
      }
      ok = ok && to.CreateNewDocument(info, attachList ? 1 : 0, attachList) != 0;
      if (attachList) iiGlobalFree(attachList);
      for (uint32_t p = 0; ok && attachList && p <= pages; ++p) {
        const int n = from.GetNumberOfOriginalData(p);
        for (int k = 0; k < n; ++k) {
          std::string display, stored;
          if (from.GetNameOfOriginalData(display, p, uint32_t(k)) &&
              from.GetFileNameOfOriginalData(stored, p, uint32_t(k)))
            to.AttachOriginalData(p, display.c_str(), stored, true);
        }
      }
      if (!ok) {
        to.DeleteDocument(0);
        store_.DeleteFolderDocumentToFolderDocumentInformation(destination, made);
      }
    }
    FreeOfImageInformation(&info);
    return ok;
  }

  static bool writePage(const std::string& target, II_PGINFO& page, const II_FILEINFO& fileInfo, uint32_t number,
                        uint32_t pages) {
    auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page.PgImg));
    auto* thumbnail = number ? static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&page.Tmb)) : nullptr;
    auto open = std::make_unique<ScribeOpenParam>();
    open->byAType = FIAT_WRITE;
    std::strncpy(open->szFileName, target.c_str(), sizeof open->szFileName - 1);
    open->byPgFileForm = CFILEFRM_RQTN;
    open->byQuality = 2;
    open->dwPgNo = number;
    open->dwNumPgs = pages;
    if (image) std::memcpy(&open->PgImgInfo, image, II_PGIMGINFO_SIZE - 1);
    if (thumbnail) std::memcpy(&open->TmbInfo, thumbnail, II_TMBINFO_SIZE - 1);
    open->byAnnoMode = 1;
    const int8_t entry = scribe<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
    if (entry < 0) return false;
    auto access = std::make_unique<ScribeAccessParam>();
    access->FileInfo = fileInfo;
    access->PgImg = access->Tmb = access->Anno = emptyBlock();
    uint8_t flags = FIPA_ANNO;
    II_ANNOINFO* empty = nullptr;
    if (GetMemoryBlockPointer(&page.Anno)) {
      access->Anno = page.Anno;
    } else if ((empty = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_EMPTY)))) {
      empty->dwSize = II_ANNOINFO_EMPTY;
      empty->Area[0] = emptyBlock();
      access->Anno = globalBlock(empty);
      access->Anno.lpData = empty;
    }
    if (thumbnail) {
      flags |= FIPA_TMBIMG;
      access->Tmb = page.Tmb;
    }
    if (image) {
      flags |= FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
      access->dwEndLine = image->dwNumLines - 1;
      access->PgImg = page.PgImg;
    }
    access->byAcsFlg = flags;
    const bool ok = scribe<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get()) != 0;
    scribe<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
    freeAnnotation(empty);
    return ok;
  }

  CPaperdeskView store_;
};

}  // namespace

std::unique_ptr<FolderDocuments> makeStoreFolderDocuments() { return std::make_unique<StoreFolderDocuments>(); }

}  // namespace paperdesk::tree
