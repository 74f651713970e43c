// The TIFF page reader, the device job file reader, and the two uploads.
#include "upload.h"

#include "steps.h"

#include <plat/tiff.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace faxsteps {

namespace {

constexpr uint8_t kEsc = 0x1B;

namespace tiff = plat::tiff;
constexpr plat::tiff::ByteOrder kOrder = plat::tiff::kLittleEndian;

// The numerator of a RATIONAL entry (0 for another type, or when its
// value lies outside the file).
uint32_t rationalNumerator(const tiff::Source& file, const tiff::Entry& e) {
  std::vector<tiff::Rational> values;
  return tiff::readRationals(file, kOrder, e, values) == tiff::ValueRead::Ok && !values.empty() ? values[0].numerator
                                                                                              : 0;
}

int setupWithLogs(UploadSink& sink, uint32_t page, uint16_t resolution, uint16_t paper, uint16_t coding) {
  sink.log(static_cast<int32_t>(page), ">>>Page Setup Start");
  const int r = sink.pageSetup(resolution, paper, coding);
  if (r != 0) {
    sink.log(r == kDeviceError ? sink.errorCode() : r, ">>> Page Setup Error");
    return r;
  }
  sink.log(0, ">>>Page Setup End");
  return 0;
}

}  // namespace

TiffPageWalk::TiffPageWalk(std::span<const uint8_t> file) : file_(file), source_(file) {
  // Little-endian files only; the number after the byte order is not looked at.
  const auto order = tiff::headerOrder(file);
  if (file.size() >= tiff::kHeaderBytes && order && !order->big) walk_.emplace(source_, kOrder, kOrder.get32(&file[4]));
}

PageFind TiffPageWalk::find(uint32_t number, TiffPage& page, bool needStrip) {
  page = TiffPage{};
  if (!walk_ || number <= walked_) return PageFind::Bad;
  tiff::Directory d;
  for (; walked_ < number; ++walked_) {
    if (!walk_->next(d)) return walk_->end() == tiff::DirectoryWalk::End::Zero ? PageFind::End : PageFind::Bad;
  }
  for (uint32_t i = 0; i < d.count; ++i) {
    const size_t at = d.entryAt(i);
    const tiff::Entry e = tiff::entryAt(kOrder, &file_[at]);
    const uint32_t value = tiff::fieldValue(kOrder, e);
    switch (e.tag) {
      case tiff::kImageWidth: page.width = value; break;
      case tiff::kImageLength:
        page.length = value;
        page.lengthValueAt = static_cast<uint32_t>(at + 8);
        break;
      case tiff::kCompression: page.compression = value; break;
      case tiff::kFillOrder: page.fillOrder = value; break;
      case tiff::kStripOffsets: page.stripOffset = value; break;
      case tiff::kStripByteCounts: page.stripBytes = value; break;
      case tiff::kT4Options: page.t4Options = value; break;
      case tiff::kXResolution: page.xResolution = rationalNumerator(source_, e); break;
      case tiff::kYResolution: page.yResolution = rationalNumerator(source_, e); break;
      default: break;
    }
  }
  page.hasNext = d.next != 0;
  if (needStrip && (page.stripBytes == 0 || uint64_t{page.stripOffset} + page.stripBytes > file_.size()))
    return PageFind::Bad;
  return PageFind::Found;
}

PageFind FindTiffPage(std::span<const uint8_t> file, uint32_t number, TiffPage& page, bool needStrip) {
  return TiffPageWalk(file).find(std::max<uint32_t>(number, 1), page, needStrip);
}

uint16_t TiffPaperCode(uint32_t width) {
  switch (width) {
    case 2048:
    case 4096: return 2;
    case 2432:
    case 4864: return 4;
    default: return 1;
  }
}

uint16_t TiffCoding(uint32_t compression, uint32_t t4Options) {
  if (compression == 3) return (t4Options & 1) ? 2 : 1;
  if (compression == 4) return 4;
  return 0x1000;
}

