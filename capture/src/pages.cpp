// The job stream parser and the assembly, conversion and writing of pages.
#include "capdrvcm.h"
#include "logs.h"
#include "mapfile.h"
#include "objects.h"

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/path.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace capture {

namespace {

constexpr uint8_t kEscByte = 0x1B;

std::atomic<uint64_t> gMaxPageBytes{UINT32_MAX};

bool pageOpen(const CCDRVHANDLE* rec) { return rec->PgImg.lpData != 0; }

II_PGIMGINFO* headOf(uint32_t view) { return reinterpret_cast<II_PGIMGINFO*>(viewData(view)); }

void clearBlock(CcMemBlk& b) { std::memset(&b, 0, sizeof b); }

void closeBlock(CcMemBlk& b) {
  if (b.lpData) unmapView(b.lpData);
  const std::string path(plat::text::terminatedText(b.szPath));
  GenCloseMapFile(b.hFile, b.hMapping, path, true);
  clearBlock(b);
}

// Makes a page data file of `imageBytes` pixel bytes and maps it; 0, 54 or
// 55 (the file is removed again).
uint32_t makePageFile(CcMemBlk& b, uint64_t imageBytes) {
  clearBlock(b);
  std::string path;
  uint32_t file = 0, mapping = 0;
  if (GenCreateMapFile(file, mapping, path, imageBytes + PAGE_HEAD) != 0) return 54;
  uint8_t* data = nullptr;
  uint32_t view = mapWholeView(mapping, data);
  if (!view) {
    GenCloseMapFile(file, mapping, path, true);
    return 55;
  }
  b.dwSize = CC_MEMBLK_SIZE;
  b.dwKind = 1;
  b.hFile = file;
  b.hMapping = mapping;
  b.hGlobal = 0;
  b.lpData = view;
  plat::text::putTerminated(b.szPath, path);
  return 0;
}

// Rounded scaling of a length from one resolution to another.
uint64_t scaledLength(uint64_t length, uint64_t to, uint64_t from) { return (length * to * 10 / from + 5) / 10; }

// A converted copy of the image in `source` at resolution `res` into
// `target`; 0 or an error code (the target's file is removed on failure).
uint32_t convertedCopy(CcMemBlk& source, CcMemBlk& target, uint32_t res, const II_PGIMGINFO& printed) {
  II_PGIMGINFO* from = headOf(source.lpData);
  const uint32_t width = printed.dwNumHPxl, height = printed.dwNumVPxl;
  if (!from || printed.dwXRes == 0 || printed.dwYRes == 0) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:ccConvertResolution()", 112L);
    return 112;
  }
  const uint64_t w = scaledLength(width, res, printed.dwXRes);
  const uint64_t h = scaledLength(height, res, printed.dwYRes);
  const uint64_t bpl = lineBytesOf(from->dwBpp, static_cast<uint32_t>(std::min<uint64_t>(w, UINT32_MAX)));
  const uint64_t image = bpl * h;
  if (w > UINT32_MAX || h > UINT32_MAX || image + PAGE_HEAD > maxPageBytes()) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:ccConvertResolution()", 112L);
    return 112;
  }
  if (uint32_t err = makePageFile(target, image)) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:GenCreateMapFile()", static_cast<long>(err));
    return err;
  }
  from = headOf(source.lpData);
  II_PGIMGINFO* to = headOf(target.lpData);
  std::memcpy(to, from, PAGE_BITS);
  to->dwNumHPxl = static_cast<uint32_t>(w);
  to->dwNumVPxl = static_cast<uint32_t>(h);
  to->dwNumLines = static_cast<uint32_t>(h);
  to->dwLineBytes = static_cast<uint32_t>(bpl);
  to->dwImgSize = static_cast<uint32_t>(image);
  to->dwXRes = to->dwYRes = res;
  to->dwSize = static_cast<uint32_t>(image + PAGE_HEAD);
  if (uint32_t err = ccConvertResolution(reinterpret_cast<uint8_t*>(from), reinterpret_cast<uint8_t*>(to))) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:ccConvertResolution()", static_cast<long>(err));
    closeBlock(target);
    return err;
  }
  return 0;
}

