// The document the send panel holds: the preview window loaded on first
// use, its timer stopped and started, the lock and the page count, the
// printing notice, and the document choice: the open dialog, the refused
// kinds, and the chosen file printed to the fax printer (or opened in its
// own program for the user to print it there); the preview's timer then
// takes the pages.
#include <dispatcher/document_printing.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/held_document.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <plat/shell.h>
#include <plat/spool_fax.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QComboBox>
#include <QTimer>

#include <filesystem>

namespace dispatcher {

namespace mb = plat::ui::mb;

HeldDocument::HeldDocument(Startup& startup, SendPanel& panel)
    : startup_(startup), panel_(panel), c_(panel.controls()), printer_(makeDesktopPrinter(startup.messages)) {}

HeldDocument::~HeldDocument() = default;

void HeldDocument::closePreview() { delete preview_.data(); }

PreviewWindow& HeldDocument::previewWindow() {
  if (!preview_) {
    preview_ = new PreviewWindow(startup_, panel_);
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    panel_.cover().selectInPreview = [this] { preview_->selectChosenCoverSheet(); };
    QObject::connect(preview_, &QObject::destroyed, &panel_, [this] { panel_.cover().selectInPreview = nullptr; });
  }
  return *preview_;
}

bool HeldDocument::previewLoaded() const { return !preview_.isNull(); }

void HeldDocument::showPreview() {
  if (!startup_.checkFreeSpace(startup_.settings.programFolder, 2)) return;
  panel_.cover().takeListChoice();
  PreviewWindow& preview = previewWindow();
  preview.Create();
  preview.raise();
  preview.activateWindow();
}

void HeldDocument::enablePreviewTimer(int value) {
  if (!preview_) return;
  if (value == 0) preview_->enableTimer(true);
  if (value == 1) preview_->enableTimer(false);
}

TiffLock HeldDocument::tiffLock() const {
  const DispatcherSettings& s = startup_.settings;
  return {startup_.sheetKit, startup_.network, startup_.messages, s.objectName, s.tiffTimeout};
}

void HeldDocument::countDocumentPages() {
  const std::string document = startup_.settings.documentTiff();
  if (!fileExists(document)) {
    pageCount = 0;
    return;
  }
  // The count stays when SheetKit cannot read it, as its result is not looked at.
  startup_.sheetKit.tiffPageGet(document.c_str(), &pageCount);
}

void HeldDocument::forgetSentDocument() {
  DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.documentTiff());
  forgetTitle();
  present = false;
  pageCount = 0;
  currentPage = 0;
  s.tiffFileLength = 0;
  s.tiffFileTime = 0;
  if (!preview_) return;
  preview_->setThumbnailView(1);
  preview_->setPreviewFile();
  preview_->pageSendCommand();
}

std::string HeldDocument::jobTitle() const {
  if (!title.empty()) return title;
  const std::string printed = plat::spool::printedFaxTitle(startup_.settings.documentTiff());
  return std::string(plat::text::cutToCharacters(plat::text::trim(printed), 32));
}

void HeldDocument::forgetTitle() {
  title.clear();
  plat::spool::forgetPrintedFaxTitle(startup_.settings.documentTiff());
}

PrintNotice& HeldDocument::printNotice() {
  if (!printNotice_) printNotice_ = std::make_unique<PrintNotice>(startup_.labels, &panel_);
  return *printNotice_;
}

void HeldDocument::hidePrintNotice() {
  if (printNotice_) printNotice_->hide();
}

void HeldDocument::waitForDocument() {
  c_.timer2->stop();
  if (ready) panel_.setEnabled(true);
  else c_.timer2->start();
}

void HeldDocument::tellEndedPrints() {
  const std::vector<std::string> ended = plat::spool::takeEndedFaxJobs(startup_.settings.documentTiff());
  if (ended.empty()) return;
  const Labels& l = startup_.labels;
  std::string text = l.get("Message76");
  for (const std::string& title : ended) text += "\n\"" + title + "\"";
  plat::ui::messageBox(&panel_, text, l.get("MessageCaption14"), mb::IconWarning);
}

void HeldDocument::setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer) { printer_ = std::move(printer); }

void HeldDocument::chooseDocument() {
  DispatcherSettings& s = startup_.settings;
  const Messages& messages = startup_.messages;
  const Labels& l = startup_.labels;
  enablePreviewTimer(1);
  if (!startup_.checkFreeSpace(s.programFolder, 2)) return enablePreviewTimer(0);
  if (startup_.network.set() == 0) return enablePreviewTimer(0);
  // The quiet end of the choice.
  auto quietEnd = [&] {
    startup_.network.release();
    enablePreviewTimer(0);
    hidePrintNotice();
    panel_.setEnabled(true);
  };
  plat::ui::FileDialog dialog;
  dialog.caption = l.get("DialogTitle0");
  dialog.folder = choiceStartFolder(folder, s.programFolder);
  dialog.filter = l.get("Filter00") + "|*.*|" + l.get("Filter01") + "|*.doc|" + l.get("Filter02") + "|*.xls|" +
                  l.get("Filter03") + "|*.ppt";
  const std::optional<std::string> chosen = plat::ui::openFileName(&panel_, dialog);
  if (!chosen) {
    startup_.network.release();
    return enablePreviewTimer(0);
  }
  const std::string& path = *chosen;
  folder = folderOfChoice(path);
  panel_.setEnabled(false);
  // A program is never printed or opened, whatever its name.
  if (refusedKind(fileTitle(path), l.get("InvalidExtension")) || plat::shell::runsAsProgram(path)) {
    messages.show({"Message43"}, "MessageCaption5", mb::IconError);
    return quietEnd();
  }
  // An empty file has no page to print and would open as nothing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec) {
    messages.show({"Message41"}, "MessageCaption14", mb::IconInformation);
    return quietEnd();
  }
  // The wait begins before the notice shows: showing it runs the pending
  // events, and a Timer2 due then must find the panel waiting, not the
  // previous document's pages, or it enables the panel mid-print.
  ready = false;
  c_.timer2->start();
  printNotice().showNow();

  const DocumentKind kind = documentKind(fileTitle(path));
  if (kind != DocumentKind::Other) {
    const int32_t r = printer_->printOffice(kind, path, s.printerDriverName);
    if (r == -1) return quietEnd();
    if (r != 1) {
      messages.show({"Message43"}, "MessageCaption5", mb::IconError);
      return quietEnd();
    }
  } else if (printer_->printTo(path, s.printerDriverName)) {
    if (!fileExists(s.documentTiff())) s.tiffFileLength = 0, s.tiffFileTime = 0;
  } else {
    hidePrintNotice();
    messages.show({"Message42"}, "MessageCaption14", mb::IconInformation);
    if (!printer_->open(path)) {
      messages.show({"Message43"}, "MessageCaption5", mb::IconError);
      startup_.network.release();
      enablePreviewTimer(0);
      panel_.setEnabled(true);
      return;
    }
    if (!fileExists(s.documentTiff())) s.tiffFileLength = 0, s.tiffFileTime = 0;
    panel_.setEnabled(true);
  }
  title = jobDocumentTitle(path);
  present = true;
  startup_.network.release();
  previewWindow().enableTimer(true);
}

}  // namespace dispatcher
