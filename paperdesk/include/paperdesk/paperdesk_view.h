#pragma once
// CPaperdeskView, the document area: its store half.  The operations on
// any folder's document list and on the handling lock of a shared folder;
// the open folder's tiles (the tile array the view half fills); the wait
// for the viewers that tiles start, one thread per viewer, and the end of
// each applied to its document's tile.
//
// The folder document list ("dfdocs<F>.cfg" in a Desktop folder, "sfdocs.cfg"
// in a shared one) is a count and that many document numbers, in the order
// they were handed out.  A shared folder's lock "dochnd.cfg" is one
// OpenInformation record naming the computer and user changing the folder;
// it is made exclusively, so two computers never both hold it.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>

#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QWidget;
namespace plat::process {
class Process;
}

namespace paperdesk {

class CFdrDocCtrl;

// The most documents a folder holds, the tile slots of the area, and the
// most viewers waited for at once.
inline constexpr uint32_t kMaxFolderDocuments = 100000;
inline constexpr uint32_t kViewerWaitSlots = 100000;
// A viewer wait thread to the document area: wParam the slot number.
inline constexpr uint32_t UM_VIEWER_END = plat::message::WM_USER + 308;

// One viewer waited for: its slot number (index + 1, 0 free), the
// document, and what the wait thread and the area share.
struct ViewerWaitSlot {
  uint32_t slot = 0;
  std::atomic<uint32_t> running{0}, stopRequest{0};
  FolderNo folder = 0;
  DocumentNo document = 0;
  plat::message::HWND target = 0;
  uint32_t message = UM_VIEWER_END;
  std::atomic<uint32_t> exitCode{0};
  std::unique_ptr<plat::process::Process> process;
  std::thread thread;
};

// What the store needs to know of a folder (the folder tree's answers).
struct FolderFacts {
  std::string path;  // its directory
  FolderKind kind = DesktopFolder;
  bool readOnly = false;
  bool usable = true;
};

// The smallest positive number that `numbers` lacks (linear time).
DocumentNo smallestUnused(const std::vector<DocumentNo>& numbers);

class CPaperdeskView {
 public:
  CPaperdeskView();
  virtual ~CPaperdeskView();
  CPaperdeskView(const CPaperdeskView&) = delete;
  CPaperdeskView& operator=(const CPaperdeskView&) = delete;