// Everything after the page's last byte: the abort check, the converted
// and low-resolution images, the writer, and the removal of the files.
uint32_t finishPage(CCDRVHANDLE* rec) {
  if (auto* abort = find<plat::ipc::Semaphore>(rec->hAbortSemaphore)) {
    if (plat::ipc::wait(*abort, 1).signalled()) {
      rec->lStatus = CC_STATUS_ABORTED;
      if (!ccAbortPrinter(rec->hPrinter)) {
        errorLog("[Capdrvcmn]ccCreateImageFile():AbortPrinter():Last System Error=%ld", 6L);
      }
    }
  }
  if (rec->lStatus == CC_STATUS_ABORTED) {
    closePageFiles(rec);
    return 0;
  }
  const int32_t mode = rec->lOutputMode;
  const II_PGIMGINFO printed = *headOf(rec->PgImg.lpData);
  const auto res = static_cast<uint32_t>(rec->lResolution);
  if ((mode == 1 || mode == 3) && res != 0 && printed.dwBpp > 1 && res < printed.dwXRes) {
    CcMemBlk converted{};
    if (uint32_t err = convertedCopy(rec->PgImg, converted, res, printed)) {
      closePageFiles(rec);
      return err;
    }
    closeBlock(rec->PgImg);
    rec->PgImg = converted;
  }
  if (mode == 2 || mode == 3) {
    if (uint32_t err = convertedCopy(rec->PgImg, rec->LowImg, static_cast<uint32_t>(rec->lLowResolution), printed)) {
      closePageFiles(rec);
      return err;
    }
  }
  uint32_t err = 0;
  if (rec->lExeSw == 1) {
    if (rec->PgImg.lpData) flushView(rec->PgImg.lpData);
    if (rec->LowImg.lpData) flushView(rec->LowImg.lpData);
    err = ccWriteImageFileByExe(rec);
  } else if (rec->lExeSw == 0) {
    err = ccWriteImageFile(rec);
  } else {
    err = ccWriteBmpFile(rec);
  }
  if (err) errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:ccWriteImageFile()", static_cast<long>(err));
  closePageFiles(rec);
  // The pages written so far, for a later job to hand over should this
  // job's process be killed before its end; into the status file the job's
  // start wrote only.
  if (const std::string sts(plat::text::terminatedText(rec->szStatusPath));
      !err && !sts.empty() && plat::path::exists(nativePath(sts)))
    ccWriteStatusInfo(rec);
  return err;
}

uint32_t beginPage(CCDRVHANDLE* rec) {
  rec->dwPageNo++;
  const std::string path = std::string(plat::text::terminatedText(rec->szOutputDir)) + "\\" +
                           std::string(plat::text::terminatedText(rec->szOutputFile)) + extensionOf(rec->lFormat);
  plat::text::putTerminated(rec->szPagePath, path);
  if (rec->dwPageNo == 1) plat::file::remove(nativePath(path));
  II_PGIMGINFO& info = rec->PgImgInfo;
  const uint64_t bpl = lineBytesOf(info.dwBpp, info.dwNumHPxl);
  const uint64_t image = bpl * info.dwNumVPxl;
  // A page that has no bytes, or more than the head's 32-bit fields can
  // say, is refused before anything is made.
  if (image == 0 || image + PAGE_HEAD > maxPageBytes() || !ccCheckDiskSpace(rec)) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:ccCheckDiskSpace()", 59L);
    return 59;
  }
  info.dwLineBytes = static_cast<uint32_t>(bpl);
  info.dwImgSize = static_cast<uint32_t>(image);
  info.dwNumLines = info.dwNumVPxl;
  if (uint32_t err = makePageFile(rec->PgImg, image)) {
    errorLog("[Capdrvcmn]ccCreateImageFile():Error=%ld:GenCreateMapFile()", static_cast<long>(err));
    return err;
  }
  II_PGIMGINFO* head = headOf(rec->PgImg.lpData);
  std::memcpy(head, &info, PAGE_BITS);
  head->dwChannelOrder = 1;
  head->dwBottomUp = 1;
  head->dwSize = PAGE_HEAD;
  return 0;
}

}  // namespace

