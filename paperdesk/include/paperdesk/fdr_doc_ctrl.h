#pragma once
// CFdrDocCtrl: the document tile, the one object that owns a document's
// files.  So far its window-less core: the file names, the
// DocumentInformation record with its counted access (a mapping of the
// file in Desktop folders, a private copy read from and written back to
// the file in shared folders, whose per-computer fields never reach the
// file), and the open records that tell other users who has the document
// or its attachment list open.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>
#include <plat/file.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace paperdesk {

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
};

}  // namespace paperdesk