namespace {

// The shape of the file; its whole pages kept in `whole` when given.
TiffShape walkTiff(std::span<const uint8_t> file, uint32_t expectedPages, std::vector<TiffPage>* whole) {
  TiffShape shape;
  TiffPageWalk pages(file);
  TiffPage page;
  PageFind found;
  while ((found = pages.find(shape.wholePages + 1, page)) == PageFind::Found) {
    ++shape.wholePages;
    if (whole != nullptr) whole->push_back(page);
  }
  // A chain that ends cleanly short of the job's pages is a whole file of
  // fewer pages: those go, and a resume past them finds no page to send.
  const bool allWhole = expectedPages != 0 && shape.wholePages >= expectedPages;
  shape.damaged = found == PageFind::Bad && !file.empty() && !allWhole;
  return shape;
}

}  // namespace

TiffShape ReadTiffShape(std::span<const uint8_t> file, uint32_t expectedPages) {
  return walkTiff(file, expectedPages, nullptr);
}

int TiffUpload(std::span<const uint8_t> file, uint32_t& startPage, uint32_t blockSize, UploadSink& sink,
               uint32_t expectedPages, bool* damaged) {
  if (blockSize == 0) return kNotCarried;
  // The pages go as far as the last whole one, which ends the document: a
  // page whose directory links to a page that cannot be read must not leave
  // the device waiting for more.  The chain is walked once, before any
  // page goes; the pages sent are the whole ones it found.
  std::vector<TiffPage> whole;
  const TiffShape shape = walkTiff(file, expectedPages, &whole);
  if (damaged != nullptr) *damaged = shape.damaged;
  if (shape.damaged)
    sink.log(static_cast<int32_t>(shape.wholePages),
             "the page file is damaged after this page: the pages after it are not sent");
  uint32_t g = std::max<uint32_t>(startPage, 1);
  bool pageAccepted = false;
  int result = 0;
  while (g <= shape.wholePages) {
    const TiffPage& pg = whole[g - 1];
    sink.log(static_cast<int32_t>(pg.width), "ImageWidth");
    sink.log(static_cast<int32_t>(pg.length), "ImageLength");
    sink.log(static_cast<int32_t>(pg.compression), "Compression");
    sink.log(static_cast<int32_t>(pg.t4Options), "Group3Option");
    sink.log(static_cast<int32_t>(pg.xResolution), "XResolution");
    sink.log(static_cast<int32_t>(pg.yResolution), "YResolution");
    result = setupWithLogs(sink, g, SendResolutionCode(pg.xResolution, pg.yResolution), TiffPaperCode(pg.width),
                           TiffCoding(pg.compression, pg.t4Options));
    if (result != 0) break;
    sink.log(0, ">>>Page Transfer Start");
    for (uint32_t sent = 0; sent < pg.stripBytes && result == 0;) {
      const uint32_t n = std::min(blockSize, pg.stripBytes - sent);
      const bool last = sent + n == pg.stripBytes;
      const uint16_t flags = !last ? kBlockInPage : g < shape.wholePages ? kLastBlockMorePages : kLastBlockOfDocument;
      result = sink.pageTransfer(file.subspan(pg.stripOffset + sent, n), flags);
      sent += n;
    }
    if (result != 0) {
      sink.log(result, ">>> Page Transfer Error");
      break;
    }
    pageAccepted = true;
    ++g;
    sink.log(0, ">>>Page Transfer End");
  }
  if (result == 0 && shape.damaged && !pageAccepted) result = kTiffReadFailed;
  if (result != 0 && !pageAccepted) return result;
  startPage = g > 1 ? g - 1 : g;
  return 0;
}

bool IsJobFileName(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view tail = name.substr(name.size() - 3);
  return std::tolower(static_cast<unsigned char>(tail[0])) == 'r' &&
         std::tolower(static_cast<unsigned char>(tail[1])) == 'q' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 't';
}

