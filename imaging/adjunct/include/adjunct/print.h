#pragma once
// The print routine of Adjunct: pages of a job handed over one call each,
// printed by a worker thread of the library on the chosen printer with one,
// two or four pages a sheet; the print and print setup dialogs.
#include <plat/export.h>
#include <plat/spool_dc.h>
#include <scribe/records.h>

#include <cstdint>

// The eight print settings, in their stored order.
#pragma pack(push, 1)
struct PrnSetInfo {
  uint8_t bPosition;         // horizontal (0 left, 1 centre, 2 right) x 3 + vertical (0 top, 1 centre, 2 bottom)
  uint8_t bSize;             // 0 fit to paper, 1 full scale
  uint8_t bNUp;              // 0 one page a sheet, 1 two, 2 four
  uint8_t bAnnotation;       // 1 print annotations
  uint8_t bTagAnnotation;    // 1 print tag annotations too
  uint8_t bPageFrame;        // 1 frame each page
  uint8_t bAutoRotate;       // 1 turn pages to suit the paper
  uint8_t bAutoPaperChange;  // 0 off, 1 the page's paper or the next larger, 2 the page's paper only
};
#pragma pack(pop)
static_assert(sizeof(PrnSetInfo) == 8);

// One page of a job: the job's place flags (1 first, 2 middle, 4 last) and
// the page's place in its document; the page record becomes the library's
// (the caller's pointer is cleared) when it joins the job.  1 queued.
NV_ENTRY int32_t PrintRtnPageImagePrint(uint8_t bJobPgFlag, uint8_t bDocPgFlag, const char* lpszPrefix,
                                        const char* lpszTitle, uint32_t dwNumPgs, II_PGINFO** ppPgInfo);
// The same on a printer given by name, with the caller's settings (the
// stored ones when null), device settings (the printer's when null),
// copies and collation.
NV_ENTRY int32_t PrintRtnPageImagePrintDesignatedPrinter(const char* printer, const char* driver,
                                                         const plat::spool::DevSettings* devMode,
                                                         const PrnSetInfo* settings, const char* lpszPrefix,
                                                         const char* lpszTitle, uint16_t copies, uint8_t collate,
                                                         uint32_t dwNumPgs, uint8_t bJobPgFlag, uint8_t bDocPgFlag,
                                                         II_PGINFO** ppPgInfo);
// 1 while a job is in progress.
NV_ENTRY int32_t PrintRtnGetStatusOfPageImagePrint();
// Aborts the running job and waits for its end; 0 when none runs.
NV_ENTRY int32_t PrintRtnAbortOfPageImagePrint();

// The system print dialog before a job: printer, copies, collation and, by
// `kind`, a page range (1) or the selection (3 with the library's label, 4
// with the system's); 1 when confirmed.
NV_ENTRY int32_t PrintRtnOpenPrintDialog(uint32_t owner, uint8_t kind, uint32_t maxPage, uint32_t* from,
                                         uint32_t* to);
// The print setup dialog (one at a time across processes); 1 when it was
// shown and closed, 0 while printing or when another one is open.
NV_ENTRY int32_t PrintRtnOpenPrintSetupDialog(uint32_t owner);
