// The fax send sequence and the page upload.
#include "sequences.h"
#include "upload.h"

#include <ledger/ledger.h>
#include <plat/file.h>

#include <algorithm>
#include <cstring>

namespace faxsteps {

namespace {

// The upload's page set-ups and data as the device's commands.
class CommandSink : public UploadSink {
 public:
  CommandSink(Steps& s, uint16_t job) : s_(s), job_(job) {}
  int pageSetup(uint16_t resolution, uint16_t paper, uint16_t coding) override {
    uint8_t params[16] = {};
    plat::bytes::putLe16(params, resolution);
    plat::bytes::putLe16(params + 2, paper);
    plat::bytes::putLe16(params + 4, paper);
    plat::bytes::putLe16(params + 6, coding);
    return s_.send(mfp::DownloadPageSetup, 0, job_, params, Check::Common, nullptr, true);
  }
  int pageTransfer(std::span<const uint8_t> data, uint16_t flags) override {
    const int r = s_.send(mfp::DownloadPageTransfer, flags, job_, data, Check::Common, nullptr, true);
    if (r == kOk) ++blocksSent;
    return r;
  }
  void log(int32_t code, std::string_view text) override { s_.log(code, text); }
  void dump(const uint8_t* data, size_t n) override { s_.logDump(0, data, n); }
  int32_t errorCode() const override { return s_.port().ErrorCode; }

  size_t blocksSent = 0;  // blocks of page data the device accepted

