// What the next image looks like (DAT_IMAGEINFO), its frame on the page
// (DAT_IMAGELAYOUT) and the palette of a palette image (DAT_PALETTE8), all
// from ScanHost's current settings and the table copied at the open.
#include "geometry.h"
#include "containers.h"
#include "image_types.h"
#include "link.h"
#include "log.h"
#include "transfers.h"

#include <plat/bytes.h>
#include <plat/ipc.h>
#include <plat/message.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scansource {

namespace {

using scanner::DevIfColorPalette;
using scanner::DIF_GETCLRPAL;
using scanner::kDevIfColorPalette;
using scanner::kMaxPapers;
using scanner::ScanParaBlock;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

// Six significant digits without trailing zeros: 300 gives "300" and 203.2 gives "203.2".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The current settings with a usable image type and resolution; false
// with TWCC_OPERATIONERROR.
bool currentSettings(TwnIfSession& s, ScanParaBlock& para) {
  // The fetch must come first, because SettingsFit judges what it filled in. A true result is what
  // lets the callers index Types and Resolutions with the numbers in para.Head.
  if (FetchScanSettings(para) && SettingsFit(s.DevInfo, para)) return true;
  s.Fail(TWCC_OPERATIONERROR);
  return false;
}

// Both indexes are used unchecked, so para must already have passed currentSettings. The reference
// points into the session's own table, not into para.
const ScanResEntry& resolutionOf(const TwnIfSession& s, const ScanParaBlock& para) {
  return s.DevInfo.Types[para.Head.ImageType].Resolutions[para.Head.Resolution];
}

TW_UINT16 units(const TwnIfSession& s) { return s.CapValues.UnitsList.current(); }

// The paper of the settings, in millimetres; false when the table has no
// such paper.
bool paperOf(const TwnIfSession& s, const ScanParaBlock& para, int32_t& width, int32_t& length) {
  const size_t papers = std::min<size_t>(s.DevInfo.PaperNum, kMaxPapers);
  // A device without paper sizes reports index 0 over its largest area.
  if (papers == 0 && para.PaperSize == 0) {
    // Clamped before the cast, so that a size above INT32_MAX does not turn negative and fail the
    // test at the end.
    width = static_cast<int32_t>(std::min<uint32_t>(s.DevInfo.MaxWidth, INT32_MAX));
    length = static_cast<int32_t>(std::min<uint32_t>(s.DevInfo.MaxHeight, INT32_MAX));
  } else if (para.PaperSize < papers) {
    width = s.DevInfo.PaperWidth[para.PaperSize];
    length = s.DevInfo.PaperHeight[para.PaperSize];
  } else {
    return false;
  }
  // An entry of zero or negative size counts as no paper, so callers can divide the page into
  // pixels without testing the sign.
  return width > 0 && length > 0;
}

// Copies from the session to the answer only; layoutSet goes the other way, so a number the
// application sets comes back on a later get.
void numbers(TwnIfSession& s, TW_IMAGELAYOUT& layout) {
  layout.DocumentNumber = s.DocumentNumber;
  layout.PageNumber = s.PageNumber;
  layout.FrameNumber = s.FrameNumber;
}

void layoutGet(TwnIfSession& s, const ScanParaBlock& para, TW_IMAGELAYOUT& layout) {
  const ScanResEntry& r = resolutionOf(s, para);
  layout.Frame = FrameOfArea(para.Area, DotsPerInch(r, true), DotsPerInch(r, false), units(s));
  numbers(s, layout);
  // Has to follow numbers(), which writes the plain PageNumber. With PageNumber 1 and XferImages 2
  // the answer is page 3, while the session's own number stays 1.
  layout.PageNumber = s.PageNumber + s.XferImages;
  s.Succeed();
}

// Only the answer is filled: neither the host's settings nor the session's numbers change. Left
// and Top stay 0 from the clearing of the frame.
void layoutDefault(TwnIfSession& s, int32_t width, int32_t length, TW_IMAGELAYOUT& layout) {
  layout.Frame = {};
  layout.Frame.Right = MakeFix32(PaperEdge(width, units(s)));
  layout.Frame.Bottom = MakeFix32(PaperEdge(length, units(s)));
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
  s.Succeed();
}

// para is taken by value, so the new area is built in a private copy and takes effect only through
// StoreScanSettings.
void layoutReset(TwnIfSession& s, ScanParaBlock para, int32_t width, int32_t length, TW_IMAGELAYOUT& layout) {
  const ScanResEntry& r = resolutionOf(s, para);
  const double x = DotsPerInch(r, true), y = DotsPerInch(r, false);
  const uint32_t w = PagePixels(width, x), l = PagePixels(length, y);
  // Without this test, w - 1 or l - 1 below would wrap to 4294967295.
  if (w == 0 || l == 0) return s.Fail(TWCC_OPERATIONERROR);
  // Area edges are inclusive. A page 210 mm wide at 300 dpi is 2480 pixels, so Right is 2479,
  // while the frame below is computed from the full 2480.
  para.Area = {0, 0, w - 1, l - 1};
  if (!StoreScanSettings(para)) return s.Fail(TWCC_OPERATIONERROR);
  layout.Frame = FrameOfPixels(0, 0, w, l, x, y, units(s));
  // Reached only once the host has taken the area, so a refused reset keeps the old numbers. It
  // must precede numbers(), which copies them into the answer.
  s.DocumentNumber = s.PageNumber = s.FrameNumber = 1;
  numbers(s, layout);
  s.Succeed();
}

// Converting a double outside the range of uint32_t is undefined in C++, so both ends are cut off
// first: -3.5 gives 0, 12.9 gives 12.
uint32_t truncated(double v) { return v <= 0 ? 0 : v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v); }

