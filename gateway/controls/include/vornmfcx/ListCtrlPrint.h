#pragma once
// Print jobs in the framework's shape, on the spooler's printer device
// context: OnFilePrint asks for the printer (OnPreparePrinting), then
// OnBeginPrinting, OnPrint for each page and OnEndPrinting.  CListCtrlPrint
// prints the columns and rows of a report list, with an optional page
// heading (tabs and line breaks allowed) and a footer such as
// "Page %d of %d" (page number, page count).
#include <plat/export.h>
#include <plat/gfx/types.h>
#include <plat/spool_dc.h>

#include <cstdint>
#include <memory>
#include <string>

class QTreeWidget;
class QWidget;

namespace plat::ui {
class ListPrinter;
}

// What a job knows while it prints.
struct PLAT_EXPORT CPrintInfo {
  std::string m_strPrinter;  // as chosen in the print dialog, with its settings
  plat::spool::DevSettings m_settings;
  int m_nCopies = 1;
  bool m_bCollate = false;
  int m_nCurPage = 1;
  bool m_bContinuePrinting = true;
  plat::gfx::Rect m_rectDraw;  // the printable area of the page, device pixels

  void SetMaxPage(int pages) { maxPage_ = pages; }
  int GetMaxPage() const { return maxPage_; }

 private:
  int maxPage_ = 1;
};

class PLAT_EXPORT CPrinterJob {
 public:
  CPrinterJob();
  virtual ~CPrinterJob();
  CPrinterJob(const CPrinterJob&) = delete;
  CPrinterJob& operator=(const CPrinterJob&) = delete;

  // Asks for the printer and prints the job; true when the document was
  // handed to the printer.  Failures are shown in a box.
  bool OnFilePrint();

  std::string m_strTitle = "Document";  // the document's name in the queue
  QWidget* m_pParent = nullptr;         // owner of the dialog and boxes
  std::string m_strPrinter;             // the printer the dialog offers first
  std::string m_strOutputFile;          // when set, the document is written there
  // The spooler's code of the last failure (0 none).
  uint32_t GetLastError() const { return lastError_; }

 protected:
  // Asks for the printer (DoPreparePrinting); false ends the job.
  virtual bool OnPreparePrinting(CPrintInfo& info);
  virtual void OnBeginPrinting(plat::spool::PrinterDC& dc, CPrintInfo& info);
  virtual void OnPrint(plat::spool::PrinterDC& dc, CPrintInfo& info) = 0;
  virtual void OnEndPrinting(plat::spool::PrinterDC& dc, CPrintInfo& info);
  // The print dialog over the spooler's printers.
  bool DoPreparePrinting(CPrintInfo& info);

 private:
  bool fail(uint32_t code, const std::string& what);
  uint32_t lastError_ = 0;
};

class PLAT_EXPORT CListCtrlPrint : public CPrinterJob {
 public:
  CListCtrlPrint();
  ~CListCtrlPrint() override;

  // The list to print (not owned), its heading and its footer format.
  QTreeWidget* pList = nullptr;
  std::string csPageHead;
  std::string csPage = "Page %d of %d";
  std::string m_strFace = "Arial";
  int m_nPointTenths = 100;

 protected:
  bool OnPreparePrinting(CPrintInfo& info) override;
  void OnBeginPrinting(plat::spool::PrinterDC& dc, CPrintInfo& info) override;
  void OnPrint(plat::spool::PrinterDC& dc, CPrintInfo& info) override;
  void OnEndPrinting(plat::spool::PrinterDC& dc, CPrintInfo& info) override;

 private:
  std::unique_ptr<plat::ui::ListPrinter> printer_;
};
