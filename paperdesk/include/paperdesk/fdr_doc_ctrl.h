#pragma once
// CFdrDocCtrl: the document tile, the one object that owns a document's
// files.  So far its window-less core: the file names, the
// DocumentInformation record with its counted access (a mapping of the
// file in Desktop folders, a private copy read from and written back to
// the file in shared folders, whose per-computer fields never reach the
// file), and the open records that tell other users who has the document
// or its attachment list open; the attachment list with the stored copies
// of the attached files.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>
#include <plat/file.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
struct II_ANNOINFO;
struct II_PGIMGINFO;
struct II_TMBINFO;
struct ScribeInfoRequest;
struct ScribeOpenParam;

namespace paperdesk {

// The attachment list "org<F>'s<D>.cfg" ("org<D>.cfg" in a shared folder):
// the document number, the count N and N entries in the order the files
// were attached.  The file may be longer than its entries; readers go by N.
struct OriginalDataEntry {
  uint8_t mark;  // set by the page rearrangement on entries it renumbered
  uint8_t padding[3];
  uint32_t page;   // 0: the document as a whole
  char name[300];  // the display name
};
static_assert(sizeof(OriginalDataEntry) == 308);
struct OriginalDataInformation {
  DocumentNo documentNo;
  uint32_t count;
  OriginalDataEntry* entries() { return reinterpret_cast<OriginalDataEntry*>(this + 1); }
};
static_assert(sizeof(OriginalDataInformation) == 8);
inline constexpr size_t originalDataBytes(uint32_t entries) { return 8 + size_t(entries) * 308; }

// The extension a stored attachment takes from a display name: the text
// after its last ".", when it is 1 to 16 letters, digits, "_" or "-";
// else none (and the stored name has no ".").
std::string storedExtension(const std::string& displayName);

class CFdrDocCtrl {
 public:
  CFdrDocCtrl();
  ~CFdrDocCtrl();
  CFdrDocCtrl(const CFdrDocCtrl&) = delete;
  CFdrDocCtrl& operator=(const CFdrDocCtrl&) = delete;

  // The folder (number, directory, kind, writable) and the document; 0
  // names no document and makes every record operation fail.
  void SetFolder(FolderNo folder, const std::string& path, FolderKind kind, bool writable);
  void SetDocumentNo(DocumentNo document) { document_ = document; }
  FolderNo folderNo() const { return folder_; }
  DocumentNo documentNo() const { return document_; }
  FolderKind folderKind() const { return kind_; }
  const std::string& folderPath() const { return folderPath_; }
  // Set while the document is open in the viewer or another program.
  bool openStatus = false;
  // Called when a shared record's status changes (the window repaints).
  std::function<void()> onStatusChanged;
  // Called when what the tile shows changed (its attachments).
  std::function<void()> onRepaint;

