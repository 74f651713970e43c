// Print jobs on the printer device context, and the list job.
#include <errno.h>
#include <plat/spool_dc.h>
#include <plat/ui/list_print.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <vornmfcx/ListCtrlPrint.h>

#include <QTreeWidget>

CPrinterJob::CPrinterJob() = default;
CPrinterJob::~CPrinterJob() = default;

// Keeps the code in lastError_, tells the user and returns false, so that a failing step of
// OnFilePrint() can end the job in one statement.
bool CPrinterJob::fail(uint32_t code, const std::string& what) {
  lastError_ = code;
  plat::ui::messageBox(m_pParent, what, program_invocation_short_name, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  return false;
}

bool CPrinterJob::DoPreparePrinting(CPrintInfo& info) {
  plat::ui::PrintDialogRequest request;
  request.printer = m_strPrinter;
  request.copies = info.m_nCopies;
  request.collate = info.m_bCollate;
  std::optional<plat::ui::PrintChoice> chosen = plat::ui::printDialog(m_pParent, request);
  // A cancelled dialog leaves info and m_strPrinter as they were and shows no message.
  if (!chosen) return false;
  info.m_strPrinter = chosen->printer;
  info.m_settings = chosen->settings;
  info.m_nCopies = chosen->copies;
  info.m_bCollate = chosen->collate;
  // The choice is kept, so the dialog of the next job opens with this printer.
  m_strPrinter = chosen->printer;
  return true;
}

bool CPrinterJob::OnPreparePrinting(CPrintInfo& info) { return DoPreparePrinting(info); }
void CPrinterJob::OnBeginPrinting(plat::spool::PrinterDC&, CPrintInfo&) {}
void CPrinterJob::OnEndPrinting(plat::spool::PrinterDC&, CPrintInfo&) {}

// Runs the whole job: dialog, device context, document, pages. A false from OnPreparePrinting()
// ends it with lastError_ still 0, while every later failure goes through fail().
bool CPrinterJob::OnFilePrint() {
  namespace spool = plat::spool;
  lastError_ = 0;
  CPrintInfo info;
  if (!OnPreparePrinting(info)) return false;
  // The copies and collation in info overwrite those in the settings, so the device gets one
  // consistent answer.
  spool::DevSettings settings = info.m_settings;
  settings.copies = int16_t(info.m_nCopies);
  settings.collate = info.m_bCollate ? 1 : 0;
  std::unique_ptr<spool::PrinterDC> dc;
  if (uint32_t e = spool::PrinterDC::create(info.m_strPrinter, &settings, dc); e != spool::error::Ok) {
    return fail(e, "The printer \"" + info.m_strPrinter + "\" cannot be used.");
  }
  spool::DocInfo doc;
  doc.docName = m_strTitle;
  doc.outputFile = m_strOutputFile;
  if (uint32_t e = dc->startDoc(doc); e != spool::error::Ok) return fail(e, "Printing could not start.");
  info.m_rectDraw = {0, 0, dc->deviceCaps(spool::caps::HorzRes), dc->deviceCaps(spool::caps::VertRes)};
  // From here on OnEndPrinting() follows even when a page fails, so whatever is set up here can be
  // released there.
  OnBeginPrinting(*dc, info);
  uint32_t e = spool::error::Ok;
  // Pages count from 1, and the limit is read before each page, so OnBeginPrinting() can still set
  // it. Clearing m_bContinuePrinting ends the loop without an error, and the document is then
  // closed normally.
  for (info.m_nCurPage = 1; info.m_nCurPage <= info.GetMaxPage() && info.m_bContinuePrinting; ++info.m_nCurPage) {
    if ((e = dc->startPage()) != spool::error::Ok) break;
    OnPrint(*dc, info);
    if ((e = dc->endPage()) != spool::error::Ok) break;
  }
  OnEndPrinting(*dc, info);
  if (e != spool::error::Ok) {
    dc->abortDoc();
    return fail(e, "The document could not be printed.");
  }
  if ((e = dc->endDoc()) != spool::error::Ok) return fail(e, "The document could not be printed.");
  return true;
}

CListCtrlPrint::CListCtrlPrint() = default;
CListCtrlPrint::~CListCtrlPrint() = default;

// Without a list the job ends before the dialog opens; OnBeginPrinting() relies on this when it
// dereferences pList.
bool CListCtrlPrint::OnPreparePrinting(CPrintInfo& info) { return pList && DoPreparePrinting(info); }

void CListCtrlPrint::OnBeginPrinting(plat::spool::PrinterDC& dc, CPrintInfo& info) {
  plat::ui::ListPageSetup setup;
  setup.width = info.m_rectDraw.width();
  setup.height = info.m_rectDraw.height();
  setup.dpi = dc.deviceCaps(plat::spool::caps::LogPixelsY);
  setup.heading = csPageHead;
  setup.footer = csPage;
  setup.face = m_strFace;
  setup.pointTenths = m_nPointTenths;
  printer_ = std::make_unique<plat::ui::ListPrinter>(plat::ui::printedListOf(*pList), setup);
  // Lines are measured on a page of the printer: the first page opens for it.
  plat::gfx::Surface probe = plat::gfx::Surface::create(8, 8, plat::gfx::PixelFormat::Grey8);
  plat::gfx::DeviceContext measure(probe);
  // The small surface only serves to measure text, as the page size comes from setup. The page
  // count is read after this step because the layout produces it.
  printer_->paginate(measure);
  info.SetMaxPage(printer_->pageCount());
}

void CListCtrlPrint::OnPrint(plat::spool::PrinterDC& dc, CPrintInfo& info) {
  if (printer_ && dc.gfx()) printer_->drawPage(*dc.gfx(), info.m_nCurPage);
}

void CListCtrlPrint::OnEndPrinting(plat::spool::PrinterDC&, CPrintInfo&) { printer_.reset(); }
