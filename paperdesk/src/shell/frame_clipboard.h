#pragma once
// The main frame's clipboard: Cut and Copy put the selected documents on
// it; Paste takes them back (this program's own, still on the clipboard)
// or imports the files another program offers.
#include <QMimeData>
#include <QPointer>

namespace paperdesk {

class CMainFrame;

class FrameClipboard {
 public:
  explicit FrameClipboard(CMainFrame& frame) : frame_(frame) {}

  // Whether the clipboard offers a file list the document area takes.
  bool ClipboardOffersFiles();
  // Whether the clipboard still holds the data object Cut or Copy put there.
  bool ClipboardHoldsOwnData() const;
  void PutSelectionOnClipboard(bool cut);
  void PasteFromClipboard();
  // At close: the data object is no longer this program's to know.
  void Forget() { ownClipboardData_.clear(); }

 private:
  CMainFrame& frame_;
  // The data object this program last put on the clipboard.
  QPointer<QMimeData> ownClipboardData_;
};

}  // namespace paperdesk