void setMaxPageBytes(uint64_t bytes) { gMaxPageBytes = std::min<uint64_t>(bytes, UINT32_MAX); }
uint64_t maxPageBytes() { return gMaxPageBytes; }

void closePageFiles(CCDRVHANDLE* rec) {
  closeBlock(rec->PgImg);
  closeBlock(rec->LowImg);
}

bool ccCheckDiskSpace(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccCheckDiskSpace", "ディスクスペースチェック");
  // The page files go to the temporary folder: its disk must hold the page
  // twice (64-bit, so that a large page never wraps to a small need).
  const uint64_t need = lineBytesOf(rec->PgImgInfo.dwBpp, rec->PgImgInfo.dwNumHPxl) * rec->PgImgInfo.dwNumVPxl * 2;
  uint64_t free = 0;
  if (!plat::folders::freeBytes(plat::folders::tempFolder(), free)) return false;
  return free >= need;
}

uint32_t ccCreateImageFile(CCDRVHANDLE* rec, const uint8_t* run, uint32_t length, uint32_t flags) {
  TraceStep trace(2, "[Capdrvcmn]ccCreateImageFile", "画像データ変換");
  if (flags & 2) {
    if (uint32_t err = beginPage(rec)) return err;
  }
  if (!pageOpen(rec)) return 0;
  II_PGIMGINFO* head = headOf(rec->PgImg.lpData);
  const uint64_t image = head->dwImgSize, bpl = head->dwLineBytes, lines = head->dwNumLines;
  uint64_t pos = head->dwSize - PAGE_HEAD;
  uint8_t* bits = reinterpret_cast<uint8_t*>(head) + PAGE_BITS;
  uint32_t at = 0;
  while (at < length && pos < image) {
    const uint64_t row = pos / bpl, column = pos % bpl;
    const uint64_t n = std::min<uint64_t>({bpl - column, length - at, image - pos});
    std::memcpy(bits + (lines - 1 - row) * bpl + column, run + at, n);
    at += static_cast<uint32_t>(n);
    pos += n;
  }
  head->dwSize = static_cast<uint32_t>(pos + PAGE_HEAD);
  if (pos < image && !(flags & 1)) return 0;
  return finishPage(rec);
}

uint32_t ccConvertResolution(uint8_t* source, uint8_t* destination) {
  TraceStep trace(2, "[Capdrvcmn]ccConvertResolution", "解像度変換");
  auto describe = [](uint8_t* view, bool destinationSide) {
    auto* h = reinterpret_cast<II_PGIMGINFO*>(view);
    IC_IMAGE im{};
    im.wImgType = static_cast<uint16_t>(h->dwImgType);
    im.wBGROrder = static_cast<int16_t>(h->dwChannelOrder);
    im.wBottomUp = static_cast<int16_t>(h->dwBottomUp);
    im.dwX = im.dwY = 0;
    im.dwWidth = h->dwNumHPxl;
    im.dwHeight = h->dwNumVPxl;
    im.lpBits = view + PAGE_BITS;
    im.dwBytesPerLine = h->dwLineBytes;
    im.dwLines = destinationSide ? h->dwNumVPxl : h->dwNumLines;
    return im;
  };
  const IC_IMAGE src = describe(source, false), dst = describe(destination, true);
  if (!icTable().icResolutionConvert) return 112;
  const uint8_t result = icTable().icResolutionConvert(src.wImgType == 0 ? 2 : 1, &src, &dst, nullptr);
  if (result != 0) {
    errorLog("[Capdrvcmn]ccConvertResolution():Error=%ld:icResolutionConvert():Retouch Error=%ld ", 112L,
             static_cast<long>(result));
    return 112;
  }
  return 0;
}

