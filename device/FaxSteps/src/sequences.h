#pragma once
// The sequences behind the sixteen entries, on one table.
#include "steps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace faxsteps {

int32_t SeqInit(Steps& s);
int32_t SeqEnq(Steps& s);
int32_t SeqCancel(Steps& s, uint16_t jobNumber);
int32_t SeqExit(Steps& s);
int32_t SeqSendProc(Steps& s);
int32_t SeqRecvProc(Steps& s);
int32_t SeqEraseReceived(Steps& s);
int32_t SeqListsJob(Steps& s, uint16_t jobNumber);
int32_t SeqDropJob(Steps& s, uint16_t jobNumber);
int32_t SeqMprntProc(Steps& s);
int32_t SeqDprntProc(Steps& s);
int32_t SeqDCOpen(Steps& s, uint16_t jobNumber, uint32_t format, uint16_t subCode);
int32_t SeqDCTransfer(Steps& s, uint16_t jobNumber);
int32_t SeqDCClose(Steps& s, uint16_t jobNumber);
int32_t SeqPortRead(Steps& s, uint8_t* buffer, uint32_t length, uint32_t* got);
int32_t SeqPortWrite(Steps& s, const uint8_t* data, uint32_t length, uint32_t* written);

// Shared steps.
int CancelJob(Steps& s, uint16_t jobNumber);
// MemoryDownload: a new document; Frn := its reference number.
int MemoryDownload(Steps& s);
// What a fax send's upload asks and learns: the job's page count, the
// blocks of page data the device accepted, and whether its page file (a
// device job file or a TIFF) was damaged (only its whole pages went).
struct UploadCheck {
  uint32_t expectedPages = 0;
  size_t blocksSent = 0;
  bool damaged = false;
};
// The page upload from `startPage` of the job's file (TIFF or device job
// file by its name), with `check` when given.
int UploadPages(Steps& s, uint16_t jobNumber, uint32_t& startPage, UploadCheck* check = nullptr);
// Whether the job's file (a device job file or a TIFF) was damaged, by the
// row's page count, with its whole pages in `wholePages` when given; false
// when it cannot be read.
bool JobFileDamaged(Steps& s, uint32_t* wholePages = nullptr);
// The start of a send or memory print: the first page not sent, the free
// memory (and the files) the device lists; the row's code on a refusal.
int BeginMemoryJob(Steps& s, uint32_t& start, std::vector<uint16_t>* files);
// A new document in device memory with the job's pages from `start`, and
// the JobStatus that closes the upload.  Every failure leaves its code in
// the row; after a failed upload, and with `eraseAfterStatusFailure` after a
// failed JobStatus, the document is erased unless the link failed.  With
// `needPages`, an upload that carried no page data fails too (the job's
// code and the result ledger::kErrNoPageToSend; also for a TIFF that is
// gone), its document erased; a damaged page file gives the job the code
// kErrJobFileDamaged, and the job goes on with the whole pages before the
// damage when there were any from `start` (else it fails as a malformed
// file, or -701 for a TIFF); a TIFF that cannot be read gives the code -701.
int DownloadDocument(Steps& s, uint32_t start, bool eraseAfterStatusFailure, bool needPages = false);
// The job file's path: OutDataPath and JobFile.
std::string OutputFilePath(Steps& s);

// The length pass over a received fax file.
int LengthPass(Steps& s, const std::string& path);

}  // namespace faxsteps
