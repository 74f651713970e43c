// Fax send and receive jobs run for callers of their own, their end wait
// and their cancel.
#include "proto.h"

#include <faxsteps/job_rows.h>

#include <plat/file.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace faxproto {

namespace {

namespace out_row = faxsteps::out_row;
namespace in_row = faxsteps::in_row;

void putField(uint8_t* row, faxsteps::RowField f, const char* text, size_t most) {
  std::memset(row + f.offset, 0, f.width);
  if (text != nullptr) std::memcpy(row + f.offset, text, strnlen(text, std::min(most, f.width)));
}

int32_t threeDigits(const uint8_t* row, faxsteps::RowField f) {
  char t[8] = {};
  std::memcpy(t, row + f.offset, std::min<size_t>(f.width, 3));
  return std::atoi(t);
}

// The file's pages, read in pieces of at most 32767 bytes; -1 when it
// cannot be read.
int32_t pagesOfFile(const char* path) {
  plat::file::File f;
  if (path == nullptr || f.openRead(path) != plat::file::Status::Ok) return -1;
  std::vector<uint8_t> bytes;
  uint8_t piece[32767];
  for (;;) {
    size_t got = 0;
    if (f.readSome(piece, sizeof piece, got) != plat::file::Status::Ok) return -1;
    if (got == 0) break;
    bytes.insert(bytes.end(), piece, piece + got);
  }
  return CountTiffPages(bytes);
}

}  // namespace

int32_t CtlRecvProc(Proto& p, uint32_t job, const char* folder, char* buffer, int32_t value, int32_t* out) {
  mfp::MfpSystemTable& t = p.table;
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  SetJobFlag(t.port.JobActive, true);
  t.port.InputJobActive = 1;
  auto clearReceive = [&] {
    jb.InJobNumber = 0;
    jb.InFrn = 0;
    jb.InJobKind = 0;
    jb.InRecId = 0;
    std::memset(jb.InRow, 0, sizeof jb.InRow);
  };
  clearReceive();
  int32_t enq = p.seq.enq(nullptr, &t);
  if (enq > 0 && !ReceptionIsNew(p)) enq = 0;  // stored already
  if (enq <= 0) {
    t.port.InputJobActive = 0;
    SetJobFlag(t.port.JobActive, false);
    clearReceive();
    return enq == 0 ? -2 : enq;
  }
  jb.InJobKind = 6;
  jb.InJobNumber = static_cast<uint16_t>(job);
  putField(jb.InRow, in_row::JobId, "1", 1);
  putField(jb.InRow, in_row::DRVType, "0", 1);
  putField(jb.InRow, in_row::PortId, "4", 1);
  char saved[sizeof t.InDataPath];
  std::memcpy(saved, t.InDataPath, sizeof saved);
  plat::text::copyToBuffer(t.InDataPath, sizeof t.InDataPath, folder != nullptr ? folder : "");
  if (out != nullptr) *out = value;
  if (buffer != nullptr && folder != nullptr) std::strcpy(buffer, folder);
  const int32_t r = p.seq.recv(nullptr, &t);
  if (r != 0) {
    p.receiving.clear();
    t.port.InputJobActive = 0;
    SetJobFlag(t.port.JobActive, false);
  }
  std::memcpy(t.InDataPath, saved, sizeof saved);
  return r;
}

int32_t CtlSendProc(Proto& p, uint32_t job, const char* tiffPath, const char* faxNumber, const char* subAddress,
                    const char* password) {
  mfp::MfpSystemTable& t = p.table;
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  SetJobFlag(t.port.JobActive, true);
  t.port.OutputJobActive = 1;
  t.port.JobNumber = static_cast<uint16_t>(job);
  jb.OutJobNumber = static_cast<uint16_t>(job);
  jb.Frn = 0;
  uint8_t* row = jb.OutRow;
  putField(row, out_row::CSPages, "000", 3);
  const int32_t pages = pagesOfFile(tiffPath);
  if (pages >= 0) {
    char t3[8];
    std::snprintf(t3, sizeof t3, "%3d", std::min(pages, 999));
    putField(row, out_row::Pages, t3, 3);
  }
  faxsteps::setRowInt(row, out_row::BcId, 0);
  char saved[sizeof t.OutDataPath];
  std::memcpy(saved, t.OutDataPath, sizeof saved);
  plat::text::copyToBuffer(t.OutDataPath, sizeof t.OutDataPath, tiffPath != nullptr ? tiffPath : "");
  putField(row, out_row::JobFile, nullptr, 0);
  putField(row, out_row::CSNumber, faxNumber, 79);
  putField(row, out_row::CSSubAdr, subAddress, 19);
  putField(row, out_row::CSPass, password, 19);
  const int32_t r = p.seq.send(nullptr, &t);
  if (r != 0) {
    t.port.OutputJobActive = 0;
    SetJobFlag(t.port.JobActive, false);
  }
  std::memcpy(t.OutDataPath, saved, sizeof saved);
  return r;
}

int32_t CtlEndWaitProc(Proto& p, int32_t* pages) {
  mfp::MfpSystemTable& t = p.table;
  mfp::MfpJobBlock& jb = *t.lpJobBlock;
  t.port.EnquiryActive = 1;
  if (t.port.OutputJobActive != 0 && p.seq.enq(nullptr, &t) == faxsteps::kEnqRunning) {
    p.log(2, "MfpCtlEndWaitProc: the job goes on");
    return 2;
  }
  t.port.EnquiryActive = 0;
  int32_t result = 0;
  if (t.port.OutputJobActive != 0) {
    const int32_t sent = threeDigits(jb.OutRow, out_row::CSPages);
    const int32_t error = faxsteps::rowInt(jb.OutRow, out_row::ErrCode);
    if (pages != nullptr) *pages = sent;
    p.log(error, "fax send job ended, pages " + std::to_string(sent));
    t.port.OutputJobActive = 0;
    if (error != 0) result = -1;
  }
  if (t.port.InputJobActive != 0) {
    const int32_t got = threeDigits(jb.InRow, in_row::CSPages);
    if (pages != nullptr) *pages = got;
    p.log(0, "fax receive job ended, pages " + std::to_string(got));
    ReceptionStored(p);
    t.port.InputJobActive = 0;
  }
  SetJobFlag(t.port.JobActive, false);
  return result;
}

int32_t CtlCancelProc(Proto& p, uint32_t job) {
  mfp::MfpSystemTable& t = p.table;
  if (t.port.OutputJobActive != 0) t.EraseFileRequest = 1;
  const int32_t r = p.seq.cancel(nullptr, &t, job);
  if (r != 0) return -1;
  SetJobFlag(t.port.JobActive, false);
  faxsteps::setRowInt(t.lpJobBlock->OutRow, out_row::ErrCode, 1040);
  t.port.OutputJobActive = 0;
  t.port.InputJobActive = 0;
  return 0;
}

}  // namespace faxproto
