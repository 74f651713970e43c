#pragma once
// The dialogs one document's tile opens, part of the tile (CFdrDocCtrl),
// each owned by the tile's window (made on demand and kept, hidden out of
// view, while the dialog needs it).  The dialogs themselves are the
// tile's slots (CFdrDocCtrl::pageSpecificationDialog and the others): none
// given, a dialog counts as cancelled.
namespace paperdesk {

class CFdrDocCtrl;

class TileDialogs {
 public:
  explicit TileDialogs(CFdrDocCtrl& tile) : tile_(tile) {}
  TileDialogs(const TileDialogs&) = delete;
  TileDialogs& operator=(const TileDialogs&) = delete;

  // The go-to-page and rearrange commands: the dialogs choose.
  int SpecificationCurrentPage();
  int PageRearrange();
  // The Attach File dialog of a document of attached files only.
  int OpenAttachFileDialog();
  // The modeless Document Properties dialog of the document, shown with the
  // tile's window as parent; 1 when shown.
  int PropetyOpen();
  // The message box of a document operation that failed.
  int ShowOperationErrorMessage();

 private:
  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
