#include "tiff_read.h"

#include <plat/file.h>
#include <sheetkit/sheetkit.h>

#include <cstring>
#include <new>

#include "img_log.h"
#include "bytes.h"
#include "tiff_view.h"

namespace sheetkit {

WholeFile readWholeFile(const std::string& path, Bytes& out) {
  using plat::file::Status;
  switch (plat::file::readWhole(path, out)) {
    case Status::Ok: return WholeFile::Ok;
    case Status::NoMemory: return WholeFile::NoMemory;
    case Status::IoError:
    case Status::EndOfFile: return WholeFile::ReadFailed;
    default: return WholeFile::OpenFailed;
  }
}

namespace {

constexpr const char* kReadPrefix = "IMTTiffRead     :";
// The value area behind the directory of a strip-first page: XResolution at
// +0, YResolution at +8, Software (40 bytes) at +16 and DateTime (20 bytes)
// at +56, counted from the end of the next-directory field.
constexpr size_t kValueArea = 76;

// True when the directory's resolutions, software and date texts sit in the
// 76-byte value area right behind it, as the strip-first writer puts them.
bool valuesBehindDirectory(const TiffView& view, const Ifd& ifd) {
  const size_t area = ifd.offset + ifd.bytes();
  struct Place {
    uint16_t tag;
    size_t at;
  } const places[] = {{tiff::kXResolution, area},
                      {tiff::kYResolution, area + 8},
                      {tiff::kSoftware, area + 16},
                      {tiff::kDateTime, area + 56}};
  for (const Place& p : places) {
    auto e = view.find(ifd, p.tag);
    if (!e || !valueIsOffset(*e) || e->offset != p.at) return false;
  }
  return true;
}

struct StripFirstPage {
  Ifd ifd;
  uint32_t strip = 0;
  uint32_t stripBytes = 0;
  size_t block() const { return ifd.bytes() + kValueArea; }
};

// Adds `position` as the new value of the entry with `tag` in the directory
// block that now starts at `blockAt` (only where the value is an offset).
void setOffset(Bytes& out, const TiffView& from, const Ifd& ifd, size_t blockAt, uint16_t tag, uint32_t position) {
  auto e = from.find(ifd, tag);
  if (!e || (tag != tiff::kStripOffsets && !valueIsOffset(*e))) return;
  plat::bytes::putLe32(&out[blockAt + (e->position - ifd.offset) + 8], position);
}

}  // namespace

Rearranged moveStripsBehindDirectories(Bytes& image, int* moved) {
  if (moved) *moved = 0;
  TiffView view(image);
  std::vector<StripFirstPage> pages;
  tiff::DirectoryWalk walk = view.walk();
  for (Ifd ifd; walk.next(ifd);) {
    const uint32_t offset = ifd.offset;
    auto strip = view.number(ifd, tiff::kStripOffsets);
    auto count = view.number(ifd, tiff::kStripByteCounts);
    // A page written directory first ends the walk: with pages before it
    // the layouts are mixed, and the file is left alone.  So is a file
    // whose strips come first but whose values lie elsewhere (as other
    // writers place them): its offsets are right as they stand.
    if (!strip || !count || *strip >= offset || !valuesBehindDirectory(view, ifd)) return Rearranged::Unchanged;
    StripFirstPage page{ifd, *strip, *count};
    if (uint64_t(*strip) + *count > offset || offset + page.block() > image.size()) return Rearranged::Damaged;
    pages.push_back(page);
  }
  if (walk.end() != tiff::DirectoryWalk::End::Zero) return pages.empty() ? Rearranged::Unchanged : Rearranged::Damaged;
  if (pages.empty()) return Rearranged::Unchanged;

  const Bytes copy = image;
  view = TiffView(copy);
  size_t out = 8, link = 4;
  for (const StripFirstPage& p : pages) {
    const size_t block = p.block(), n = p.ifd.count;
    if (out + block + p.stripBytes > image.size()) return Rearranged::Damaged;
    std::memcpy(&image[out], &copy[p.ifd.offset], block);
    std::memcpy(&image[out + block], &copy[p.strip], p.stripBytes);
    setOffset(image, view, p.ifd, out, tiff::kStripOffsets, uint32_t(out + block));
    setOffset(image, view, p.ifd, out, tiff::kXResolution, uint32_t(out + 12 * n + 6));
    setOffset(image, view, p.ifd, out, tiff::kYResolution, uint32_t(out + 12 * n + 14));
    setOffset(image, view, p.ifd, out, tiff::kSoftware, uint32_t(out + 12 * n + 22));
    setOffset(image, view, p.ifd, out, tiff::kDateTime, uint32_t(out + 12 * n + 62));
    plat::bytes::putLe32(&image[link], uint32_t(out));
    link = out + 2 + 12 * n;
    out += block + p.stripBytes;
    writeImgLog(1, "%%%%%% CONVERT(TAG<->DATA) %%%%%%");
    if (moved) ++*moved;
  }
  return Rearranged::Moved;
}

int32_t IMTTiffRead(const std::string& path, Bytes& image) {
  auto fail = [&](int32_t code, const char* message) {
    imgLog(code, message, kReadPrefix);
    image.clear();
    return code;
  };
  switch (readWholeFile(path, image)) {
    case WholeFile::Ok: break;
    case WholeFile::OpenFailed: return fail(IMG_ERR_FILE, "%sTIFFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ");
    case WholeFile::NoMemory: return fail(IMG_ERR_MEMORY, "%sﾒﾓﾘ獲得ｴﾗｰ");
    case WholeFile::ReadFailed: return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙﾘｰﾄﾞｴﾗｰ");
  }
  if (!TiffView(image).littleEndian()) return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙ形式ｴﾗｰ");
  Rearranged r;
  try {
    r = moveStripsBehindDirectories(image);
  } catch (const std::bad_alloc&) {
    return fail(IMG_ERR_MEMORY, "%sﾃﾝﾎﾟﾗﾘﾃﾞｰﾀﾒﾓﾘ獲得ｴﾗｰ");
  }
  if (r == Rearranged::Damaged) return fail(IMG_ERR_READ, "%sTIFFﾌｧｲﾙ形式ｴﾗｰ");
  imgLog(IMG_OK, "%sSuccess", kReadPrefix);
  return IMG_OK;
}

}  // namespace sheetkit