uint32_t ccConvertPrintData(CCDRVHANDLE* rec, uint32_t count, const uint8_t* bytes) {
  TraceStep trace(2, "[Capdrvcmn]ccConvertPrintData", "プリンタデータの変換");
  uint32_t result = 0;
  uint32_t i = 0;
  // An abort also ends the taking of the buffer's remaining bytes.
  while (i < count && result == 0 && rec->lStatus != CC_STATUS_ABORTED) {
    if (!rec->dwInJob) {
      // The job start: ESC, "'" and "1".
      const uint8_t b = bytes[i++];
      if (rec->dwParserState == CC_PARSE_SEEK) {
        if (b == kEscByte) rec->dwParserState = 1;
      } else if (rec->dwParserState == 1) {
        rec->dwParserState = b == 0x27 ? 2 : CC_PARSE_SEEK;
      } else {
        if (b == 0x31) rec->dwInJob = 1;
        rec->dwParserState = CC_PARSE_SEEK;
      }
      continue;
    }
    switch (rec->dwParserState) {
      case CC_PARSE_SEEK: {
        const void* esc = std::memchr(bytes + i, kEscByte, count - i);
        if (!esc) {
          i = count;
          break;
        }
        i = static_cast<uint32_t>(static_cast<const uint8_t*>(esc) - bytes) + 1;
        rec->dwRecordLength = 0;
        rec->dwRecordConsumed = 0;
        rec->dwParserState = CC_PARSE_LENGTH;
        break;
      }
      case CC_PARSE_LENGTH: {
        // The two length bytes gather in the record head too.
        const uint8_t b = bytes[i++];
        if (rec->dwRecordConsumed == 0) {
          rec->byRecordHead[0] = b;
          rec->byRecordHead[1] = 0;
          rec->dwRecordConsumed = 1;
        } else {
          rec->byRecordHead[1] = b;
          rec->dwRecordConsumed = 0;
          rec->dwParserState = CC_PARSE_LETTER;
        }
        rec->dwRecordLength = plat::bytes::le16(rec->byRecordHead);
        break;
      }
      case CC_PARSE_LETTER: {
        const uint8_t b = bytes[i++];
        if (rec->dwRecordLength == 0) {
          // The job end takes the byte after its length with it.
          rec->dwInJob = 0;
          rec->dwParserState = CC_PARSE_SEEK;
          break;
        }
        std::memset(&rec->byLetter, 0, 10);
        rec->byLetter = b;
        rec->dwRecordConsumed = 1;
        if (b == 'r') {
          // Leaving the job takes the byte after the letter with it.
          rec->dwParserState = CC_PARSE_DATA;
          rec->dwRecordLength = 2;
        } else {
          rec->dwParserState = rec->dwRecordLength > 1 ? CC_PARSE_DATA : CC_PARSE_SEEK;
        }
        break;
      }
      case CC_PARSE_DATA: {
        const uint32_t remaining = rec->dwRecordLength - rec->dwRecordConsumed;
        const uint32_t n = std::min(remaining, count - i);
        const uint32_t first = rec->dwRecordConsumed;  // data byte number of bytes[i]
        const uint8_t letter = rec->byLetter;
        II_PGIMGINFO& info = rec->PgImgInfo;
        if (letter == 'h') {
          uint32_t k = first, at = i;
          if (k == 1 && n > 0) {
            rec->byBlockFlag = bytes[at];
            ++k;
            ++at;
          }
          const uint32_t runLength = n - (at - i);
          const bool endsRecord = first + n == rec->dwRecordLength;
          const uint8_t flag = rec->byBlockFlag;
          if (rec->lOutputMode != CC_OUTPUT_MODE_DISCARD && (runLength > 0 || (endsRecord && (flag & 1)))) {
            // Bit 02 begins a page, bit 01 ends it: a page sent as one
            // block carries both.
            uint32_t flags = 0;
            if ((flag & 2) && k == 2 && !pageOpen(rec)) flags |= 2;
            if ((flag & 1) && endsRecord) flags |= 1;
            if ((flags & 2) || pageOpen(rec)) result = ccCreateImageFile(rec, bytes + at, runLength, flags);
          }
        } else if (letter == 'r') {
          rec->dwInJob = 0;
        } else {
          // The record's first data bytes gather in its head (zeroed with
          // the letter), so a number cut between two writes reads whole.
          const uint8_t* head = rec->byRecordHead;
          for (uint32_t j = 0; j < n; ++j) {
            const uint32_t k = first + j;
            const uint32_t b = bytes[i + j];
            if (k >= 1 && k <= sizeof rec->byRecordHead) rec->byRecordHead[k - 1] = static_cast<uint8_t>(b);
            switch (letter) {
              case 'a':
                if (k <= 2) info.dwXRes = plat::bytes::le16(head);
                break;
              case 'b':
                if (k <= 2) info.dwYRes = plat::bytes::le16(head);
                break;
              case 'g':
                if (k <= 2) info.dwNumHPxl = plat::bytes::le16(head);
                else if (k <= 4) info.dwNumVPxl = info.dwNumLines = plat::bytes::le16(head + 2);
                break;
              case 'j':
                if (k != 1) break;
                if (b & 0x04) {
                  info.dwImgType = 6;
                  info.dwBpp = 24;
                  if (rec->lLowResolution == 0) rec->lLowResolution = 50;
                } else {
                  info.dwImgType = 0;
                  info.dwBpp = 1;
                  info.wNumColors = 2;
                  std::memset(info.byPalette, 0, 6);
                  std::memset(info.byPalette + 3, 255, 3);
                  if (rec->lLowResolution == 0) rec->lLowResolution = 100;
                }
                break;
              default: break;
            }
          }
        }
        i += n;
        rec->dwRecordConsumed += n;
        if (rec->dwRecordConsumed >= rec->dwRecordLength) rec->dwParserState = CC_PARSE_SEEK;
        break;
      }
      default: rec->dwParserState = CC_PARSE_SEEK; break;
    }
  }
  trace.endDetail = "WritePage=" + std::to_string(rec->lStartPageCount) +
                    "  WritePrinter=" + std::to_string(rec->lWritePrinterCount);
  return result;
}