  // --- the folder document list ----------------------------------------------------
  // A new number, the smallest unused from 1, appended to the list; 0 on
  // failure, the list unchanged.  The caller holds the folder's lock.
  DocumentNo GetNewDocumentNo(FolderNo folder);
  int DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document);
  int GetFolderDocumentInformationFileName(FolderNo folder, std::string& out);
  // A new, empty working file "pdw<hex>.tmp" in the Temp Path.
  int GetTempFolderDocumentInformationFileName(std::string& out);
  // The numbers of the list; false when it cannot be read (a missing list
  // is empty and true).
  bool ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out);

  // --- the handling lock ---------------------------------------------------------------
  // True when the caller may change the folder; `createdByMe` gets 1 when
  // this call made the lock (nested calls share the outer one's).
  int SetDocumentHandlingInformation(FolderNo folder, int* createdByMe = nullptr);
  // Deletes the lock when `createdByMe` is absent or 1.
  int ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe = nullptr);
  int GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out);
  int CheckDocumentHandlingInformation(FolderNo folder, int otherOnly);
  // Waits while another holds the folder's lock (with `otherOnly`, this
  // user's own lock does not count); false when the wait was cancelled.
  int WaitForDocumentHandling(FolderNo folder, int otherOnly);
  int LogOtherUserHandling(FolderNo folder);

  // --- the area's texts, read from Paperdesk.cfg once, at the first use ---------------
  uint32_t GetDocumentThumbnailSize() const;
  // Each fills `out` with its texts in order; 1.
  int GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const;     // six
  int GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const;  // six
  int GetPageRearrangeDialogTexts(std::vector<std::string>& out) const;        // seven
  int GetPageSpecificationDialogTexts(std::vector<std::string>& out) const;    // five
  int GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const;  // two
  int GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const;     // three
  int GetOperationErrorMessageTexts(std::vector<std::string>& out) const;      // seven
  // 0 (and `out` left alone) when the text is empty.
  int GetErrorDocumentMessage(std::string& out) const;
  // The box that names a document an operation had to leave alone (none:
  // no tile), owned by `areaWindow`; 1.
  int ShowOperationErrorMessage(CFdrDocCtrl* tile);
  std::string GetOperationErrorMessage(CFdrDocCtrl* tile) const;
  QWidget* areaWindow = nullptr;

  // --- the open folder -----------------------------------------------------------------
  // The folder the area shows and its tiles, one slot each (none: a gap
  // that PackFolderDocumentControls closes), in the order of the area's
  // list; the area owns them.
  bool folderOpen = false;
  FolderNo openFolder = 0;
  std::vector<std::unique_ptr<CFdrDocCtrl>> tiles;
  // The slot of the document's tile, or -1.
  int FindListItemOfDocumentNo(DocumentNo document) const;
  CFdrDocCtrl* FindTile(DocumentNo document) const;
  bool isOpenFolder(FolderNo folder) const { return folderOpen && folder == openFolder; }
  // Keeps the tile and the area's list in step with the tile's selection.
  int NotifySelectedDocument(DocumentNo document);
  int NotifyUnselectedDocument(DocumentNo document);
  // Every tile but `except` unselected.
  int AllUnselectionOfFolderDocument(DocumentNo except);
  // The selection numbers closed up.
  int ReoderSelectNumberOfSelectedFolderDocument();
  // For each viewer still waited for in the open folder, its tile is marked
  // open again (after the folder was opened anew).
  int SetFolderDocumentOpenStatus(DocumentNo document);
  int MarkOpenViewerDocuments();

  // --- the pending document undo step (kind 1) ------------------------------------------
  // Replays the inverse of the recorded operation; 1 when a document step
  // was pending (it is consumed, whatever its steps achieved).
  int Undo();
  // Frees a pending document record with every block it holds; 1 when one was.
  int CancelUndo();

  // --- viewers waited for ------------------------------------------------------------
  // Takes over the viewer of a document and starts its wait thread; 0 when
  // every slot is taken or the thread cannot start (the slot is freed).
  int StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder, DocumentNo document);
  // The end of a document's viewer applied to its tile (a temporary one
  // for a folder that is not open); 0 without a tile.
  int CloseOfFolderDocumentViewer(FolderNo folder, DocumentNo document);
  // The viewers still waited for.
  int CloseOfFolderDocumentViewer() const { return int(viewerWaits_); }
  // UM_VIEWER_END: the slot's end applied and the slot freed.
  int OnViewerEnd(uint32_t slot);
  // Every wait asked to stop and waited for (the area's close); no end
  // message follows.
  void StopViewerWaits();
  // The window the wait threads post to: the area window's handle.
  plat::message::HWND windowHandle();
  // What a slot's wait thread does (public for the document area's threads).
  static void ViewerEndThreadProc(ViewerWaitSlot* slot);

  // The folder's facts; by default the folder tree's, through the
  // application object.  False for a folder the tree does not know.
  std::function<bool(FolderNo, FolderFacts&)> folderFacts;
  // Asked every 100 ms while WaitForDocumentHandling waits: true cancels.
  // By default a progress window with a Cancel button, shown from the
  // first wait on.
  std::function<bool(FolderNo)> waitCancelled;

 private:
  void trace(const char* method) const;
  void failure(const char* method, const char* what) const;
  bool sharedLockPath(FolderNo folder, std::string& lockPath, bool* shared);
  const std::vector<std::string>& texts(int group) const;
  CFdrDocCtrl* notifiedTile(DocumentNo document);

  std::deque<ViewerWaitSlot> slots_;
  uint32_t viewerWaits_ = 0;
  mutable uint32_t thumbnailSize_ = 120;
  mutable std::vector<std::vector<std::string>> texts_;
};

}  // namespace paperdesk
