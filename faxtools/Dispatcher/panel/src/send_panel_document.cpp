// The document choice: the open dialog, the refused kinds, and the chosen
// file printed to the fax printer (or opened in its own program for the
// user to print it there); the preview's timer then takes the pages.
#include <dispatcher/document_printing.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <plat/shell.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QTimer>


namespace dispatcher {

namespace mb = plat::ui::mb;

void SendPanel::setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer) { printer_ = std::move(printer); }

void SendPanel::chooseDocument() {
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
    setEnabled(true);
  };
  plat::ui::FileDialog dialog;
  dialog.caption = l.get("DialogTitle0");
  dialog.folder = choiceStartFolder(documentFolder, s.programFolder);
  dialog.filter = l.get("Filter00") + "|*.*|" + l.get("Filter01") + "|*.doc|" + l.get("Filter02") + "|*.xls|" +
                  l.get("Filter03") + "|*.ppt";
  const std::optional<std::string> chosen = plat::ui::openFileName(this, dialog);
  if (!chosen) {
    startup_.network.release();
    return enablePreviewTimer(0);
  }
  const std::string& path = *chosen;
  documentFolder = folderOfChoice(path);
  setEnabled(false);
  // A program is never printed or opened, whatever its name.
  if (refusedKind(fileTitle(path), l.get("InvalidExtension")) || plat::shell::runsAsProgram(path)) {
    messages.show({"Message43"}, "MessageCaption5", mb::IconError);
    return quietEnd();
  }
  printNotice().showNow();
  documentReady = false;
  timer2_->start();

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
      setEnabled(true);
      return;
    }
    if (!fileExists(s.documentTiff())) s.tiffFileLength = 0, s.tiffFileTime = 0;
    setEnabled(true);
  }
  documentTitle = jobDocumentTitle(path);
  documentPresent = true;
  startup_.network.release();
  previewWindow().enableTimer(true);
}

}  // namespace dispatcher