// Applies the application's frame, or the whole page when CheckFrame refuses it. Both cases then
// share the store and the answer below, so the caller's layout is rewritten with the frame that
// was really set.
void layoutSet(TwnIfSession& s, ScanParaBlock para, int32_t width, int32_t length, TW_IMAGELAYOUT& layout) {
  const ScanResEntry& r = resolutionOf(s, para);
  const double x = DotsPerInch(r, true), y = DotsPerInch(r, false);
  FrameCheck c = CheckFrame(layout.Frame, x, y, units(s), width, length);
  const auto whole = [](double v) { return std::to_string(static_cast<int64_t>(v)); };
  TwnIfLog("[Twain I/F] Layout is : Left = " + whole(c.left) + " Right = " + whole(c.right) + " Top = " +
           whole(c.top) + " Bottom = " + whole(c.bottom) + " (Width = " + whole(std::round(c.right - c.left)) +
           " Legnth = " + whole(std::round(c.bottom - c.top)) + ")");
  TwnIfLog("[Twain I/F] Max size is : Width = " + std::to_string(c.maxWidth) +
           " Length = " + std::to_string(c.maxLength));
  if (c.accepted) {
    TwnIfLog("[Twain I/F] Layout size OK!");
    s.Succeed();
  } else {
    TwnIfLog("[Twain I/F] Layout size NG!! & default size set");
    c.left = c.top = 0;
    c.right = c.maxWidth;
    c.bottom = c.maxLength;
    // No return here: the application gets TWCC_BADVALUE, yet the full page is still stored and
    // reported back in layout.Frame.
    s.Fail(TWCC_BADVALUE);
  }
  if (c.right < 1 || c.bottom < 1) return s.Fail(TWCC_OPERATIONERROR);  // a page without pixels
  // One is taken off because the area's last pixel is inclusive. A right edge of 850.7 is stored
  // as 849, from 849.7 truncated.
  para.Area = {truncated(c.left), truncated(c.top), truncated(c.right - 1), truncated(c.bottom - 1)};
  TwnIfLog("[Twain I/F] Image Layout");
  TwnIfLog("\t\t\tLeft = " + std::to_string(para.Area.Left) + ", Right = " + std::to_string(para.Area.Right) +
           ", Top = " + std::to_string(para.Area.Top) + ", Bottom = " + std::to_string(para.Area.Bottom));
  if (!StoreScanSettings(para)) {
    TwnIfLog("[Twain I/F] Error return is DIF_SETSNPR message.");
    return s.Fail(TWCC_OPERATIONERROR);
  }
  TwnIfLog("[Twain I/F] Success return is DIF_SETSNPR message.");
  // Computed from the untruncated pixels rather than from para.Area, so the fractions that the
  // storing dropped do not shift the frame the application reads.
  layout.Frame = FrameOfPixels(c.left, c.top, c.right, c.bottom, x, y, units(s));
  // The application's numbers are adopted after a refused frame too, but not when the host rejects
  // the settings.
  s.DocumentNumber = layout.DocumentNumber;
  s.PageNumber = layout.PageNumber;
  s.FrameNumber = layout.FrameNumber;
}

}  // namespace

