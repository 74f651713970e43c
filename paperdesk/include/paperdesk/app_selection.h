#pragma once
// The application's shared selection record: what is current (a folder or
// a document), the selected documents' count and totals (pages, bytes),
// the attached-files-only count, the capture printer's owner document, and
// the holds under which a change of the count leaves the totals alone.
#include <paperdesk/types.h>

#include <cstdint>

namespace paperdesk {

class CPaperdeskApp;

struct SelectionInformation {
  uint8_t kind = 0;  // 0 nothing, 1 a folder, 2 a document
  FolderNo folder = 0;
  uint32_t selectedDocuments = 0;
  DocumentNo document = 0;
  uint32_t selectedPages = 0;
  uint64_t selectedBytes = 0;
  uint32_t attachOnlyDocuments = 0;
  DocumentNo captureOwner = 0;
  uint8_t dustBoxStatus = 0;
  bool acceleratorsSuspended = false;
  void* pluginWindow = nullptr;
};

class AppSelection {
 public:
  explicit AppSelection(CPaperdeskApp& app);

  SelectionInformation& info() { return info_; }
  const SelectionInformation& info() const { return info_; }
  // A folder made current opens it in the document area (once the main
  // frame is there); a change of the selection refreshes the menu state.
  int SetCurrentSelection(uint8_t kind, FolderNo folder, DocumentNo document);
  int UpdateCurrentSelection();
  bool folderOpened() const { return folderOpened_; }
  uint8_t GetCurrentSelectionKind() const { return info_.kind; }
  FolderNo GetCurrentFolderNo() const { return info_.folder; }
  DocumentNo GetCurrentDocumentNo() const { return info_.document; }
  int SetCurrentDocumentNo(DocumentNo document) {
    info_.document = document;
    return 1;
  }
  uint32_t GetNumberOfSelectedDocuments() const { return info_.selectedDocuments; }
  uint32_t GetSelectedPageCount() const { return info_.selectedPages; }
  uint64_t GetSelectedDataSize() const { return info_.selectedBytes; }
  uint32_t GetNumberOfSelectedAttachOnlyDocuments() const { return info_.attachOnlyDocuments; }
  DocumentNo GetCaptureDocument() const { return info_.captureOwner; }
  void SetPluginWindow(void* bar) { info_.pluginWindow = bar; }
  void* GetPluginWindow() const { return info_.pluginWindow; }
  uint8_t GetDustBoxStatus() const { return info_.dustBoxStatus; }
  void forgetOpenedFolder() { folderOpened_ = false; }

  uint32_t AddSelectedDocument(uint32_t* order);
  uint32_t RemoveSelectedDocument();
  int SetNumberOfSelectedDocuments(uint32_t count);
  uint32_t AddSelectedAttachOnlyDocument();
  uint32_t RemoveSelectedAttachOnlyDocument();
  int SetNumberOfSelectedAttachOnlyDocuments(uint32_t count);
  int UpdateSelectedPageCount();
  int UpdateSelectedDataSize();
  int UpdateSelectedTotals();
  int SetCaptureDocument(DocumentNo document);
  int ResetCaptureDocument(DocumentNo document);

  void holdTotals() { ++holds_; }
  void releaseTotals() { --holds_; }
  bool totalsHeld() const { return holds_ > 0; }

 private:
  // The totals and the menu state after a change of the count, unless held.
  void refreshTotals();

  CPaperdeskApp& app_;
  SelectionInformation info_;
  uint32_t holds_ = 0;
  bool folderOpened_ = false;
};

}  // namespace paperdesk