 private:
  Steps& s_;
  uint16_t job_;
};

std::string trimmedField(const uint8_t* row, RowField f) {
  std::string text = fieldText(row, f);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether the job's pages come from a device job file (else from a TIFF),
// by the name of its file; with no name, by the output folder's.
bool sendsJobFile(Steps& s) {
  const std::string jobFile = trimmedField(s.outRow(), out_row::JobFile);
  return IsJobFileName(jobFile.empty() ? std::string(s.table().OutDataPath) : jobFile);
}

int memorySend(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  const uint8_t* row = s.outRow();
  const std::string number = fieldText(row, out_row::CSNumber);
  if (number.empty()) {
    s.log(0, "FAX-NUMBER Nothing");
    s.port().ErrorCode = 0xFFFF;
    return kNotCarried;
  }
  std::vector<uint8_t> params;
  plat::bytes::appendLe16(params, jb.Frn);
  params.insert(params.end(), row + out_row::CSSubAdr.offset, row + out_row::CSSubAdr.offset + 20);
  params.insert(params.end(), row + out_row::CSPass.offset, row + out_row::CSPass.offset + 20);
  params.push_back(static_cast<uint8_t>(number.size()));
  for (char c : number) params.push_back(c == 'N' ? 0 : static_cast<uint8_t>(c));
  params.push_back(0);
  uint8_t speed[3];
  speedField(fieldNumber(row, out_row::CSBps), speed);
  params.insert(params.end(), speed, speed + 3);
  plat::bytes::appendLe16(params, 1);
  return s.send(mfp::MemorySend, 0x8020, jb.OutJobNumber, params, Check::CommonClears);
}

}  // namespace

std::string OutputFilePath(Steps& s) {
  return std::string(s.table().OutDataPath, strnlen(s.table().OutDataPath, sizeof s.table().OutDataPath)) +
         trimmedField(s.outRow(), out_row::JobFile);
}

int MemoryDownload(Steps& s) {
  const uint8_t* local = s.port().CapabilityWork;
  std::vector<uint8_t> params(local + 22, local + 28);
  plat::bytes::appendLe16(params, 1);
  Answer a;
  const int r = s.send(mfp::MemoryDownload, 0, s.job().OutJobNumber, params, Check::CommonClears, &a);
  if (r == kOk) s.job().Frn = a.params.word(0);
  return r;
}

int UploadPages(Steps& s, uint16_t jobNumber, uint32_t& startPage, UploadCheck* check) {
  const std::string path = OutputFilePath(s);
  const bool jobStream = sendsJobFile(s);
  s.log(static_cast<int32_t>(startPage), jobStream ? "*** RQTNﾃﾞｰﾀ転送開始ﾍﾟｰｼﾞ番号 ***" : "*** TIFFﾃﾞｰﾀ転送開始ﾍﾟｰｼﾞ番号 ***");
  std::memset(s.port().lpsSendBuf, 0, s.port().Sbuffsize);
  std::memset(s.port().lpsRecvBuf, 0, s.port().Sbuffsize);
  s.log(0, "出力ﾌｧｲﾙｵｰﾌﾟﾝ");
  s.log(0, path);
  std::vector<uint8_t> bytes;
  CommandSink sink(s, jobNumber);
  int r;
  if (jobStream) {
    plat::file::File f;
    if (f.open(path, plat::file::kRead, plat::file::kShareAll, plat::file::Create::OpenAlways) !=
        plat::file::Status::Ok) {
      s.log(0, "出力ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ");
      return kJobFileOpenFailed;
    }
    uint64_t size = 0;
    if (f.size(size) != plat::file::Status::Ok) size = 0;
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    if (size > 0 && f.readSomeAt(0, bytes.data(), bytes.size(), got) != plat::file::Status::Ok) got = 0;
    bytes.resize(got);  // a failed read ends the upload where it stopped
    f.close();
    r = JobFileUpload(bytes, startPage, s.blockSize(), sink, check != nullptr ? check->expectedPages : 0,
                      check != nullptr ? &check->damaged : nullptr);
    if (r == kOk) s.log(static_cast<int32_t>(startPage), "*** RQTNﾃﾞｰﾀ転送済みﾍﾟｰｼﾞ番号 ***");
  } else {
    // A fax's page file that is gone holds no page, as an emptied one.
    const plat::file::Status read = plat::file::readWhole(path, bytes);
    if (read != plat::file::Status::Ok && !(read == plat::file::Status::NotFound && check != nullptr))
      return kTiffReadFailed;
    r = TiffUpload(bytes, startPage, s.blockSize(), sink, check != nullptr ? check->expectedPages : 0,
                   check != nullptr ? &check->damaged : nullptr);
    if (r == kOk) s.log(static_cast<int32_t>(startPage), "*** TIFFﾃﾞｰﾀ転送済みﾍﾟｰｼﾞ番号 ***");
  }
  if (check != nullptr) check->blocksSent = sink.blocksSent;
  return r;
}

bool JobFileDamaged(Steps& s, uint32_t* wholePages) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(OutputFilePath(s), bytes) != plat::file::Status::Ok) return false;
  const uint32_t pages = static_cast<uint32_t>(std::max(fieldNumber(s.outRow(), out_row::Pages), 0));
  bool damaged;
  uint32_t whole;
  if (sendsJobFile(s)) {
    const JobFileShape shape = ReadJobFileShape(bytes, s.blockSize(), pages);
    damaged = shape.damaged;
    whole = shape.wholePages;
  } else {
    const TiffShape shape = ReadTiffShape(bytes, pages);
    damaged = shape.damaged;
    whole = shape.wholePages;
  }
  if (wholePages != nullptr) *wholePages = whole;
  return damaged;
}

int BeginMemoryJob(Steps& s, uint32_t& start, std::vector<uint16_t>* files) {
  const uint8_t* row = s.outRow();
  start = static_cast<uint32_t>(std::max(fieldNumber(row, out_row::CSPages), 0)) + 1;
  if (static_cast<int64_t>(start) > fieldNumber(row, out_row::Pages)) {
    s.setOutError(-1);
    s.log(-1, kLogStartPageError);
    return kNotCarried;
  }
  uint16_t freeKilobytes = 0;
  const int r = s.listFiles(freeKilobytes, files);
  if (r != kOk) {
    s.setOutError(s.failureCode());
    return r;
  }
  if (uint64_t{freeKilobytes} * 1024 < s.port().Sbuffsize) {
    // The device's code for a full memory, also for the status callers ask.
    s.port().ErrorCode = kMemoryFullCode;
    s.setOutError(kMemoryFullCode);
    return kDeviceFull;
  }
  return kOk;
}