// Relies on GeometryOf instead of currentSettings, so an empty area or an oversized image fails
// here as well. Nothing is written to out before that test has passed.
void ImageInfo(TwnIfSession& s, TW_IMAGEINFO& out) {
  ScanParaBlock para;
  ImageGeometry g;
  if (!FetchScanSettings(para) || !GeometryOf(s.DevInfo, para, g)) return s.Fail(TWCC_OPERATIONERROR);
  const ScanResEntry& r = *g.resolution;
  const TW_UINT16 unit = units(s);
  out.XResolution = MakeFix32(ResolutionInUnit(r, true, unit));
  out.YResolution = MakeFix32(ResolutionInUnit(r, false, unit));
  // Logged only when the entry itself is in dots per inch, since the raw table values are printed
  // with that unit.
  if (unit == TWUN_INCHES && r.Unit == 1) {
    TwnIfLog("[Twain I/F] Image Info");
    TwnIfLog("\t\t\tXResolution = " + number(r.XResolution) + "(dpi)/YResolution = " + number(r.YResolution) +
             "(dpi)");
  }
  out.ImageWidth = static_cast<TW_INT32>(g.width);
  out.ImageLength = static_cast<TW_INT32>(g.length);
  TwnIfLog("\t\t\tWidth = " + std::to_string(g.width) + "(pixel) / Length = " + std::to_string(g.length) + "(pixel)");
  const ScanTypeEntry& e = *g.type;
  out.SamplesPerPixel = e.SamplesPerPixel;
  // Cleared in full because the loop sets only the samples in use: three samples of 8 bits give 8,
  // 8, 8 and five zeros. The limit of 8 is the size of TWAIN's array.
  std::fill(std::begin(out.BitsPerSample), std::end(out.BitsPerSample), TW_INT16{0});
  for (size_t i = 0; i < std::min<size_t>(e.SamplesPerPixel, 8); ++i) out.BitsPerSample[i] = e.BitsPerSample[i];
  out.BitsPerPixel = e.BitDepth;
  out.Planar = s.CapValues.PlanarChunkyList.current() == TWPC_PLANAR ? 1 : 0;
  out.PixelType = static_cast<TW_INT16>(PixelTypeOf(e.PixelType));
  out.Compression = s.CapValues.CompressionList.current();
  s.Succeed();
}

