// LoadBmpPage reads 1-bit uncompressed BMP files; WriteBmpMono writes the
// current page as one; WriteBmpGrey writes the grey view as a 4-bit BMP.
#include <algorithm>
#include <cstring>
#include <vector>

#include <plat/bytes.h>
#include "page_files.h"
#include "picture.h"
#include "raw_page.h"

namespace pageglass {

namespace {

constexpr char kOpen[] = "Open";

// An inch is 127/5000 of a metre, so 7875 pixels per metre give 1000125 / 5000 = 200 dpi. The
// product is taken in 64 bits because it can pass 32. Zero and negative values become 1, and large
// ones stop at 65535.
uint16_t dpiOfPixelsPerMetre(int32_t ppm) {
  int64_t dpi = int64_t(ppm) * 127 / 5000;
  if (dpi < 1) return 1;
  return uint16_t(dpi > 0xFFFF ? 0xFFFF : dpi);
}

// The division drops its remainder and so does the one in dpiOfPixelsPerMetre; the 1 added here
// makes the pair come back to the same value. 200 dpi gives 7874 + 1 = 7875, which reads as 200,
// where 7874 would read as 199.
uint32_t pixelsPerMetre(uint32_t dpi) { return dpi * 5000 / 127 + 1; }

// The file header and the 40-byte information header of a bottom-up BMP.
std::vector<uint8_t> bmpHeaders(uint32_t width, uint32_t height, uint16_t bits, uint32_t imageBytes,
                                uint32_t paletteBytes, uint32_t xPpm, uint32_t yPpm) {
  std::vector<uint8_t> h;
  // The pixels start right after the palette: at 62 with the 8 bytes of two entries, at 118 with
  // the 64 bytes of sixteen. The caller must append exactly `paletteBytes` of palette, or this
  // offset points to the wrong place.
  const uint32_t offset = 14 + 40 + paletteBytes;
  h.push_back('B');
  h.push_back('M');
  plat::bytes::appendLe32(h, offset + imageBytes);
  plat::bytes::appendLe32(h, 0);
  plat::bytes::appendLe32(h, offset);
  plat::bytes::appendLe32(h, 40);
  plat::bytes::appendLe32(h, width);
  plat::bytes::appendLe32(h, height);
  plat::bytes::appendLe16(h, 1);
  plat::bytes::appendLe16(h, bits);
  plat::bytes::appendLe32(h, 0);
  plat::bytes::appendLe32(h, imageBytes);
  plat::bytes::appendLe32(h, xPpm);
  plat::bytes::appendLe32(h, yPpm);
  plat::bytes::appendLe32(h, 0);  // colours used: all
  plat::bytes::appendLe32(h, 0);
  return h;
}

}  // namespace

ReadResult LoadBmpPage(const FileContext& ctx, const std::string& source, const std::string& raw) {
  File src;
  if (!openSource(ctx, source, raw, src)) return ReadResult{};
  File out;  // a RawPage file that cannot be made is not reported
  if (!isOk(out.create(raw))) return ReadResult::unchanged();
  // The failures below go through here, so that no half-written RawPage file stays behind.
  auto bad = [&] {
    out.close();
    std::remove(raw.c_str());
    ctx.boxes.show("Cannot Open This BMP File !", kOpen);
    return ReadResult{};
  };
  uint8_t file[14], info[40];
  if (!isOk(src.read(file, 14)) || file[0] != 'B' || file[1] != 'M' || !isOk(src.read(info, 4))) return bad();
  // Later, longer information headers begin with the same 40 bytes.
  const uint32_t infoSize = plat::bytes::le32(info);
  if (infoSize < 40 || infoSize > 1024 || !isOk(src.read(info + 4, 36))) return bad();
  const int32_t width = int32_t(plat::bytes::le32(info + 4));
  const int32_t rawHeight = int32_t(plat::bytes::le32(info + 8));
  const bool topDown = rawHeight < 0;
  // Widened before the sign is turned, as the most negative 32-bit height has no positive
  // counterpart in 32 bits.
  const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
  const uint16_t bits = plat::bytes::le16(info + 14);
  const uint32_t compression = plat::bytes::le32(info + 16);
  if (width <= 0 || width > int32_t(kMaxPageSide) || height <= 0 || height > int64_t(kMaxPageSide) || bits != 1 ||
      compression != 0)
    return bad();
  uint8_t palette0[4];
  if (!isOk(src.seek(14 + infoSize)) || !isOk(src.read(palette0, 4))) return bad();
  const bool invert = palette0[0] == 0;  // entry 0 black: a set bit is white
  const uint32_t pixels = plat::bytes::le32(file + 10);
  // BMP rows fill whole 4-byte units: 1728 pixels take 216 bytes, 1729 take 220.
  const size_t fileRow = (size_t(width) + 31) / 32 * 4;
  const size_t rawRow = rawLineBytes(size_t(width));
  std::vector<uint8_t> line(fileRow);
  for (int64_t y = 0; y < height; ++y) {
    const int64_t stored = topDown ? y : height - 1 - y;
    if (!isOk(src.seek(pixels + uint64_t(stored) * fileRow)) || !isOk(src.read(line.data(), fileRow))) return bad();
    if (invert) {
      for (uint8_t& b : line) b = uint8_t(~b);
    }
    // Comes after the inversion, which also flips the unused bits at the line's end; done earlier,
    // white padding would turn black.
    clearPadding(line.data(), size_t(width), rawRow);
    if (!isOk(out.write(line.data(), rawRow))) return bad();
  }
  if (!isOk(out.close())) return bad();
  ReadResult r;
  r.status = ReadResult::Status::Loaded;
  r.loaded = Loaded::Bmp;
  r.facts.width = uint16_t(width);
  r.facts.height = uint16_t(height);
  r.facts.xResolution = dpiOfPixelsPerMetre(int32_t(plat::bytes::le32(info + 24)));
  r.facts.yResolution = dpiOfPixelsPerMetre(int32_t(plat::bytes::le32(info + 28)));
  r.facts.displayedResolution = r.facts.xResolution;
  return r;
}

bool WriteBmpMono(const FileContext& ctx, const SaveJob& job) {
  const PageFacts& page = job.state.page;
  RawPageReader in;
  File out;
  if (!openCurrentPage(ctx, job, in) || !createFile(ctx, job.output, kOpen, out)) return false;
  const size_t rowBytes = (size_t(page.width) + 31) / 32 * 4;
  std::vector<uint8_t> h = bmpHeaders(page.width, page.height, 1, uint32_t(rowBytes * page.height), 8,
                                      pixelsPerMetre(page.xResolution), pixelsPerMetre(page.yResolution));
  // Entry 0 is white and entry 1 black, so the page's bits go out uninverted and LoadBmpPage takes
  // them back as they are.
  const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  h.insert(h.end(), palette, palette + 8);
  bool ok = isOk(out.write(h.data(), h.size()));
  // The RawPage file runs from the top; the BMP rows from the bottom.
  std::vector<uint8_t> all(in.lineBytes() * page.height);
  in.read(all.data(), page.height);
  std::vector<uint8_t> row(rowBytes);
  for (int y = page.height - 1; ok && y >= 0; --y) {
    std::fill(row.begin(), row.end(), uint8_t(0));
    std::memcpy(row.data(), &all[size_t(y) * in.lineBytes()], std::min(rowBytes, in.lineBytes()));
    ok = isOk(out.write(row.data(), rowBytes));
  }
  // close() stands first so that it runs even after a failed write, and its own failure also fails
  // the save.
  ok = isOk(out.close()) && ok;
  return finishSave(ctx, job, ok);
}

bool WriteBmpGrey(const FileContext& ctx, const SaveJob& job) {
  if (!job.picture || !job.picture->grey || !job.picture->valid()) {
    ctx.boxes.show("File Not Found !", kOpen);
    return false;
  }
  File out;
  if (!createFile(ctx, job.output, kOpen, out)) return false;
  const Picture& p = *job.picture;
  // The picture's header is used as a 40-byte information header and its palette. The resolutions
  // are read at bytes 24 and 28, and everything from byte 40 is copied, which must be the 64
  // palette bytes (16 entries of 4) that the pixel offset counts on.
  std::vector<uint8_t> h = bmpHeaders(uint32_t(p.columns), uint32_t(p.rows), 4, uint32_t(p.bits.size()), 64,
                                      plat::bytes::le32(&p.header[24]), plat::bytes::le32(&p.header[28]));
  h.insert(h.end(), p.header.begin() + 40, p.header.end());
  bool ok = isOk(out.write(h.data(), h.size())) && isOk(out.write(p.bits.data(), p.bits.size()));
  ok = isOk(out.close()) && ok;
  return finishSave(ctx, job, ok);
}

}  // namespace pageglass