  // --- names (always 1) --------------------------------------------------------
  int GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension,
                                     uint32_t naming = kCurrentNaming);
  int GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming = kCurrentNaming);
  int GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  // The Original format's extension as the image file library reports it
  // ("" without the library).
  static std::string originalExtension();

  // --- DocumentInformation -----------------------------------------------------------
  // The record (the mapped file, or the private copy), or none; each
  // record given is paired with one unlock.
  DocumentInformation* LockDocumentInformation(bool reread);
  // 0 with no access open; `write`: the caller changed the record.
  int UnlockDocumentInformation(DocumentInformation* record, bool write);
  // The first access to a new record, or none.
  DocumentInformation* CreateDocumentInformation();
  int UpdateDocumentInformation();
  int DeleteDocumentInformation();
  int OpenDocumentInformation(bool reread);
  int ReloadDocumentInformation();
  int CloseDocumentInformation(bool write);
  int accessCount() const { return count_; }

  // --- open records ------------------------------------------------------------------
  int ExistDocumentOpenInformation();
  int ExistOriginalDataListOpenInformation();
  int GetDocumentOpenInformation(OpenInformation& out);
  int GetOriginalDataListOpenInformation(OpenInformation& out);
  int IsOwnDocumentOpenInformation();
  int IsOwnOriginalDataListOpenInformation();
  int CreateDocumentOpenInformation();
  int CreateOriginalDataListOpenInformation();
  int DeleteDocumentOpenInformation();
  int DeleteOriginalDataListOpenInformation();
  // Whether the document or its attachment list may be opened: another
  // user's record asks whether to open it read-only (`readOnly` gets 1 for
  // Yes; No fails); this user's left-over records are removed.
  int CheckOpenInformation(int* readOnly, const std::string& caption);

  // --- attached original data --------------------------------------------------------
  // Pages count from 1, page 0 is the document; `index` counts the page's
  // entries from 0 in list order.
  int AttachOriginalData(uint32_t page, const char* displayName, const std::string& source, bool write);
  // Removes every attachment of the page; 1 when it had some.
  int AttachOriginalData(uint32_t page, bool write);
  // Copies `source` in as the entry after the last of `list` (the tile's
  // locked list, which must have room).
  int ImportOriginalDataFile(const std::string& source, uint32_t page, OriginalDataInformation* list,
                             const char* displayName);
  int GetNumberOfOriginalData(uint32_t page, uint32_t* total = nullptr);
  int GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index);
  int GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index);
  int DeleteOriginalData(uint32_t page, uint32_t index);
  // The stored file of `entry` at list position `number` - 1.
  int GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t number);
  OriginalDataInformation* CreateOriginalDataInformation(uint32_t entries);
  OriginalDataInformation* LockOriginalDataInformation(bool reread);
  int UnlockOriginalDataInformation(OriginalDataInformation* list, bool write);
  int OpenOriginalDataInformation(bool reread);
  int CloseOriginalDataInformation(bool write);
  int DeleteOriginalDataInformation();
  int originalDataAccessCount() const { return orgCount_; }

  // --- bookkeeping: page figures, dates and sizes ---------------------------------
  // Image types 0 to 6 count; other values change nothing.
  int AddPageImageType(uint32_t imgType, bool write);
  int DeletePageImageType(uint32_t imgType, bool write);
  int SetCurrentPageImageType(uint32_t imgType, bool write);
  uint32_t GetCurrentPageImageType();
  uint32_t GetDocumentImageTypes();
  int AddDocumentSize(uint32_t bytes, bool write);
  // Never below 0.
  int SubtractDocumentSize(uint32_t bytes, bool write);
  int UpdateDate(bool write);
  int GetDocumentUpdateDate(DocumentDate& out);
  int SetDocumentUpdateDate(const DocumentDate& date, bool write);
  int GetThumbnailSize(uint32_t& width, uint32_t& height);
  // The largest width and height among the readable page thumbnails.
  int CalculateThumbnailSize(uint32_t& width, uint32_t& height);
  // The tile's size from the thumbnail size and its texts.
  int CalculateControlSize(int32_t& width, int32_t& height);
  int UpdateControlSize(bool recalculate, bool write);
  int GetMultiPageMarkSize(int32_t& width, int32_t& height);
  // The bytes of a page's image: bytes per line, rounded up to 4, times lines.
  static uint32_t pageDataSize(const II_PGIMGINFO& page);
  // The document area, whose font measures the tile's texts; none for a
  // tile without a window.
  QWidget* parentWindow = nullptr;

  // --- page reads ---------------------------------------------------------------------
  // Page n's thumbnail as the library stores it, its longer side the
  // document thumbnail size; the caller frees it with iiGlobalFree.
  int GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out);
  // The page-less image information (`info`, imageInformationBytes(0)
  // bytes, the caller's); for page >= 1 and a head, page n's image head.
  int GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head);
  // Page n's image with its pixels, read in bands of 200 lines; the
  // caller frees it with iiGlobalFree.
  int GetPageImage(II_PGIMGINFO** out, uint32_t page);
  // Page n's annotations (0: the document's); with `merge`, the document's
  // areas, scaled to the page's resolution, before the page's own.  None
  // when there are none; the caller frees the list with freeAnnotation.
  int GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge);
  // The path of the file the library keeps page n in ("" when none).
  int GetPageFileName(std::string& out, uint32_t page);

 private:
  enum class Mode { Mapped, Copy };
  std::string pathOf(const std::string& name) const { return inFolder(folderPath_, name); }
  std::string recordPath();
  void trace(const char* method) const;
  void failure(const char* method, const std::string& what) const;
  void setCopyStatus(bool ok);
  bool readSharedFile();
  bool writeSharedFile();
  void closeMapping();
  int existRecord(const std::string& path) const;
  int getRecord(const std::string& path, OpenInformation& out) const;
  int isOwnRecord(const std::string& path) const;
  int createRecord(const std::string& path, const char* method);
  int deleteRecord(const std::string& path, const char* method);
  std::string originalDataPath();
  OriginalDataInformation* originalData();
  size_t originalDataCapacity() const;
  bool readOriginalDataFile(const plat::file::File& f, std::vector<uint8_t>& out, uint64_t& size);
  // The list position of the page's index-th entry, or -1.
  long findOriginalData(OriginalDataInformation* list, uint32_t page, uint32_t index) const;
  // The tile's list while the document is of type 1; released by `release`.
  OriginalDataInformation* lockAttachments(bool reread, DocumentInformation*& record);
  void releaseAttachments(OriginalDataInformation* list, DocumentInformation* record, bool write);
  std::string imageFile();
  // The library's open of page n for reading (-1 on failure).
  int8_t openPageForReading(uint32_t page, uint32_t pages, ScribeOpenParam& p);
  bool readInfo(ScribeInfoRequest& request);
  void repaint() const {
    if (onRepaint) onRepaint();
  }

  FolderNo folder_ = 0;
  std::string folderPath_;
  FolderKind kind_ = DesktopFolder;
  bool writable_ = true;
  DocumentNo document_ = 0;

  int count_ = 0;
  Mode mode_ = Mode::Mapped;
  plat::file::File file_;
  plat::file::Mapping view_;
  std::unique_ptr<DocumentInformation> copy_;

  int orgCount_ = 0;
  Mode orgMode_ = Mode::Mapped;
  plat::file::File orgFile_;
  plat::file::Mapping orgView_;
  std::vector<uint8_t> orgCopy_;
};

}  // namespace paperdesk