JobFileShape ReadJobFileShape(std::span<const uint8_t> file, uint32_t blockSize, uint32_t expectedPages) {
  JobFileShape shape;
  uint32_t pages = 0;
  bool inPage = false, pageData = false, broken = false;
  const auto pageEnds = [&](size_t at) {
    inPage = false;
    shape.wholePages = pages;
    shape.wholeEnd = at;
  };
  for (size_t pos = 0; pos < file.size() && !broken;) {
    // A record that does not start where it should, or that the file ends
    // inside of, is where a write stopped or the file was overwritten.
    if (file[pos] != kEsc || pos + 3 > file.size()) {
      broken = true;
      break;
    }
    if (file[pos + 1] == '\'' && file[pos + 2] == '1') {
      pos += 3;
      continue;
    }
    const size_t length = plat::bytes::le16(&file[pos + 1]);
    if (pos + 3 + length > file.size() || (length > 1 && file[pos + 3] == 0)) {
      broken = true;
      break;
    }
    const uint8_t letter = length == 0 ? 0 : file[pos + 3];
    if (letter == 'p') {
      // A page top ends the page before it, as the look-ahead reads it.
      if (inPage) pageEnds(pos);
      inPage = true;
      pageData = false;
      ++pages;
    } else if (letter == 'h' && length > 2 && length - 2 > blockSize) {
      broken = true;  // a block too long for one transfer: its page cannot go whole
    } else if (letter == 'h') {
      pageData = true;
    } else if ((letter == 'q' || letter == 0) && inPage) {
      pageEnds(pos + 3 + length);
    }
    pos += 3 + length;
  }
  // The look-ahead ends the document at the file's end, so a last page
  // with data may run to it without its end record; a fax's job file (its
  // page count known) written whole ends its last page, so there the cut
  // fell inside that page.  Pages missing are damage too.
  if (!broken && inPage && pageData && expectedPages == 0) pageEnds(file.size());
  const bool cut = broken || inPage || (expectedPages != 0 && pages < expectedPages);
  // Damage after every page of the job (inside the job-end record, say)
  // loses nothing; an empty file has no page, it is not damaged.
  const bool allWhole = expectedPages != 0 && shape.wholePages >= expectedPages;
  shape.damaged = cut && !file.empty() && !allWhole;
  // A file whole to its end goes whole; one damaged after every page goes
  // up to the end of its last page, so that the look-ahead of that page's
  // last block reads no damaged bytes.
  if (!cut) shape.wholeEnd = file.size();
  return shape;
}

