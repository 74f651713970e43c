#pragma once
// The operations on documents of any folder by number: each works on
// document d of folder f through the open folder's live tile or, for any
// other folder, a temporary tile built without a window and deleted again.
// Changes take the folder's handling lock (refused: 0, nothing changed); a
// document another computer or user has open is left alone with the
// operation error box.  The open folder's tile array, its list and its
// plane follow a change; a folder that is not open gets its stored scroll
// state reset.
#include <paperdesk/document_records.h>
#include <paperdesk/folder_document_lists.h>
#include <paperdesk/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct II_ANNOINFO;
struct II_PGINFO;
struct II_PGIMGINFO;
struct II_TMBINFO;

namespace plat::file {
class DurableSet;
}

namespace plat {
class DocumentMove;
}

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskView;
class DocumentJournal;

class AnyFolderDocuments {
 public:
  // The area's store half: its open folder and tiles, its lock and texts.
  explicit AnyFolderDocuments(CPaperdeskView& view) : view_(view) {}

  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok = nullptr);
  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index);
  uint32_t GetFolderDocumentNumberOfPages(FolderNo folder, DocumentNo document);
  uint32_t GetFolderDocumentSize(FolderNo folder, DocumentNo document);
  int GetFolderDocumentStatus(FolderNo folder, DocumentNo document);
  int GetFolderDocumentType(FolderNo folder, DocumentNo document, uint32_t* type);
  int GetFolderDocumentName(FolderNo folder, DocumentNo document, std::string* name);
  int SetFolderDocumentName(FolderNo folder, DocumentNo document, const std::string& name);
  int GetFolderDocumentImageTypes(FolderNo folder, DocumentNo document, uint32_t* types);
  int GetFolderDocumentUpdateDate(FolderNo folder, DocumentNo document, DocumentDate* date);
  int GetFolderDocumentThumbnailSize(FolderNo folder, DocumentNo document, int* cx, int* cy);
  // `information` holds imageInformationBytes(0) bytes; with page >= 1 and
  // `head`, that page's image head too.
  int GetFolderDocumentInformation(FolderNo folder, DocumentNo document, uint8_t* information, uint32_t page,
                                   II_PGIMGINFO* head);
  int GetFolderDocumentImageInformation(FolderNo folder, DocumentNo document, uint8_t** out);
  int GetFolderDocumentPageInformation(FolderNo folder, DocumentNo document, uint32_t page, II_PGINFO** out,
                                       bool readImage);
  int GetFolderDocumentPageImageInformation(FolderNo folder, DocumentNo document, uint32_t page, II_PGIMGINFO** out);
  int GetFolderDocumentAnnotation(FolderNo folder, DocumentNo document, uint32_t page, II_ANNOINFO** out, bool merge);
  int GetFolderDocumentThumbnail(FolderNo folder, DocumentNo document, uint32_t page, II_TMBINFO** out, bool draw);
  int GetFolderDocumentNumberOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t* count,
                                                  uint32_t* total = nullptr);
  int GetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                std::string* name);
  int SetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                const std::string& name);
  int GetFolderDocumentFileNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                    std::string* path);
  // The shell's type name of the index-th attached file of the page; with
  // `common`, of the page's first one, and only when all of them share it.
  int GetFolderDocumentTypeNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                    std::string* typeName, bool common);
  // The shell's icon of the index-th attached file of the page (16 or,
  // with `large`, 32 pixels; plat::ui::icons, the caller destroys it); 1
  // when there is one.
  int GetFolderDocumentIconOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                uint32_t* icon, bool large);
  int AttachFolderDocumentOriginalData(FolderNo folder, DocumentNo document, uint32_t page, const std::string& name,
                                       const std::string& path);
  int DeleteFolderDocumentAttachOroginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index);
  // A name for a new document of the folder from `base` ("Copy of" before
  // it with `copyPrefix`), numbered while "DocumentNameCheck" is 1 and the
  // folder has it; 0 when every numbered name is taken.
  int GetNewFolderDocumentName(FolderNo folder, const std::string& base, std::string* name, bool copyPrefix);
  // 1 when no document of the folder but `except` has the name.
  int CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except);
  // Every name of the folder followed by ";", in list order.
  int GetAllFolderDocumentName(FolderNo folder, std::string* names);
  // The document as one Original-format file in `directory`, named `name`
  // or after the document (made one plain file name) with ".pdk".  Written
  // beside the target and put in its place, so a failed export leaves an
  // existing file as it was.
  int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory, const std::string& name,
                           bool withAttachments, uint32_t fromPercent, uint32_t toPercent, bool pagesRequired);

  int ChangeCurrentPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, uint32_t page);
  // Deletes for good; 0 only for a refused lock or an unknown folder.
  int DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document);
  // Into the dust box when asked (the dust box asks before a document it
  // cannot take is deleted for good); 0 for a refused lock, an unknown
  // folder or Cancel.
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, bool toDustBox, uint32_t fromPercent,
                                              uint32_t toPercent);
  int AddPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page);
  int InsertPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page);
  int MoveFolderDocumentInSpecificFolder(FolderNo folder, uint32_t count, const DocumentNo* documents, int32_t dx,
                                         int32_t dy);
  // A copy of the document as a new document of `destination` (`made`
  // gets its number).  With `move`, the first half of a move: a copy that
  // lacks a page or attached file of the source fails, and a whole one
  // gets the move's journal before its own ends, so that a crash before
  // the caller removes the source and resets `move` leaves the next
  // recovery to remove it.
  int DuplicatingFolderDocumentToSpecificFolder(FolderNo source, DocumentNo document, FolderNo destination,
                                                uint32_t fromPercent, uint32_t toPercent, DocumentNo* made = nullptr,
                                                std::optional<plat::DocumentMove>* move = nullptr);
  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t fromPercent,
                                                   uint32_t toPercent);
  // Removes what a crash left of a moved document at its source, named by
  // the words its move kept (a folder's document or a dust copy), without
  // asking; false when it cannot be removed yet (a viewer has it open).
  bool RemoveMovedSource(const std::string& words);
  // A new document of the folder from an ImageInformation (its name field
  // gets the name chosen); the new number or 0.
  DocumentNo ImportDocumentFromImageInformationOfSpecificFolder(FolderNo folder, uint8_t* information);
  // A new document of the folder from an ImageInformation of type 0
  // (image) or 1 (attachments), its tile bound and created on the area
  // (window-less for a folder that is not open); the number or 0, nothing
  // left behind.  The new document's journal is `journal` when given, for
  // a caller that goes on writing the document (its later pages), else it
  // ends with the creation; the folder list's write is left to `syncLater`
  // when given, which that caller finishes before the journal ends.
  DocumentNo createDocument(FolderNo folder, const FolderFacts& facts, uint8_t* information, uint32_t type,
                            std::unique_ptr<CFdrDocCtrl>& made, std::optional<DocumentJournal>* journal = nullptr,
                            plat::file::DurableSet* syncLater = nullptr);

 private:
  // Runs `fn` on the document's tile (live or temporary); `lock` takes the
  // folder's handling lock around it, `inUse` refuses a document another
  // user has open.  `failed` is the result without a tile.
  enum class Guard { None, Wait, Lock };
  int withDocument(const char* method, FolderNo folder, DocumentNo document, Guard guard, bool inUse, int failed,
                   const std::function<int(CFdrDocCtrl&)>& fn);
  // A temporary tile of a folder that is not open, created on the area;
  // none when the folder is unknown or the document cannot be loaded.
  std::unique_ptr<CFdrDocCtrl> temporaryTile(FolderNo folder, DocumentNo document);
  static void endTemporaryTile(std::unique_ptr<CFdrDocCtrl>& tile);
  bool refusesInUse(CFdrDocCtrl& tile);
  void resetStoredView(FolderNo folder);
  // The live tile of the open folder's document, or a temporary one.
  struct Reached {
    CFdrDocCtrl* tile = nullptr;
    std::unique_ptr<CFdrDocCtrl> temporary;
  };
  bool reach(FolderNo folder, DocumentNo document, Reached& out);
  // A tile made in the open folder joins its array, list and plane.
  void adoptTile(std::unique_ptr<CFdrDocCtrl> tile);

  CPaperdeskView& view_;
};

}  // namespace paperdesk
