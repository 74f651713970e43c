// Page output: the drawn surface inverted, centred on the fax page when the
// PPD asks, turned for landscape and compressed into image records by the
// codec images loaded from the driver's own folder.
#include <qtxjbig/qtxjbig.h>
#include <pack32/pack32.h>
#include <pack32c/pack32c.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "device.h"
#include "page_image.h"

namespace renderer {

namespace {

void writeBlock(JobOutput& out, uint8_t flags, const uint8_t* data, size_t n) {
  out.writeByte(0x1B);
  out.writeU16(uint16_t(n + 2));
  out.writeByte('h');
  out.writeByte(flags);
  if (n) out.write(data, n);
}

size_t withoutTrailingZeros(const uint8_t* data, size_t n) {
  while (n && !data[n - 1]) --n;
  return n;
}

void writeImageSize(JobOutput& out, const PageImage& img) {
  out.writeHex("1B050067");
  out.writeU16(uint16_t(img.width));
  out.writeU16(uint16_t(img.height));
}

// The blocks of a coder of the fax codec library, reached through UserData.
struct BlockContext {
  RendererDevice* dev;
  bool first;
};

void codedBlockOut(PACK32CSTR* rec) {
  BlockContext* ctx = nullptr;
  std::memcpy(&ctx, rec->UserData, sizeof ctx);
  writeBlock(ctx->dev->out, ctx->first ? 0x02 : 0x00, rec->lpCBuff, rec->lenCBuff);
  ctx->first = false;
  rec->lenCBuff = 0;
}

// MMR through the fax codec library when the driver has it beside itself:
// the code and its 2048-byte blocks are those of the older codec image,
// which would bring its window layer into the filter process only to code
// the page.  False, with nothing written, when it is not there.
bool compressMmr(RendererDevice& dev, const PageImage& img) {
  CodecImage codec(dev, u"Pack32C.DLL");
  if (!codec.h) return false;
  auto* cmp = codec.entry<uint32_t (*)(PACK32CSTR*)>("COMPRESS");
  if (!cmp) return false;
  std::vector<uint8_t> buffer(2048);
  std::vector<uint16_t> work1(img.width + 5), work2(img.width + 5);
  BlockContext ctx{&dev, true};
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = CODEC_MMR_LSB;
  rec.EolCount = 1;  // the two EOLs of the end of the page
  rec.lpCBuff = buffer.data();
  rec.szCBuff = uint32_t(buffer.size());
  rec.lpIBuff = img.bits;
  rec.PitchIBuff = uint16_t(img.stride * 8);
  rec.HeightIBuff = uint16_t(img.height);
  rec.ImageWidth = uint16_t(img.width);
  rec.ImageHeight = img.height;
  rec.lpWork1 = reinterpret_cast<uint8_t*>(work1.data());
  rec.lpWork2 = reinterpret_cast<uint8_t*>(work2.data());
  rec.CallBack = &codedBlockOut;
  BlockContext* p = &ctx;
  std::memcpy(rec.UserData, &p, sizeof p);
  writeImageSize(dev.out, img);
  if (cmp(&rec) == CODEC_DONE)
    writeBlock(dev.out, ctx.first ? 0x03 : 0x01, buffer.data(), withoutTrailingZeros(buffer.data(), rec.lenCBuff));
  return true;
}

bool compressT4(RendererDevice& dev, const PageImage& img) {
  if (dev.compression == kCodeMmr && compressMmr(dev, img)) return true;
  CodecImage codec(dev, u"Pack32.DLL");
  auto* cmp = codec.entry<uint32_t (*)(PACK32STR*)>("CMPDLL");
  if (!cmp) return true;
  std::vector<uint8_t> buffer(2048);
  std::vector<uint16_t> work1(img.width + 5), work2(img.width + 5);
  PACK32STR rec{};
  rec.Command = CODEC_START;
  switch (dev.compression) {
    case kCodeMr:
      rec.CodingMethod = PACK32_MR_LSB, rec.EolCount = 2, rec.KFactor = 1;
      break;
    case kCodeMmr:
      rec.CodingMethod = PACK32_MMR_LSB, rec.EolCount = 2, rec.KFactor = 0;
      break;
    default:
      rec.CodingMethod = PACK32_MH_LSB, rec.EolCount = 2, rec.KFactor = 0;
      break;
  }
  rec.lpCBuff = buffer.data();
  rec.szCBuff = uint32_t(buffer.size());
  rec.lpIBuff = img.bits;
  rec.PitchIBuff = uint16_t(img.stride * 8);
  rec.HeightIBuff = uint16_t(img.height);
  rec.ImageWidth = uint16_t(img.width);
  rec.PageLines = uint16_t(img.height);
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  writeImageSize(dev.out, img);
  bool first = true;
  // Every answer but done and error calls again; a coder that never ends is
  // stopped after far more calls than any page needs.
  for (uint64_t calls = 0; calls < uint64_t(img.stride) * img.height + 1024; ++calls) {
    const uint32_t status = cmp(&rec);
    if (status == CODEC_OUTPUT_FULL) {
      writeBlock(dev.out, first ? 0x02 : 0x00, buffer.data(), rec.lenCBuff);
      first = false;
      rec.lpCBuff = buffer.data();
      rec.szCBuff = uint32_t(buffer.size());
      rec.Command = CODEC_OUTPUT_FULL;
    } else if (status == CODEC_DONE) {
      writeBlock(dev.out, first ? 0x03 : 0x01, buffer.data(), withoutTrailingZeros(buffer.data(), rec.lenCBuff));
      return true;
    } else if (status == CODEC_BAD_COMMAND) {
      return true;
    } else {
      rec.Command = CODEC_MORE_INPUT;
    }
  }
  return true;
}

bool compressJbig(RendererDevice& dev, const PageImage& img) {
  CodecImage codec(dev, u"QTXJBIG.DLL");
  auto* cmp = codec.entry<uint32_t (*)(PACK32CSTR*)>("CMPJDLL");
  if (!cmp) return true;
  std::vector<uint8_t> buffer(2048), work1(img.stride + 8), work2(img.stride + 8), context(2048);
  BlockContext ctx{&dev, true};
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = CODEC_JBIG_MSB;
  rec.lpCBuff = buffer.data();
  rec.szCBuff = uint32_t(buffer.size());
  rec.lpIBuff = img.bits;
  rec.PitchIBuff = uint16_t(img.stride * 8);
  rec.HeightIBuff = uint16_t(img.height);
  rec.ImageWidth = uint16_t(img.width);
  rec.ImageHeight = img.height;
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  rec.lpContext = context.data();
  rec.TemplateLines = 3;
  rec.AtX = 0;
  rec.TypicalPred = 1;
  rec.StripeLines = 128;
  rec.CallBack = &codedBlockOut;
  BlockContext* p = &ctx;
  std::memcpy(rec.UserData, &p, sizeof p);
  writeImageSize(dev.out, img);
  for (int calls = 0; calls < 1 << 20; ++calls) {
    const uint32_t status = cmp(&rec);
    if (status == CODEC_DONE) {
      writeBlock(dev.out, ctx.first ? 0x03 : 0x01, buffer.data(), withoutTrailingZeros(buffer.data(), rec.lenCBuff));
      return true;
    }
    if (status != CODEC_MORE_INPUT) return true;
    rec.Command = CODEC_MORE_INPUT;
  }
  return true;
}

// Turns the image 90 degrees clockwise by strips of eight rows: strip i
// lands as byte column (c - 1 - i), c the bytes of the turned width.
bool rotate(RendererDevice& dev, const PageImage& src, PageImage& dst, ScopedBits& store) {
  CodecImage codec(dev, u"Pack32.DLL");
  auto* rot = codec.entry<uint32_t (*)(RECT2RTSTR*)>("RECT2RTDLL");
  if (!rot) return false;
  const uint32_t columns = (src.height + 7) / 8;
  dst.width = columns * 8;
  dst.height = (src.width + 15) / 16 * 16;
  dst.stride = (dst.width + 31) / 32 * 4;
  store.p = dev.mem->alloc(size_t(dst.stride) * dst.height, true);
  if (!store.p) return false;
  dst.bits = static_cast<uint8_t*>(store.p);
  const uint32_t stripRow = (src.width + 15) / 16 * 2;
  std::vector<uint8_t> strip(size_t(stripRow) * 8);
  for (uint32_t i = 0; i < columns; ++i) {
    std::fill(strip.begin(), strip.end(), 0);
    for (uint32_t r = 0; r < 8; ++r)
      if (8 * i + r < src.height)
        std::memcpy(&strip[r * stripRow], src.bits + size_t(8 * i + r) * src.stride, std::min(stripRow, src.stride));
    RECT2RTSTR rec{};
    rec.Rotate.Angle = 90;
    rec.Rotate.lpSrcBuff = strip.data();
    rec.Rotate.PitchSrcBuff = uint16_t(stripRow * 8);
    rec.Rotate.HeightSrcBuff = 8;
    rec.Rotate.lpDstBuff = dst.bits + (columns - 1 - i);
    rec.Rotate.PitchDstBuff = uint16_t(dst.stride * 8);
    rec.Rotate.RotateWidth = uint16_t(stripRow * 8);
    rot(&rec);
  }
  return true;
}

// The fixed fax page a drawn page of w x h pixels is centred on, and where
// it goes: the current paper's FAXDimension for the job resolution (the
// 200 dpi pair at 200 dpi, else the higher one), exchanged for landscape.
struct FaxPlacement {
  uint32_t width, height;  // the fax page
  uint32_t x, y;           // the drawn page's top left, on byte boundaries
};

// Nothing when the PPD asks for no fax white, the paper is a size of its own
// (it has no fax page), or the drawn page does not fit on the fax page: the
// page then goes out as drawn.
std::optional<FaxPlacement> faxPlacement(const RendererDevice& dev, uint32_t w, uint32_t h) {
  const ppd::BpdImage& bpd = *dev.bpd;
  if (!bpd.u32(ppd::hdr::kAddFaxWhite) || dev.customPaper) return std::nullopt;
  const uint32_t o = optionAt(bpd, bpd.predefined(ppd::kPageSize), dev.paper.pageSizeOption);
  if (!o) return std::nullopt;
  const int base = dev.resolution == 200 ? 0 : 2;
  uint32_t W = bpd.u32(o + ppd::opt::kFaxDimension + 4 * base);
  uint32_t H = bpd.u32(o + ppd::opt::kFaxDimension + 4 * base + 4);
  if (dev.paper.swapped) std::swap(W, H);
  if (W < w || H < h || W > 0xFFFF || H > 0xFFFF) return std::nullopt;
  const uint32_t x = ((W - w) / 2 + 7) / 8 * 8, y = ((H - h) / 2 + 7) / 8 * 8;
  if (x + w > W || y + h > H) return std::nullopt;
  return FaxPlacement{W, H, x, y};
}

}  // namespace

bool sendPage(RendererDevice& dev) {
  auto& so = dev.surface;
  auto* words = static_cast<uint32_t*>(dev.bits);
  for (size_t i = 0; i < so.cjBits / 4; ++i) words[i] = ~words[i];
  PageImage img{static_cast<uint8_t*>(dev.bits), uint32_t(so.sizlBitmap.cx), uint32_t(so.sizlBitmap.cy),
                uint32_t(so.lDelta)};
  ScopedBits fax{dev.mem}, turned{dev.mem};
  if (const auto at = faxPlacement(dev, img.width, img.height)) {
    PageImage page{nullptr, at->width, at->height, (at->width + 31) / 32 * 4};
    fax.p = dev.mem->alloc(size_t(page.stride) * page.height, true);
    if (!fax.p) return false;
    page.bits = static_cast<uint8_t*>(fax.p);
    for (uint32_t r = 0; r < img.height; ++r) {
      const uint8_t* s = img.bits + size_t(r) * img.stride;
      uint8_t* d = page.bits + size_t(at->y + r) * page.stride + at->x / 8;
      std::memcpy(d, s, (img.width + 7) / 8);
      if (img.width % 8) d[(img.width - 1) / 8] &= uint8_t(0xFF << (8 - img.width % 8));
    }
    img = page;
  }
  if (dev.paper.swapped) {
    PageImage dst;
    if (!rotate(dev, img, dst, turned)) return true;  // not collected without the codec image
    img = dst;
  }
  return composePage(dev, img);
}

bool writeBand(RendererDevice& dev) {
  auto& b = dev.bands;
  const auto& so = dev.surface;
  const uint32_t stride = uint32_t(so.lDelta);
  const uint32_t width = uint32_t(so.sizlBitmap.cx);
  const bool colour = so.iBitmapFormat == plat::ddi::BMF_24BPP;
  // With fax white the page image is the fax page: the drawn rows centred
  // in white rows of the fax page's own stride (white is FF in 24-bit and
  // in one-bit rows alike).
  const auto fax = faxPlacement(dev, width, b.pageHeight);
  const uint32_t outStride = !fax ? stride : colour ? (fax->width * 3 + 3) / 4 * 4 : (fax->width + 31) / 32 * 4;
  const uint64_t imageBytes = fax ? uint64_t(outStride) * fax->height : b.imageBytes;
  const bool firstBand = b.origin == 0;
  if (!b.firstWritten && firstBand) {
    dev.out.writeHex("1B050067");
    dev.out.writeU16(uint16_t(fax ? fax->width : width));
    dev.out.writeU16(uint16_t(fax ? fax->height : b.pageHeight));
  }
  const uint32_t rows = std::min(b.bandHeight, b.pageHeight - std::min(b.origin, b.pageHeight));
  const bool lastBand = b.origin + rows >= b.pageHeight;
  ScopedBits block{dev.mem}, faxRow{dev.mem};
  block.p = dev.mem->alloc(kBandBlockBytes);
  if (!block.p) return false;
  auto* buffer = static_cast<uint8_t*>(block.p);
  const auto* src = static_cast<const uint8_t*>(dev.bits);
  size_t filled = 0;
  auto emit = [&] {
    b.written += filled;
    const bool last = b.written >= imageBytes;
    const uint8_t flags = uint8_t((b.firstWritten ? 0x00 : 0x02) | (last ? 0x01 : 0x00));
    writeBlock(dev.out, flags, buffer, filled);
    b.firstWritten = true;
    filled = 0;
  };
  // Bytes into the block buffer (white when `from` is null), a record each
  // time it fills; rows are cut only there.
  auto put = [&](const uint8_t* from, uint64_t n) {
    for (uint64_t at = 0; at < n;) {
      const size_t k = size_t(std::min<uint64_t>(kBandBlockBytes - filled, n - at));
      if (from) std::memcpy(buffer + filled, from + at, k);
      else std::memset(buffer + filled, 0xFF, k);
      filled += k;
      at += k;
      if (filled == kBandBlockBytes) emit();
    }
  };
  if (!fax) {
    // Rows whole, padding included.
    put(src, uint64_t(rows) * stride);
  } else {
    faxRow.p = dev.mem->alloc(outStride);
    if (!faxRow.p) return false;
    auto* row = static_cast<uint8_t*>(faxRow.p);
    std::memset(row, 0xFF, outStride);
    const uint32_t left = colour ? fax->x * 3 : fax->x / 8;
    const uint32_t drawn = colour ? width * 3 : (width + 7) / 8;
    if (firstBand) put(nullptr, uint64_t(fax->y) * outStride);
    for (uint32_t r = 0; r < rows; ++r) {
      std::memcpy(row + left, src + size_t(r) * stride, drawn);
      // One-bit rows: the bits past the drawn width stay white.
      if (!colour && width % 8) row[left + drawn - 1] |= uint8_t(0xFF >> (width % 8));
      put(row, outStride);
    }
    if (lastBand) put(nullptr, uint64_t(fax->height - fax->y - b.pageHeight) * outStride);
  }
  if (filled) emit();
  return !dev.out.failed();
}

bool compressImage(RendererDevice& dev, const PageImage& img) {
  return dev.compression == kCodeJbig ? compressJbig(dev, img) : compressT4(dev, img);
}

}  // namespace renderer