int JobFileUpload(std::span<const uint8_t> whole, uint32_t& startPage, uint32_t blockSize, UploadSink& sink,
                  uint32_t expectedPages, bool* damaged) {
  if (blockSize == 0) return kNotCarried;
  // A damaged file goes only as far as its last whole page, which then ends
  // the document: a page cut short is never sent.
  const JobFileShape shape = ReadJobFileShape(whole, blockSize, expectedPages);
  if (damaged != nullptr) *damaged = shape.damaged;
  if (shape.damaged)
    sink.log(static_cast<int32_t>(shape.wholePages),
             "the job file is damaged after this page: the pages after it are not sent");
  const std::span<const uint8_t> file = whole.first(shape.wholeEnd);
  const uint32_t start = startPage;
  uint32_t page = 0;
  uint32_t x = 0, y = 0, method = 0, paper = 1;
  bool dataSent = false;
  int result = 0;
  size_t pos = 0;
  auto at = [&](size_t i) -> uint8_t { return i < file.size() ? file[i] : 0; };
  while (pos < file.size()) {
    if (file[pos] != kEsc) {
      sink.log(static_cast<int32_t>(pos), "ErrorCheck10 - [Esc] ERROR");
      result = kJobFileMalformed;
      break;
    }
    if (pos + 3 > file.size()) break;  // the file ends inside a record head
    if (file[pos + 1] == '\'' && file[pos + 2] == '1') {  // job start
      sink.dump(file.data() + pos, 3);
      pos += 3;
      continue;
    }
    const size_t length = plat::bytes::le16(&file[pos + 1]);
    if (length == 0) {  // job end
      sink.dump(file.data() + pos, 3);
      pos += 3;
      continue;
    }
    if (pos + 3 + length > file.size()) {
      sink.log(static_cast<int32_t>(pos), "    > error: RQTNﾚｺｰﾄﾞ長異常");
      result = kJobFileMalformed;
      break;
    }
    const uint8_t letter = file[pos + 3];
    const std::span<const uint8_t> data = file.subspan(pos + 4, length - 1);
    // The head goes to the log; a code record's text stays hidden.
    sink.dump(file.data() + pos, letter == 'z' ? 4 : std::min<size_t>(3 + length, 16));
    if (letter == 0 && length > 1) {
      sink.log(static_cast<int32_t>(pos), "ErrorCheck7");
      result = kJobFileMalformed;
      break;
    }
    const uint16_t word = data.size() >= 2 ? plat::bytes::le16(data.data()) : (data.empty() ? 0 : data[0]);
    const uint8_t byte = data.empty() ? 0 : data[0];
    switch (letter) {
      case 'a':
        x = word;
        sink.log(static_cast<int32_t>(x), "XResolution");
        break;
      case 'b':
        y = word;
        sink.log(static_cast<int32_t>(y), "YResolution");
        break;
      case 'd':
        method = byte;
        sink.log(static_cast<int32_t>(method), "CodingMeth");
        break;
      case 'k':
        paper = byte == 19 ? 4 : byte == 36 ? 2 : 1;
        sink.log(static_cast<int32_t>(paper), "PaperSize");
        break;
      case 'p': {
        sink.log(0, "Page Top");
        ++page;
        static constexpr uint16_t kCodings[] = {0x1000, 1, 2, 4};
        bool unknown = method > 3;
        if (unknown) sink.log(static_cast<int32_t>(method), "ErrorCheck2");
        const uint16_t coding = unknown ? 0x1000 : kCodings[method];
        if (page >= start) result = setupWithLogs(sink, page, SendResolutionCode(x, y), paper, coding);
        if (result == 0 && unknown) result = kNotCarried;
        break;
      }
      case 'h': {
        sink.log(0, "Data Send");
        const size_t next = pos + 3 + length;
        uint16_t flags;
        if (at(next + 3) == 0) flags = kLastBlockOfDocument;
        else if (at(next + 3) != 'q') flags = kBlockInPage;
        else {
          const bool endsAfterQ = plat::bytes::le16Padded(file, next + 5) == 0;
          const bool endsAfterF = at(next + 7) == 'f' && plat::bytes::le16Padded(file, next + 11) == 0;
          flags = endsAfterQ || endsAfterF ? kLastBlockOfDocument : kLastBlockMorePages;
        }
        if (page >= start) {
          const std::span<const uint8_t> coded = data.empty() ? data : data.subspan(1);
          if (coded.size() > blockSize) {
            sink.log(static_cast<int32_t>(coded.size()), "    > error: RQTNﾚｺｰﾄﾞ長異常");
            result = kJobFileMalformed;
            break;
          }
          result = sink.pageTransfer(coded, flags);
          if (result != 0) sink.log(result, ">>> Page Transfer Error");
          else dataSent = true;
        }
        break;
      }
      case 'z':
        if (length == 1) sink.log(0, "ErrorCheck12-> FAX-NUMBER Nothing");
        else sink.log(static_cast<int32_t>(length - 1), std::string(std::min<size_t>(length - 1, 64), '*'));
        break;
      default: break;
    }
    if (result != 0) break;
    pos += 3 + length;
  }
  if (result == 0 && shape.damaged && !dataSent) result = kJobFileMalformed;
  if (result != 0 && !dataSent) return result;
  startPage = page;
  return 0;
}

}  // namespace faxsteps
