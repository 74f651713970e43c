// Printing documents on a printer-type sending place: each page copied
// with its document's page-0 annotations merged in and handed to the print
// routine as one job on the place's printer.
#include <adjunct/print.h>
#include <plat/spool.h>

#include <cstring>

#include "../print/print_state.h"
#include "memblk_ops.h"
#include "page_operations.h"
#include <adjunct/pluginbar/bar_state.h>
#include "send_internal.h"

namespace adjunct::plugin {

namespace pb = adjunct::pluginbar;

namespace {

// A copy of a page for the print routine: its image and its annotations
// with the document-level ones merged in; null when a copy fails.
II_PGINFO* printCopyOf(II_PGINFO* page, II_ANNOINFO* docAnno) {
  auto* copy = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  if (!copy) return nullptr;
  copy->dwSize = II_PGINFO_SIZE;
  copy->dwPgNo = page->dwPgNo;
  for (II_MEMBLK* b : {&copy->PgImg, &copy->Anno, &copy->Tmb}) b->dwSize = II_MEMBLK_SIZE;
  bool ok = true;
  II_ANNOINFO* own = annoInfoOf(&page->Anno);
  if (own || docAnno) {
    copy->Anno.dwKind = II_MEMBLK_GLOBAL;
    ok = AnnoInfoCopy(&copy->Anno, own ? own : docAnno) != 0;
    if (ok && own && docAnno) {
      II_MEMBLK temp{};
      temp.dwSize = II_MEMBLK_SIZE;
      temp.dwKind = II_MEMBLK_GLOBAL;
      ok = AnnoInfoCopy(&temp, docAnno) && AnnotationMergeAreas(&copy->Anno, annoInfoOf(&temp));
      fioFreeAnnoInfo(&temp, 0);
    }
  }
  const II_PGIMGINFO* image = pageImageOf(page);
  if (ok && image) {
    copy->PgImg.dwKind = II_MEMBLK_GLOBAL;
    void* bits = MemBlkAlloc(&copy->PgImg, image->dwSize);
    if (bits) std::memcpy(bits, image, image->dwSize);
    ok = bits != nullptr;
  } else {
    ok = false;
  }
  if (!ok) {
    print::releasePage(copy);
    return nullptr;
  }
  return copy;
}

uint8_t placeFlag(bool first, bool last) { return first && last ? 5 : first ? 1 : last ? 4 : 2; }

}  // namespace

uint32_t PrintOnPluginPrinter(uint32_t index, uint32_t numDocs, ImageInformation** docs) {
  const pb::PluginApplication* app = applicationAt(index);
  if (!app || !pb::isPrinterType(app->applicationType) || app->programFile.empty()) return 0;
  if (numDocs == 0) return 1;
  std::string driver;
  if (!print::PrintRtnGetPrinterDriverName(app->programFile, driver)) return 0;
  print::PrnJobInfo& job = print::prPgPrnInfo();
  // Another job of this process still running would take no first page.
  if (PrintRtnGetStatusOfPageImagePrint() == 1) return 0;
  if (app->printSetting == 1) {
    if (!print::PrintRtnReadPrintSetup()) return 0;
    const PrnSetInfo& saved = job.SavedSet;
    job.JobSet.bPosition = saved.bPosition;
    job.JobSet.bSize = saved.bSize;
    job.JobSet.bNUp = saved.bNUp;
    job.JobSet.bPageFrame = saved.bPageFrame;
    job.JobSet.bAutoRotate = saved.bAutoRotate;
    job.JobSet.bAutoPaperChange = saved.bAutoPaperChange;
  } else {
    job.JobSet.bPosition = 0;
    job.JobSet.bSize = 0;
    job.JobSet.bNUp = 0;
    job.JobSet.bPageFrame = 0;
    job.JobSet.bAutoRotate = 1;
    job.JobSet.bAutoPaperChange = 1;
  }
  job.JobSet.bAnnotation = app->annotationStick == 1 ? 1 : 0;
  job.JobSet.bTagAnnotation = job.JobSet.bAnnotation == 1 && app->annotationTag == 1 ? 1 : 0;
  job.wCopies = 1;
  job.bCollate = 0;
  job.bDesignated = 1;
  job.dwPluginIndex = index;
  job.strPrnName = app->programFile;
  job.strDrvName = driver;

  // The print routine sizes the job on its first page: it is given the
  // pages of every document, not those of the first one only.
  uint64_t jobPages = 0;
  for (uint32_t j = 0; j < numDocs; ++j) jobPages += pageCountOf(docs[j]);
  if (jobPages == 0 || jobPages > UINT32_MAX) return 0;
  bool handedAny = false;
  bool ok = true;
  for (uint32_t j = 0; j < numDocs && ok; ++j) {
    ImageInformation* doc = docs[j];
    const uint32_t pages = pageCountOf(doc);
    if (pages == 0) {
      ok = false;
      break;
    }
    II_PGINFO* page0 = pageInfoOf(doc, 0);
    II_ANNOINFO* docAnno = page0 ? annoInfoOf(&page0->Anno) : nullptr;
    std::string title(doc->FileInfo.szTitle, strnlen(doc->FileInfo.szTitle, sizeof doc->FileInfo.szTitle));
    for (uint32_t k = 1; k <= pages && ok; ++k) {
      II_PGINFO* page = pageInfoOf(doc, k);
      II_PGINFO* copy = page ? printCopyOf(page, docAnno) : nullptr;
      if (!copy) {
        ok = false;
        break;
      }
      uint8_t jobFlag = placeFlag(j == 0 && k == 1, j + 1 == numDocs && k == pages);
      uint8_t docFlag = placeFlag(k == 1, k == pages);
      int32_t queued = PrintRtnPageImagePrint(jobFlag, docFlag, nullptr, title.c_str(), uint32_t(jobPages), &copy);
      if (copy) print::releasePage(copy);
      if (!queued) ok = false;
      else handedAny = true;
    }
  }
  // A job left without its last page would refuse every later print of
  // the process: it is aborted.
  if (!ok && handedAny) PrintRtnAbortOfPageImagePrint();
  return ok ? 1 : 0;
}

}  // namespace adjunct::plugin
