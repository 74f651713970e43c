#pragma once
// The main frame's clipboard: Cut and Copy put the selected documents on
// it; Paste takes them back (this program's own, still on the clipboard)
// or imports the files another program offers.
#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <optional>

namespace paperdesk {

class CMainFrame;

class FrameClipboard {
 public:
  explicit FrameClipboard(CMainFrame& frame);

  // Whether the clipboard offers a file list the document area takes.
  // Known until the clipboard changes: the command states ask at every
  // idle pass, and each asking is two round trips to the display.
  bool ClipboardOffersFiles();
  // Whether the clipboard still holds the data object Cut or Copy put there.
  bool ClipboardHoldsOwnData() const;
  void PutSelectionOnClipboard(bool cut);
  void PasteFromClipboard();
  // At close: the data object is no longer this program's to know.
  void Forget() {
    ownClipboardData_.clear();
    offersFiles_.reset();
  }

 private:
  CMainFrame& frame_;
  // The data object this program last put on the clipboard.
  QPointer<QMimeData> ownClipboardData_;
  // ClipboardOffersFiles' answer, forgotten at every change of the
  // clipboard (the watcher's connection ends with this object).
  std::optional<bool> offersFiles_;
  QObject changeWatcher_;
};

}  // namespace paperdesk