int DownloadDocument(Steps& s, uint32_t start, bool eraseAfterStatusFailure, bool needPages) {
  mfp::MfpJobBlock& jb = s.job();
  int r = MemoryDownload(s);
  if (r != kOk) {
    s.setOutError(s.failureCode());
    return r;
  }
  UploadCheck check;
  if (needPages) check.expectedPages = static_cast<uint32_t>(std::max(fieldNumber(s.outRow(), out_row::Pages), 0));
  r = UploadPages(s, jb.OutJobNumber, start, needPages ? &check : nullptr);
  uint16_t detail;
  int32_t result;
  if (r == kOk && needPages && check.blocksSent == 0) {
    // The job file held no page from the first one not sent (it was
    // removed or emptied after the job was queued): the empty document is
    // not sent, which would dial the recipient with nothing and end with no
    // page sent, try after try.  The job ends for the user to see.
    s.log(static_cast<int32_t>(start), "the job file holds no page to send from this page: the job ends");
    s.setOutError(ledger::kErrNoPageToSend);
    s.jobStatus(jb.OutJobNumber, detail, result);
    s.eraseFile(jb.Frn);
    return ledger::kErrNoPageToSend;
  }
  if (r == kOk && check.damaged) {
    // The whole pages before the damage went; a try again would meet the
    // damage, so the job ends with its own code once the device has sent
    // them (the enquiry keeps it unless the device reports an error).
    s.log(static_cast<int32_t>(start), "the page file is damaged: its whole pages from this page go and the job ends");
    s.setOutError(ledger::kErrJobFileDamaged);
  }
  if (r != kOk) {
    s.log(r, kLogTransferError);
    if (r == kLinkBroken) {
      s.setOutError(0);
      return r;
    }
    // A damaged page file that sent nothing is told as damaged, and a fax's
    // page file that cannot be read as such, not as a device that gave no
    // code (which would be tried again).
    const bool unsent = r == kJobFileMalformed || r == kTiffReadFailed;
    s.setOutError(check.damaged && unsent             ? ledger::kErrJobFileDamaged
                  : needPages && r == kTiffReadFailed ? kTiffReadFailed
                                                      : s.failureCode());
    if (r != kNotCarried) {
      s.jobStatus(jb.OutJobNumber, detail, result);
      s.eraseFile(jb.Frn);
    }
    return r;
  }
  if ((r = s.jobStatus(jb.OutJobNumber, detail, result)) != kOk) {
    s.setOutError(s.failureCode());
    if (eraseAfterStatusFailure && r != kNotCarried) s.eraseFile(jb.Frn);
  }
  return r;
}

int32_t SeqSendProc(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  const uint8_t* row = s.outRow();
  uint32_t start = 1;
  std::vector<uint16_t> files;
  int r = BeginMemoryJob(s, start, &files);
  if (r != kOk) return r;
  const int32_t bcId = rowInt(row, out_row::BcId), recId = rowInt(row, out_row::RecId);
  const bool held = std::find(files.begin(), files.end(), jb.Frn) != files.end();
  if (!(held && jb.Frn != 0 && bcId != 0 && bcId != recId)) {
    if ((r = DownloadDocument(s, start, false, true)) != kOk) return r;
  } else if (JobFileDamaged(s)) {
    // The broadcast's document holds the whole pages of a damaged job file:
    // this row ends as damaged too once they went, not queued again for
    // pages that are not there.
    s.log(recId, "the page file is damaged: the document in the device holds its whole pages and the job ends");
    s.setOutError(ledger::kErrJobFileDamaged);
  }
  s.log(recId, "**** MemorySend Start ****");
  s.log(jb.Frn, "<-FRN");
  if ((r = memorySend(s)) != kOk) {
    s.setOutError(s.failureCode());
    return r;
  }
  return kOk;
}

}  // namespace faxsteps
