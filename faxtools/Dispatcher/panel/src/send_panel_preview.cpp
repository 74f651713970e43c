// The send panel's side of the preview window and the document TIFF: the
// window loaded on first use, its timer stopped and started, the lock and
// the page count, the printing notice.
#include <faxtools/form_helpers.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <QComboBox>

namespace dispatcher {

PreviewWindow& SendPanel::previewWindow() {
  if (!preview_) {
    preview_ = new PreviewWindow(startup_, *this);
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    selectInPreview = [this] { preview_->selectChosenCoverSheet(); };
    QObject::connect(preview_, &QObject::destroyed, this, [this] { selectInPreview = nullptr; });
  }
  return *preview_;
}

bool SendPanel::previewLoaded() const { return !preview_.isNull(); }

void SendPanel::showPreview() {
  if (!startup_.checkFreeSpace(startup_.settings.programFolder, 2)) return;
  startup_.settings.coverSheetName = combo1_->currentIndex() > 0 ? combo1_->currentText().toStdString() : "";
  coverSyncBusy_ = false;
  PreviewWindow& preview = previewWindow();
  preview.Create();
  preview.raise();
  preview.activateWindow();
}

void SendPanel::enablePreviewTimer(int value) {
  if (!preview_) return;
  if (value == 0) preview_->enableTimer(true);
  if (value == 1) preview_->enableTimer(false);
}

TiffLock SendPanel::tiffLock() const {
  const DispatcherSettings& s = startup_.settings;
  return {startup_.sheetKit, startup_.network, startup_.messages, s.objectName, s.tiffTimeout};
}

void SendPanel::countDocumentPages() {
  const std::string document = startup_.settings.documentTiff();
  if (!fileExists(document)) {
    documentPageCount = 0;
    return;
  }
  // The count stays when SheetKit cannot read it, as its result is not looked at.
  startup_.sheetKit.tiffPageGet(document.c_str(), &documentPageCount);
}

void SendPanel::forgetSentDocument() {
  DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.documentTiff());
  documentTitle.clear();
  documentPresent = false;
  documentPageCount = 0;
  currentPage = 0;
  s.tiffFileLength = 0;
  s.tiffFileTime = 0;
  if (!preview_) return;
  preview_->setThumbnailView(1);
  preview_->setPreviewFile();
  preview_->pageSendCommand();
}

PrintNotice& SendPanel::printNotice() {
  if (!printNotice_) printNotice_ = std::make_unique<PrintNotice>(startup_.labels, this);
  return *printNotice_;
}

void SendPanel::hidePrintNotice() {
  if (printNotice_) printNotice_->hide();
}

}  // namespace dispatcher
