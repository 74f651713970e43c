// Stamp files: a plain Windows BMP of the handle's header, whole colour
// table and pixels, followed by the handle's record.  The reader checks
// every size and offset against the file before it allocates or copies.
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/records.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <string>

#include "bitmaps/bitmap.h"
#include "base/gen.h"

namespace zel::bmp {
namespace {

namespace pf = plat::file;

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = sizeof(BITMAPINFOHEADER);
constexpr size_t kHeaders = kFileHeader + kInfoHeader;
constexpr size_t kTrailer = sizeof(ZelBmpRecord);

// Four bytes an entry, and no table from 16 bits up. Reader and writer both size the table here,
// so they agree on where the pixels begin.
int32_t tableBytes(int32_t bitCount) { return bitCount < 16 ? int32_t(4 * tableEntries(bitCount)) : 0; }

// The length written covers headers, table and pixels but not the record behind them, and
// readLayout relies on that. With no table and 300 bytes of pixels, the pixels start at 54 and the
// length reads 354.
void fileHeader(uint8_t out[kFileHeader], uint32_t table, uint32_t pixels) {
  out[0] = 'B';
  out[1] = 'M';
  plat::bytes::putLe32(out + 2, uint32_t(kHeaders) + table + pixels);
  plat::bytes::putLe32(out + 6, 0);
  plat::bytes::putLe32(out + 10, uint32_t(kHeaders) + table);
}

// What the fixed part of a file says, once it is found sound.
struct StampLayout {
  BITMAPINFOHEADER info{};
  uint32_t table = 0;   // bytes of colour table
  uint32_t pixels = 0;  // bytes of pixel data
  bool trailer = false;
};

// Takes only files that end exactly at the last pixel byte or exactly one record later; any other
// length is refused, so no unexplained tail gets through.
bool readLayout(const uint8_t head[kHeaders], uint64_t fileLength, StampLayout& out) {
  plat::bytes::Reader r({head, kHeaders});
  if (r.u16() != 0x4D42) return false;  // "BM"
  uint32_t counted = r.u32();
  r.skip(4);  // reserved words
  uint32_t pixelsAt = r.u32();
  const auto info = r.bytes(kInfoHeader);
  if (!r.ok()) return false;
  std::memcpy(&out.info, info.data(), kInfoHeader);
  const BITMAPINFOHEADER& h = out.info;
  // A negative height, which marks a top-down bitmap, is refused along with zero.
  if (h.biSize != kInfoHeader || h.biPlanes != 1 || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight <= 0 ||
      !heldBitCount(h.biBitCount))
    return false;
  out.table = uint32_t(tableBytes(h.biBitCount));
  out.pixels = h.biSizeImage;
  // Worked out in 64 bits, as large sides would overflow 32. A biSizeImage of 0, which other BMP
  // writers may leave, fails the comparison with the rows below.
  uint64_t rows = gen::rowBytes(h.biBitCount, h.biWidth) * uint64_t(h.biHeight);
  if (pixelsAt != kHeaders + out.table || uint64_t(counted) != kHeaders + out.table + uint64_t(out.pixels) ||
      out.pixels < rows)
    return false;
  uint64_t bitmap = kHeaders + uint64_t(out.table) + out.pixels;
  out.trailer = fileLength == bitmap + kTrailer;
  return out.trailer || fileLength == bitmap;
}

// The record's values, from the trailer when there is one (checked against
// the header), else from the header as a foreign header gives them.
bool takeRecord(const StampLayout& l, const uint8_t* trailer, ZelBmpRecord& r) {
  int32_t n = l.info.biBitCount;
  if (!trailer) {
    // Foreign files get type and colour count from the depth alone: 8 bits give type 5 with 256
    // colours, 1 bit gives type 0 with 2, and 24 bits give type 6 with none.
    r.imgType = n >= 16 ? 6 : n >= 8 ? 5 : n >= 4 ? 4 : 0;
    r.colorCount = n >= 16 ? 0 : n >= 8 ? 256 : n >= 4 ? 16 : 2;
    r.xDpi = dpiOfPels(l.info.biXPelsPerMeter);
    r.yDpi = dpiOfPels(l.info.biYPelsPerMeter);
  } else {
    ZelBmpRecord saved;
    std::memcpy(&saved, trailer, sizeof saved);
    // The saved record must describe the pixels just read: the same byte count, and an image type
    // whose depth matches the header's.
    if (saved.dataSize != l.pixels || typeDepth(saved.imgType) != bitCountDepth(n)) return false;
    // The saved title may fill its field with no terminator, so its length is bounded by the
    // field.
    setTitle(r, std::string_view(saved.title, strnlen(saved.title, sizeof saved.title)));
    r.imgType = saved.imgType;
    r.colorCount = saved.colorCount;
    // A saved resolution of zero or less falls back to the header's pels per metre.
    r.xDpi = saved.xDpi > 0 ? saved.xDpi : dpiOfPels(l.info.biXPelsPerMeter);
    r.yDpi = saved.yDpi > 0 ? saved.yDpi : dpiOfPels(l.info.biYPelsPerMeter);
  }
  r.dataSize = l.pixels;
  r.memKind = ZEL_BMP_MEM_GLOBAL;
  return true;
}

// The fixed headers are judged before anything is allocated, so the sizes used below already agree
// with the file's length. The caller gets the handle only on full success; each later failure
// frees it here.
int32_t loadStamp(ZelBmpHandle** out, const std::string& path) {
  pf::File f;
  if (f.openRead(path) != pf::Status::Ok) return ZEL_BMP_FILE;
  uint64_t length = 0;
  uint8_t head[kHeaders];
  StampLayout l;
  if (f.size(length) != pf::Status::Ok || f.readAt(0, head, kHeaders) != pf::Status::Ok ||
      !readLayout(head, length, l))
    return ZEL_BMP_BAD_FILE;
  auto* h = new (std::nothrow) ZelBmpHandle;
  if (!h) return ZEL_BMP_NO_MEMORY;
  h->header = static_cast<uint8_t*>(iiGlobalAlloc(headerBytes(l.info.biBitCount)));
  h->bits = static_cast<uint8_t*>(iiGlobalAlloc(l.pixels));
  uint8_t trailer[kTrailer];
  if (!h->header || !h->bits) {
    freeHandle(h);
    return ZEL_BMP_NO_MEMORY;
  }
  std::memcpy(h->header, &l.info, kInfoHeader);
  // The order matters: takeRecord comes last because it reads the trailer that the read before it
  // fills.
  if (f.readAt(kHeaders, h->header + kInfoHeader, l.table) != pf::Status::Ok ||
      f.readAt(kHeaders + l.table, h->bits, l.pixels) != pf::Status::Ok ||
      (l.trailer && f.readAt(kHeaders + uint64_t(l.table) + l.pixels, trailer, kTrailer) != pf::Status::Ok) ||
      !takeRecord(l, l.trailer ? trailer : nullptr, h->record)) {
    freeHandle(h);
    return ZEL_BMP_BAD_FILE;
  }
  *out = h;
  return 0;
}

// Bits that are not mapped are an error here; nothing is mapped on the caller's behalf.
int32_t saveStamp(ZelBmpHandle* h, const std::string& path) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (!h->header) return ZEL_BMP_NO_HEADER;
  if (!h->bits) return ZEL_BMP_NOT_MAPPED;
  BITMAPINFOHEADER info = *infoOf(h);
  uint32_t table = uint32_t(tableBytes(info.biBitCount)), pixels = h->record.dataSize;
  // A header whose rows need more than the pixels hold would make a file
  // that no reader can take.
  if (info.biWidth <= 0 || info.biHeight <= 0 || !heldBitCount(info.biBitCount) ||
      gen::rowBytes(info.biBitCount, info.biWidth) * uint64_t(info.biHeight) > pixels)
    return ZEL_BMP_BAD_FORMAT;
  // Only the local copy changes, not the handle's header. The reader takes the pixel size from
  // this field and compares it with the record's dataSize, so both must hold the same number.
  info.biSizeImage = pixels;
  uint8_t head[kFileHeader];
  fileHeader(head, table, pixels);
  const iovec pieces[] = {
      {head, kFileHeader},
      {&info, kInfoHeader},
      {h->header + kInfoHeader, table},
      {h->bits, pixels},
      {&h->record, kTrailer},
  };
  std::string leaf = plat::path::fileNameOf(path), temp;
  pf::File f;
  // The data goes to a temporary file in the target's folder, and the target is replaced only
  // after write, sync and close succeed. A failed write therefore leaves an existing stamp file as
  // it was.
  if (leaf.empty() || pf::createTemp(plat::path::folderOf(path), "." + leaf + ".", temp, f, 0644) != pf::Status::Ok)
    return ZEL_BMP_FILE;
  bool written = f.writePiecesAt(0, pieces) == pf::Status::Ok && f.sync() == pf::Status::Ok;
  // The close stands first so that it runs even when the write has failed.
  written = f.close() == pf::Status::Ok && written;
  int32_t result = !written ? ZEL_BMP_WRITE_FAILED : pf::replace(temp, path) != pf::Status::Ok ? ZEL_BMP_FILE : 0;
  if (result != 0) ::unlink(temp.c_str());
  return result;
}

}  // namespace
}  // namespace zel::bmp

NV_ENTRY int32_t ZelBmpLoadBmpFile(ZelBmpHandle** out, const char* path) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_BMP_NO_HANDLE;
    if (!path) return ZEL_BMP_FILE;
    return zel::bmp::loadStamp(out, path);
  });
}

NV_ENTRY int32_t ZelBmpSaveBmpFile(ZelBmpHandle* handle, const char* path) {
  return plat::guardedEntry(ZEL_BMP_WRITE_FAILED,
                            [&] { return path ? zel::bmp::saveStamp(handle, path) : (handle ? ZEL_BMP_FILE : ZEL_BMP_NO_HANDLE); });
}
