// The receive sequence: a received document from device memory into a fax
// TIFF or a scan file, the length pass that counts each fax page's lines,
// and the erase of a document once it is stored.
#include "directory.h"
#include "length_pass.h"
#include "sequences.h"

#include <mfp/settings.h>

#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/tiff.h>

#include <cstring>

namespace faxsteps {

namespace {

constexpr uint16_t kEndOfPage = 0x0004;
constexpr uint16_t kEndOfDocument = 0x0008;
constexpr uint32_t kMostEmptyAnswers = 1000;
constexpr int kMostPages = 0xFFFF;  // PageNumber is 16 bits wide

// One reception.  The pages go into a file beside the received file's name
// ("<name>.part") that takes that name only once it is whole, so that no
// part of a fax ever stands as the fax.  A failure removes the part, says in
// the record what was received and that it failed, and leaves the document
// in device memory for the next attempt.
struct Reception {
  Steps& s;
  plat::file::File file;
  std::string path;
  bool fax = false;
  int pages = 0;  // received whole

  std::string partPath() const { return path + ".part"; }
  int fail(int result) {
    s.setInError(-1);
    setFieldNumber(s.inRow(), in_row::ScanPages, "%3d", pages);
    setFieldNumber(s.inRow(), in_row::CSPages, "%3d", pages);
    if (file.isOpen()) file.close();
    if (!path.empty()) plat::file::remove(partPath());
    return result;
  }
};

// The received file's path from the first page's kind; the scan's JobFile
// follows a change of extension.
std::string receivedPath(Steps& s, bool fax, PageKind kind) {
  mfp::MfpSystemTable& t = s.table();
  uint8_t* row = s.inRow();
  const char* folder = fax ? t.InDataPath : t.ScannerDataPath;
  if (fax) s.log(1, "FAX受信ﾌｧｲﾙ(TIFF)作成開始");
  else s.log(0, "SCAN受信ﾌｧｲﾙ作成開始");
  std::string path = std::string(folder, strnlen(folder, 260)) + fieldText(row, in_row::JobFile);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (!fax && kind != PageKind::Fax) {
    const char* ext = kind == PageKind::Bitmap ? "bmp" : "jpg";
    if (path.size() >= 3) path.replace(path.size() - 3, 3, ext);
    uint8_t* jobFile = row + in_row::JobFile.offset;
    const void* dot = std::memchr(jobFile, '.', in_row::JobFile.width);
    if (dot != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(dot) - jobFile) + 1;
      for (size_t i = 0; i < 3 && at + i < in_row::JobFile.width; ++i) jobFile[at + i] = static_cast<uint8_t>(ext[i]);
    }
  }
  return path;
}

bool write32At(plat::file::File& f, uint64_t at, uint32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  return f.writeAt(at, b, 4) == plat::file::Status::Ok;
}

}  // namespace