uint32_t ccWriteImageFile(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccWriteImageFile", "イメージファイル出力");
  const FioTable& t = fioTable();
  if (!t.ScribeOpenFile) return 50;
  const std::string pagePath(plat::text::terminatedText(rec->szPagePath));
  const int32_t mode = rec->lOutputMode;
  for (int low = 0; low < 2; ++low) {
    if (low == 0 && mode != 1 && mode != 3) continue;
    if (low == 1 && mode != 2 && mode != 3) continue;
    CcMemBlk& block = low ? rec->LowImg : rec->PgImg;
    uint8_t* view = viewData(block.lpData);
    if (!view) return 50;
    const auto* head = reinterpret_cast<II_PGIMGINFO*>(view);
    std::string name = pagePath;
    if (low) {
      PathParts p = splitPath(pagePath);
      name = p.drive + p.folder + p.name + "_s" + p.extension;
    }
    const bool mono = head->dwImgType == 0;
    auto open = std::make_unique<ScribeOpenParam>();
    fillOpenParam(*open, nativePath(name), low ? rec->lLowFormat : rec->lFormat,
                  low ? (mono ? rec->lLowMonoCompress : rec->lLowCompress) : (mono ? rec->lMonoCompress : rec->lCompress),
                  low ? rec->lLowJpegQuality : rec->lJpegQuality, rec->dwPageNo, *head);
    errno = 0;
    const int8_t entry = t.ScribeOpenFile(open.get());
    if (entry < 0) {
      const uint32_t err = writeFailure(50, errno);
      errorLog(low ? "[Capdrvcmn]ccWriteImageFile():Error=%ld:ScribeOpenFile(LOW):Entry No=%d"
                   : "[Capdrvcmn]ccWriteImageFile():Error=%ld:ScribeOpenFile():Entry No=%d",
               static_cast<long>(err), static_cast<int>(entry));
      return err;
    }
    if (const uint32_t err = writePageBlocks(t, entry, view, plat::text::terminatedText(block.szPath))) {
      errorLog(low ? "[Capdrvcmn]ccWriteImageFile():Error=%ld:ScribeWriteFile(%d Low)"
                   : "[Capdrvcmn]ccWriteImageFile():Error=%ld:ScribeWriteFile(%d)",
               static_cast<long>(err), static_cast<int>(entry));
      t.ScribeCloseFile(entry);
      return err;
    }
    t.ScribeCloseFile(entry);
  }
  return 0;
}