// The settings are fetched from the host anew on each call, and the session's table supplies the
// rest.
void ImageLayout(TwnIfSession& s, TW_UINT16 msg, TW_IMAGELAYOUT& layout) {
  ScanParaBlock para;
  if (!currentSettings(s, para)) return;
  // Answered before the paper lookup, so the current frame can be read even when the settings name
  // no known paper.
  if (msg == MSG_GET) return layoutGet(s, para, layout);
  int32_t width = 0, length = 0;
  if (!paperOf(s, para, width, length)) return s.Fail(TWCC_OPERATIONERROR);
  switch (msg) {
    case MSG_GETDEFAULT: return layoutDefault(s, width, length, layout);
    case MSG_RESET: return layoutReset(s, para, width, length, layout);
    // Whatever message is left counts as a set, so a caller must pass only messages this operation
    // supports.
    default: return layoutSet(s, para, width, length, layout);
  }
}

// Asks the host for the colours through a named shared mapping: the image type goes in, the
// message is sent, and byte 0 of the same mapping tells whether the entries are filled. The
// caller's record is left untouched on failure.
void Palette8(TwnIfSession& s, TW_UINT16 msg, TW_PALETTE8& out) {
  ScanParaBlock para;
  if (!currentSettings(s, para)) return;
  const ScanTypeEntry& e = s.DevInfo.Types[para.Head.ImageType];
  if (e.PixelType != 3) return s.Fail(TWCC_BADPROTOCOL);
  // Both objects must outlive the loop at the end, because colors points straight into the mapped
  // view.
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  if (plat::ipc::FileMapping::create(kDevIfColorPalette, sizeof(DevIfColorPalette), mapping) !=
          plat::ipc::Result::Ok ||
      mapping.size() < sizeof(DevIfColorPalette) || mapping.map(view) != plat::ipc::Result::Ok ||
      view.size() < sizeof(DevIfColorPalette))
    return s.Fail(TWCC_OPERATIONERROR);
  uint8_t* p = view.data();
  // Clears any earlier status, so that a 1 in byte 0 can only come from this request. The image
  // type must be written after it.
  std::memset(p, 0, sizeof(DevIfColorPalette));
  p[offsetof(DevIfColorPalette, ImageType)] = e.ImageType;
  if (plat::message::sendMessage(s.hDevIF, DIF_GETCLRPAL, 0, 0) != plat::ipc::Result::Ok || p[0] != 1)
    return s.Fail(TWCC_OPERATIONERROR);
  const uint16_t count = plat::bytes::le16(p + offsetof(DevIfColorPalette, Count));
  if (count > 256) return s.Fail(TWCC_OPERATIONERROR);  // more than the record's room
  const uint8_t* colors = p + offsetof(DevIfColorPalette, Entries);
  const TW_UINT16 flavor = s.CapValues.PixelFlavorList.current();
  // An empty palette has no first entry to read; it is returned with NumColors 0 and without
  // inversion.
  const uint8_t first = count ? colors[0] : 0;
  bool invert = false;
  if (e.ImageType == 0 && count) {
    // For MSG_GET the colours are inverted when entry 0 disagrees with the flavor: vanilla wants
    // it white, so a first red of 0 inverts; otherwise black is wanted, so 0xFF inverts.
    const bool asGet = flavor == TWPF_VANILLA ? first == 0 : first == 0xFF;
    const bool asDefault = flavor == TWPF_VANILLA ? first == 0xFF : first == 0;
    invert = msg == MSG_GET ? asGet : asDefault;
  }
  out = {};
  out.NumColors = count;
  out.PaletteType = TWPA_RGB;
  for (uint16_t i = 0; i < count; ++i) {
    // XOR with 0xFF inverts a channel and XOR with 0 keeps it: 0x12 becomes 0xED or stays 0x12.
    const uint8_t mask = invert ? 0xFF : 0;
    // Entries are packed three bytes each, so colour 2 comes from bytes 6, 7 and 8.
    out.Colors[i] = {static_cast<TW_UINT8>(i), static_cast<TW_UINT8>(colors[3 * i] ^ mask),
                     static_cast<TW_UINT8>(colors[3 * i + 1] ^ mask), static_cast<TW_UINT8>(colors[3 * i + 2] ^ mask)};
  }
  s.Succeed();
}

}  // namespace scansource