int32_t SeqRecvProc(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  uint8_t frn[2];
  plat::bytes::putLe16(frn, jb.InFrn);
  Reception rx{s, {}, {}, s.inRow()[in_row::JobId.offset] == '1'};
  int r = s.send(mfp::MemoryUpload, 0, jb.InJobNumber, frn, Check::CommonClears);
  if (r != kOk) return rx.fail(r);
  const std::string stamp = DirectoryStamp();
  const uint16_t pageCount = static_cast<uint16_t>(fieldNumber(s.inRow(), in_row::CSPages));
  uint64_t pos = 0;
  int& pages = rx.pages;
  for (bool ended = false; !ended; ++pages) {
    if (pages >= kMostPages) return rx.fail(kNotCarried);
    Answer a;
    if ((r = s.send(mfp::PageSetupRequest, 0, jb.InJobNumber, {}, Check::CommonClears, &a)) != kOk)
      return rx.fail(r);
    PageSetup setup;
    setup.resolution = a.params.word(0);
    setup.length = a.params.word(2);
    setup.width = a.params.word(4);
    setup.coding = a.params.word(6);
    setup.word10 = a.params.word(10);
    const PageKind kind = PageKindOf(setup.coding, setup.word10);
    if (pages == 0) {
      rx.path = receivedPath(s, rx.fax, kind);
      s.log(0, rx.path);
      // A part left from an earlier attempt is emptied, so that nothing of
      // it stays behind the new pages.
      if (rx.file.open(rx.partPath(), plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::Always) !=
          plat::file::Status::Ok)
        return rx.fail(kFileCreateFailed);
      if (rx.fax) {
        const auto header = plat::tiff::header(plat::tiff::kLittleEndian, 8);
        if (rx.file.writeAt(0, header.data(), header.size()) != plat::file::Status::Ok)
          return rx.fail(kFileWriteFailed);
        pos = 8;
      }
    }
    uint64_t blockAt = 0;
    size_t countAt = 0, nextAt = 0;
    if (rx.fax) {
      std::vector<uint8_t> block;
      std::string error;
      if (pos > 0xFFFFFFFFull - kColourDirectorySize ||
          !BuildDirectory(setup, static_cast<uint32_t>(pos), static_cast<uint16_t>(pages + 1), pageCount, stamp, block,
                          error)) {
        s.log(kNotCarried, error.empty() ? "    > error: ﾌｧｲﾙが大きすぎます。" : error);
        return rx.fail(kNotCarried);
      }
      if (rx.file.writeAt(pos, block.data(), block.size()) != plat::file::Status::Ok)
        return rx.fail(kFileWriteFailed);
      blockAt = pos;
      countAt = block.size() == kFaxDirectorySize ? kFaxCountAt : kColourCountAt;
      nextAt = block.size() == kFaxDirectorySize ? kFaxNextAt : kColourNextAt;
      pos += block.size();
    }
    const uint64_t dataAt = pos;
    for (uint32_t empty = 0;;) {
      if ((r = s.send(mfp::PageTransferRequest, 0, jb.InJobNumber, {}, Check::CommonClears, &a)) != kOk)
        return rx.fail(r);
      // A device that keeps answering without data, or a page past what a
      // TIFF can address, ends the reception instead of running on.
      empty = a.params.size == 0 ? empty + 1 : 0;
      if (empty > kMostEmptyAnswers) {
        s.log(kNotCarried, "    > error: ﾍﾟｰｼﾞﾃﾞｰﾀが届きません。");
        return rx.fail(kNotCarried);
      }
      if (pos + a.params.size > 0xFFFFFFFFull) return rx.fail(kFileWriteFailed);
      if (a.params.size > 0 && rx.file.writeAt(pos, a.params.data, a.params.size) != plat::file::Status::Ok)
        return rx.fail(kFileWriteFailed);
      pos += a.params.size;
      if (a.flags & kEndOfDocument) ended = true;
      if (a.flags & (kEndOfPage | kEndOfDocument)) break;
    }
    if (rx.fax) {
      if (pos > 0xFFFFFFFFull || !write32At(rx.file, blockAt + countAt, static_cast<uint32_t>(pos - dataAt)) ||
          (!ended && !write32At(rx.file, blockAt + nextAt, static_cast<uint32_t>(pos))))
        return rx.fail(kFileWriteFailed);
    }
  }
  setFieldNumber(s.inRow(), in_row::ScanPages, "%3d", pages);
  setFieldNumber(s.inRow(), in_row::CSPages, "%3d", pages);
  rx.file.close();
  if (rx.fax) {
    s.log(0, "TIFF Image Length Set Start");
    const int lr = LengthPass(s, rx.partPath());
    if (lr != kOk) s.log(lr, "    > error: TIFF Image Length Set Error!");
    else s.log(0, "TIFF Image Length Set End");
  }
  uint16_t detail;
  int32_t result;
  if ((r = s.jobStatus(jb.InJobNumber, detail, result)) != kOk) return rx.fail(r);
  // Whole: the pages take the received file's name.
  if (plat::file::replace(rx.partPath(), rx.path) != plat::file::Status::Ok) return rx.fail(kFileWriteFailed);
  return kOk;
}

int32_t SeqEraseReceived(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  uint16_t detail;
  int32_t result;
  const int r = s.jobStatus(jb.InJobNumber, detail, result);
  if (r != kOk) return r;
  // A job result other than 0 keeps the document in device memory.
  if (result != 0 || s.port().EraseFileSetting == 0) return kKeptInDevice;
  return s.eraseFile(jb.InFrn) == kOk ? kOk : kNotCarried;
}

int LengthPass(Steps& s, const std::string& path) {
  char folder[260] = {};
  mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, s.table().MfpSubkey, "Directory Path", folder, sizeof folder, "");
  plat::Library codec = plat::Library::load(plat::path::join(folder, "Pack32C.dll"));
  const DecompressFn decompress = codec ? codec.function<DecompressFn>("DECOMPRESS") : nullptr;
  if (decompress == nullptr) {
    s.log(kNotCarried, "Pack32C.dllﾛｰﾄﾞｴﾗｰ");
    return kNotCarried;
  }
  return SetImageLengths(path, decompress);
}

}  // namespace faxsteps
