#pragma once
// The document the send panel holds: its pages in the document TIFF, the
// choice that prints a file into it, the preview window that shows it and
// takes the printed pages, the printing notice, and the document dropped
// once every recipient has it.
#include <dispatcher/tiff_lock.h>

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace dispatcher {

class DocumentPrinter;
class PreviewWindow;
class PrintNotice;
class SendPanel;
struct SendPanelControls;
class Startup;

class HeldDocument {
 public:
  HeldDocument(Startup& startup, SendPanel& panel);
  ~HeldDocument();

  bool ready = false;       // the preview has taken the printed pages
  bool present = false;     // a document is to be sent
  int32_t pageCount = 0;
  int32_t currentPage = 0;  // the preview's page, from 1; 0 none
  std::string title;        // the document's file title, for the job rows
  std::string folder;       // where the next choice starts

  // frmPreview, loaded (not shown) on first use; gone once it closes.
  PreviewWindow& previewWindow();
  bool previewLoaded() const;
  // Closes the preview before the panel goes (it calls back into it).
  void closePreview();
  void showPreview();
  void enablePreviewTimer(int value);
  TiffLock tiffLock() const;
  void countDocumentPages();
  void forgetSentDocument();
  // The document's name for the job rows: the chosen file's title, else
  // the title of the print job that began the pages (an application
  // printed to the fax printer), cut at 32 characters.
  std::string jobTitle() const;
  // The document file has gone: so have both its names.
  void forgetTitle();
  PrintNotice& printNotice();
  void hidePrintNotice();
  void chooseDocument();
  void setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer);
  // Timer2: the panel waits, disabled, until the preview has the pages.
  void waitForDocument();
  // Tells of the documents printed to the fax printer whose printing ended
  // before their pages were added (once each).
  void tellEndedPrints();

 private:
  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
  QPointer<PreviewWindow> preview_;
  std::unique_ptr<PrintNotice> printNotice_;
  std::unique_ptr<DocumentPrinter> printer_;
};

}  // namespace dispatcher