namespace {

void writeOneBmp(const std::string& name, const uint8_t* view) {
  const auto* head = reinterpret_cast<const II_PGIMGINFO*>(view);
  const uint32_t bits = head->dwBpp;
  std::vector<uint8_t> palette;
  if (bits < 16) {
    const uint32_t entries = 1u << bits;
    palette.assign(entries * 4, 0);
    const bool unlimited = bits == 3 || bits == 5 || bits == 6 || bits == 7;
    const uint32_t given = unlimited ? std::min<uint32_t>(head->wNumColors, 256)
                                     : std::min<uint32_t>({head->wNumColors, entries, 256u});
    for (uint32_t i = 0; i < given && i < entries; ++i) {
      palette[i * 4] = head->byPalette[i * 3 + 2];
      palette[i * 4 + 1] = head->byPalette[i * 3 + 1];
      palette[i * 4 + 2] = head->byPalette[i * 3];
    }
  }
  uint8_t headers[54] = {};
  const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
  headers[0] = 'B';
  headers[1] = 'M';
  plat::bytes::putLe32(headers + 2, offset + head->dwImgSize);
  plat::bytes::putLe32(headers + 10, offset);
  uint8_t* info = headers + 14;
  plat::bytes::putLe32(info, 40);
  plat::bytes::putLe32(info + 4, head->dwNumHPxl);
  plat::bytes::putLe32(info + 8, head->dwNumVPxl);
  plat::bytes::putLe16(info + 12, 1);
  plat::bytes::putLe16(info + 14, bits);
  plat::bytes::putLe32(info + 20, head->dwImgSize);
  plat::bytes::putLe32(info + 24, static_cast<uint32_t>(head->dwXRes * 39.370078740157474 + 0.5));
  plat::bytes::putLe32(info + 28, static_cast<uint32_t>(head->dwYRes * 39.370078740157474 + 0.5));
  plat::file::File f;
  if (f.open(nativePath(name), plat::file::kWrite, plat::file::kShareAll, plat::file::Create::Always) !=
      plat::file::Status::Ok) {
    const int error = errno;
    const uint32_t err = writeFailure(51, error);
    errorLog("[Capdrvcmn]ccWriteBmpFile():Error=%ld:CreateFile(%s):System Last Error=%ld", static_cast<long>(err),
             name.c_str(), static_cast<long>(error));
    throw err;
  }
  const iovec pieces[] = {{headers, 54},
                          {palette.data(), palette.size()},
                          {const_cast<uint8_t*>(view + PAGE_BITS), head->dwImgSize}};
  errno = 0;
  if (f.writePiecesAt(0, pieces) != plat::file::Status::Ok) {
    const int error = errno;
    const uint32_t err = writeFailure(50, error);
    errorLog("[Capdrvcmn]ccWriteBmpFile():Error=%ld:WriteFile():System Last Error=%d", static_cast<long>(err), error);
    // A file cut short (a full disk) would be read as the whole page: it
    // goes, and the page fails, so that the job does not end as done.
    f.close();
    plat::file::remove(nativePath(name));
    throw err;
  }
}

}  // namespace

uint32_t ccWriteBmpFile(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccWriteBmpFile", "ビットマップイメージ出力");
  const PathParts p = splitPath(plat::text::terminatedText(rec->szPagePath));
  char number[16];
  std::snprintf(number, sizeof number, ".%05ld.bmp", static_cast<long>(rec->dwPageNo));
  const int32_t mode = rec->lOutputMode;
  try {
    if ((mode == 1 || mode == 3) && rec->PgImg.lpData) {
      writeOneBmp(p.drive + p.folder + p.name + number, viewData(rec->PgImg.lpData));
    }
    if ((mode == 2 || mode == 3) && rec->LowImg.lpData) {
      writeOneBmp(p.drive + p.folder + p.name + "_s" + number, viewData(rec->LowImg.lpData));
    }
  } catch (uint32_t code) {
    return code;
  }
  return 0;
}

}  // namespace capture
