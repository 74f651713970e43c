// The three image transfers: native (a packed bitmap in global memory),
// buffered memory (strips in the application's buffers) and file (through
// the image file library that drvcfg.cfg names), each asking ScanHost for
// lines through the strip request, and the ends of an image and a batch.
#include "geometry.h"
#include "link.h"
#include "log.h"
#include "strip.h"
#include "transfers.h"

#include <scanner/image_file.h>

#include <plat/global_memory.h>
#include <plat/library.h>

#include <cstdio>
#include <cstring>

namespace scansource {

namespace {

using scanner::DIF_SCANCANCEL;
using scanner::DIF_UICANCEL;
using scanner::DIF_UIRESTART;
using scanner::DIF_UISUCCESS;
using scanner::ScanParaBlock;
using scanner::ScribeCloseFileFn;
using scanner::ScribeColorMap;
using scanner::ScribeDeleteFileFn;
using scanner::ScribeOpenFileFn;
using scanner::ScribeScanAccessParam;
using scanner::ScribeScanOpenParam;
using scanner::ScribeWriteColorMapFn;
using scanner::ScribeWriteFileFn;
using Outcome = StripScan::Outcome;

constexpr uint32_t kFileStripBytes = 65536;

std::string dump(const char* name, uint64_t value) { return std::string("\t\t\t") + name + std::to_string(value); }

// The current settings and their image; false with TWCC_OPERATIONERROR.
bool currentImage(TwnIfSession& s, ScanParaBlock& para, ImageGeometry& g) {
  if (!FetchScanSettings(para) || !GeometryOf(s.DevInfo, para, g)) {
    s.Fail(TWCC_OPERATIONERROR);
    return false;
  }
  return true;
}

// Lines already delivered: the panel and the device are told to stop.
void stopDelivery(bool delivered) {
  if (!delivered) return;
  PostToHost(DIF_UICANCEL);
  PostToHost(DIF_SCANCANCEL);
}

// The end of a request that brought no lines: the batch ends in state 5
// (except for a request that was never taken, which changes nothing but
// the codes).
void requestFailed(TwnIfSession& s, Outcome o, uint8_t status, bool delivered) {
  // Delivered never gets here, so the default branch stands for Broken and Unreadable.
  switch (o) {
    case Outcome::NotTaken:
      stopDelivery(delivered);
      return s.Fail(TWCC_OPERATIONERROR);
    case Outcome::Stopped:
      s.PendingXfers = 0;
      s.MemLinesDone = 0;
      // 2 is also the value that request() puts in the record before the send, so a host that
      // finishes without setting a result is treated as a cancel.
      if (status == 1 || status == 2) {
        s.ReturnCode = TWRC_CANCEL;
        s.ConditionCode = TWCC_SUCCESS;
      } else {
        s.Fail(TWCC_OPERATIONERROR);
      }
      PostToHost(DIF_UIRESTART);
      s.State = 5;
      return;
    default:
      // The cancel sequence; a host that went away or answered beyond the
      // request is a failure, an unreadable strip a cancel.
      s.PendingXfers = 0;
      s.MemLinesDone = 0;
      PostToHost(DIF_UICANCEL);
      PostToHost(DIF_SCANCANCEL);
      PostToHost(DIF_UIRESTART);
      s.State = 5;
      if (o == Outcome::Broken) {
        // Records in the session that this failure has already told the application of the lost
        // host.
        s.HostLossReported = true;
        return s.Fail(TWCC_OPERATIONERROR);
      }
      s.ReturnCode = TWRC_CANCEL;
      s.ConditionCode = TWCC_SUCCESS;
      return;
  }
}

// Shared by all three transfers once the last line is delivered. It counts the image first and
// then compares, so with an XferCount of 3 the third image makes 3 == 3 and ends the batch even
// though the host has more pages.
void endOfImage(TwnIfSession& s, bool morePages) {
  ++s.XferImages;
  if (morePages) {
    if (int32_t{s.XferImages} == int32_t{s.CapValues.XferCount}) {
      s.PendingXfers = 0;
      // The host still has pages, so the scan must be cancelled as well; the branch without more
      // pages has nothing to cancel.
      PostToHost(DIF_SCANCANCEL);
      PostToHost(DIF_UISUCCESS);
      PostToHost(DIF_UIRESTART);
    } else {
      // TWAIN's value for more images to come, their number unknown.
      s.PendingXfers = -1;
    }
  } else {
    s.PendingXfers = 0;
    PostToHost(DIF_UISUCCESS);
    PostToHost(DIF_UIRESTART);
  }
  s.ReturnCode = TWRC_XFERDONE;
  s.ConditionCode = TWCC_SUCCESS;
  s.State = 7;
}

// Meaningful only after a delivered request, because it looks at the first colour that the host
// put in the record.
bool inverts(const TwnIfSession& s, const ImageGeometry& g, const StripScan& strip) {
  return FlavorInverts(g.colorKind, s.CapValues.PixelFlavorList.current(), strip.colors()[0][0]);
}

void logFlavor(const TwnIfSession& s, const StripScan& strip) {
  const bool vanilla = s.CapValues.PixelFlavorList.current() == TWPF_VANILLA;
  TwnIfLog(vanilla ? "[Twain I/F] Pixel Flaver = TWPF_VANILLA" : "[Twain I/F] Pixel Flaver = TWPF_CHOCOLATE");
  TwnIfLog(strip.colors()[0][0] == 0xFF ? "[Twain I/F] 0 = White" : "[Twain I/F] 0 = Black");
}

// The colours that a transfer delivers: those of the strip, the first two
// exchanged when the bytes were inverted.
void deliveredColors(const StripScan& strip, bool inverted, uint8_t (&out)[256][3]) {
  std::memcpy(out, strip.colors(), sizeof out);
  // Inverting a 1-bit image turns index 0 into 1 and back, so its two colours must change places
  // for each pixel to keep its look. With entries white and black, a white pixel's 0 becomes 1,
  // and entry 1 is now white.
  if (inverted) std::swap(out[0], out[1]);
}

void logMemXfer(const char* title, const TW_IMAGEMEMXFER& x) {
  TwnIfLog(std::string("\t\t\t") + title);
  TwnIfLog(dump("BytesPerRow = ", x.BytesPerRow));
  TwnIfLog(dump("Colums = ", x.Columns));
  TwnIfLog(dump("Rows = ", x.Rows));
  TwnIfLog(dump("XOffset = ", x.XOffset));
  TwnIfLog(dump("YOffset = ", x.YOffset));
  TwnIfLog(dump("BytesWritten = ", x.BytesWritten));
}

std::string hexAddress(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

// The five entries of the image file library, bound by name.
struct ImageFileLibrary {
  // Held beside the pointers because they are addresses inside the library and are of use only
  // while it stays loaded.
  plat::Library lib;
  ScribeOpenFileFn open = nullptr;
  ScribeWriteFileFn write = nullptr;
  ScribeCloseFileFn close = nullptr;
  ScribeDeleteFileFn remove = nullptr;
  ScribeWriteColorMapFn writeColorMap = nullptr;

  bool load(const std::string& path) {
    lib = plat::Library::load(path);
    open = lib.function<ScribeOpenFileFn>("ScribeOpenFile");
    write = lib.function<ScribeWriteFileFn>("ScribeWriteFile");
    close = lib.function<ScribeCloseFileFn>("ScribeCloseFile");
    remove = lib.function<ScribeDeleteFileFn>("ScribeDeleteFile");
    writeColorMap = lib.function<ScribeWriteColorMapFn>("ScribeWriteColorMap");
    // One missing entry fails the whole load, so ImageFileXfer can call all five without testing
    // them.
    return open && write && close && remove && writeColorMap;
  }
};

// A fixed global block, freed with this object.
struct GlobalBlock {
  plat::memory::Global handle = 0;
  ~GlobalBlock() { plat::memory::globalFree(handle); }
};

}  // namespace

// Reports the same limits that ImageMemXfer later holds the application's buffer to, as both take
// them from MemoryBufferSizes for the current settings. On failure out is left untouched.
void SetupMemXfer(TwnIfSession& s, TW_SETUPMEMXFER& out) {
  ScanParaBlock para;
  ImageGeometry g;
  if (!currentImage(s, para, g)) return;
  out = MemoryBufferSizes(g.bytesPerRow, g.length);
  TwnIfLog("[Twain I/F] Setup Memory Transfer");
  TwnIfLog("\t\t\tMinimum Buffer Size = " + std::to_string(out.MinBufSize) + "byte, Maximum Buffer Size = " +
           std::to_string(out.MaxBufSize) + "byte, Preferred Buffer Size = " + std::to_string(out.Preferred) + "byte");
  s.Succeed();
}

// Delivers one strip for each call, with MemLinesDone in the session as the position between
// calls. For an image of 100 lines and a buffer of 40, three calls bring 40, 40 and 20 lines; the
// first two return success and the third ends the image.
void ImageMemXfer(TwnIfSession& s, TW_IMAGEMEMXFER& x) {
  logMemXfer("TW_IMAGEMEMXFER Structure (Before set)", x);
  ScanParaBlock para;
  ImageGeometry g;
  if (!currentImage(s, para, g)) return;
  const uint32_t b = g.bytesPerRow, l = g.length;
  const TW_SETUPMEMXFER sizes = MemoryBufferSizes(b, l);
  TwnIfLog("[Twain I/F] Buffered Memory Transfer");
  TwnIfLog(dump("Buffer Size = ", x.Memory.Length) + "byte");
  TwnIfLog("\t\t\tScan Image Size : Pixels of 1line = " + std::to_string(g.width) +
           "pixels, Bytes of 1line = " + std::to_string(b) + "bytes, Lines = " + std::to_string(l) + "Lines");
  // Taken before the reset below, so that a failure in this call still stops a delivery that had
  // begun.
  const bool delivered = s.MemLinesDone != 0;
  // A line count of an earlier image that does not fit this one starts over.
  if (s.MemLinesDone >= l) s.MemLinesDone = 0;
  // For a buffer that cannot be used. Unlike the ending cases of requestFailed, it leaves State
  // and PendingXfers as they are.
  const auto refuse = [&] {
    stopDelivery(delivered);
    s.Fail(TWCC_BADVALUE);
  };
  if (x.Memory.Length < sizes.MinBufSize || x.Memory.Length > sizes.MaxBufSize) return refuse();
  uint8_t* buffer = nullptr;
  // The flags are compared as a whole, so any other combination leaves the buffer null and is
  // refused.
  if (x.Memory.Flags == (TWMF_APPOWNS | TWMF_HANDLE)) {
    TwnIfLog("\t\t\tpMemory->TheMem is Handle");
    // A handle's block is known: the length must lie within it.
    if (x.Memory.TheMem && twGlobalSize(x.Memory.TheMem) >= x.Memory.Length)
      buffer = static_cast<uint8_t*>(twGlobalLock(x.Memory.TheMem));
  } else if (x.Memory.Flags == (TWMF_APPOWNS | TWMF_POINTER)) {
    TwnIfLog("\t\t\tpMemory->TheMem is Pointer");
    buffer = static_cast<uint8_t*>(x.Memory.TheMem);
  }
  if (!buffer) return refuse();
  // Has to run on both ways out after the lock; a plain pointer was never locked and is left
  // alone.
  const auto unlock = [&] {
    if (x.Memory.Flags & TWMF_HANDLE) twGlobalUnlock(x.Memory.TheMem);
  };
  // Rounds down to whole lines: 1000 bytes with 300 bytes a line hold 3 lines, and the last 100
  // bytes stay unused.
  const uint32_t bufferLines = x.Memory.Length / b;
  TwnIfLog("\t\t\tTrans Buffer Pointer = 0x" + hexAddress(buffer));
  TwnIfLog(dump("Trans Buffer Lines = ", bufferLines) + "Lines");
  const uint32_t wanted = std::min(bufferLines, l - s.MemLinesDone);
  StripScan strip;
  // Also stands for a failed open(), where no request is sent at all.
  Outcome o = Outcome::NotTaken;
  // The strip file is made anew for each call and sized for just these lines.
  if (strip.open(g, para, wanted)) {
    TwnIfLog("[Twain I/F] DIF_FILEMAPSCN message send.");
    o = strip.request(wanted, s.MemLinesDone);
    if (strip.taken()) TwnIfLog("[Twain I/F] DIF_FILEMAPSCN message process success.");
  }
  if (o != Outcome::Delivered) {
    unlock();
    return requestFailed(s, o, strip.status(), delivered);
  }
  TwnIfLog("[Twain I/F] pFmScnInfo->ImgFile is Open.");
  logFlavor(s, strip);
  CopyFlavored(strip.lines(), buffer, size_t(wanted) * b, inverts(s, g, strip));
  x.Compression = s.CapValues.CompressionList.current();
  x.BytesPerRow = b;
  x.Columns = g.width;
  x.Rows = wanted;
  x.XOffset = 0;
  // The offset is that of the strip's first line, so it must be set before MemLinesDone moves on.
  x.YOffset = s.MemLinesDone;
  x.BytesWritten = b * wanted;
  logMemXfer("TW_IMAGEMEMXFER Structure (After set)", x);
  s.MemLinesDone += wanted;
  s.State = 7;
  if (s.MemLinesDone >= l) {
    s.MemLinesDone = 0;
    endOfImage(s, strip.morePages());
  } else {
    s.Succeed();
  }
  unlock();
}

// Fetches the whole page with a single request and builds a packed bitmap: header, colour table,
// then the rows. The block is allocated before the request, so a shortage of memory is reported
// before the host is asked to scan.
void ImageNativeXfer(TwnIfSession& s, TW_HANDLE& out) {
  ScanParaBlock para;
  ImageGeometry g;
  if (!currentImage(s, para, g)) return;
  const uint32_t slots = g.paletteSlots();
  // Four bytes for each entry: 256 slots take 1024 bytes, and with no slots the rows follow the
  // header directly.
  const size_t tableBytes = 4u * slots;
  TW_HANDLE dib = twGlobalAlloc(sizeof(TW_DIBHEADER) + tableBytes + g.imageBytes());
  if (!dib) return s.Fail(TWCC_LOWMEMORY);
  StripScan strip;
  const Outcome o = strip.open(g, para, g.length) ? strip.request(g.length, 0) : Outcome::NotTaken;
  if (o != Outcome::Delivered) {
    // The application has not been given the handle yet, so it must be freed here.
    twGlobalFree(dib);
    return requestFailed(s, o, strip.status(), false);
  }
  auto* bytes = static_cast<uint8_t*>(twGlobalLock(dib));
  const bool invert = inverts(s, g, strip);
  FillDibRows(g, strip.lines(), invert, bytes + sizeof(TW_DIBHEADER) + tableBytes);

  // The fields left at zero have a meaning in a bitmap header: no compression, and a colour table
  // of full size for the bit depth.
  TW_DIBHEADER head{};
  head.biSize = sizeof head;
  head.biWidth = static_cast<TW_INT32>(g.width);
  // A positive height declares that the bottom row comes first.
  head.biHeight = static_cast<TW_INT32>(g.length);
  head.biPlanes = 1;
  head.biBitCount = g.bitsPerPixel;
  head.biSizeImage = static_cast<TW_UINT32>(g.imageBytes());
  // A resolution of 300 dots per inch gives 300 / 0.0254, or 11811 dots per metre.
  head.biXPelsPerMeter = PelsPerMeter(*g.resolution, true);
  head.biYPelsPerMeter = PelsPerMeter(*g.resolution, false);
  std::memcpy(bytes, &head, sizeof head);
  uint8_t colors[256][3];
  deliveredColors(strip, invert, colors);
  for (uint32_t i = 0; i < std::min<uint32_t>(strip.colorCount(), slots); ++i) {
    // The table wants blue, green, red and a zero, while the strip's colours are red first: 10,
    // 20, 30 is stored as 30, 20, 10, 0.
    const uint8_t quad[4] = {colors[i][2], colors[i][1], colors[i][0], 0};
    std::memcpy(bytes + sizeof head + 4 * i, quad, 4);
  }
  twGlobalUnlock(dib);
  // Set only on success; from here the application owns the block and frees it.
  out = dib;
  endOfImage(s, strip.morePages());
}

// Pulls the image strip by strip through one StripScan and one global buffer, and passes each
// strip to the image file library. The library is loaded first, so that nothing is asked of the
// host when no file could be written.
void ImageFileXfer(TwnIfSession& s) {
  ImageFileLibrary files;
  if (!files.load(s.ImageFileLibPath)) return s.Fail(TWCC_OPERATIONERROR);
  ScanParaBlock para;
  ImageGeometry g;
  if (!currentImage(s, para, g)) return;
  const uint32_t b = g.bytesPerRow, l = g.length;
  // A twentieth of the image, at least one line, then cut to what fits in kFileStripBytes. With
  // 3300 lines of 2550 bytes, 165 lines would take 420750 bytes, so the strip becomes 65536 / 2550
  // = 25 lines. A single line longer than the limit still gets a strip of its own.
  uint32_t stripLines = std::max<uint32_t>(l / 20, 1);
  if (uint64_t{stripLines} * b > kFileStripBytes) stripLines = std::max<uint32_t>(kFileStripBytes / b, 1);
  GlobalBlock buffer;
  // A global block rather than a plain array, because the library is given the handle and not the
  // address.
  buffer.handle = plat::memory::globalAlloc(size_t(stripLines) * b);
  if (!buffer.handle) return s.Fail(TWCC_OPERATIONERROR);

  ScribeScanOpenParam open{};
  open.Access = 2;
  std::snprintf(open.FileName, sizeof open.FileName, "%s", s.XferFileName.c_str());
  // Formats above 4 are written as format 0.
  open.Format = static_cast<uint8_t>(s.XferFileFormat > 4 ? 0 : s.XferFileFormat);
  open.One = 1;
  open.BitsPerPixel = g.bitsPerPixel;
  open.Width = g.width;
  open.Height = l;
  open.XDpi = WholeDotsPerInch(*g.resolution, true);
  open.YDpi = WholeDotsPerInch(*g.resolution, false);
  open.Pages = 1;
  // The result is signed, and a negative one means that no file was opened, so there is nothing to
  // remove yet.
  const int8_t file = files.open(&open);
  if (file < 0) return s.Fail(TWCC_OPERATIONERROR);

  // From here every failure removes the partly written file.
  const auto fail = [&](auto&& codes) {
    files.remove(file);
    codes();
  };
  StripScan strip;
  if (!strip.open(g, para, stripLines)) return fail([&] { s.Fail(TWCC_OPERATIONERROR); });
  uint8_t* lines = plat::memory::globalLock(buffer.handle);
  bool inverted = false;
  for (uint32_t written = 0; written < l;) {
    const uint32_t wanted = std::min(stripLines, l - written);
    const Outcome o = strip.request(wanted, written);
    // Only when an earlier strip has arrived does a request that was not taken also send the
    // cancel messages.
    if (o != Outcome::Delivered) return fail([&] { requestFailed(s, o, strip.status(), written != 0); });
    inverted = inverts(s, g, strip);
    CopyFlavored(strip.lines(), lines, size_t(wanted) * b, inverted);
    ScribeScanAccessParam access{};
    access.One = 1;
    access.FirstLine = written;
    access.LastLine = written + wanted - 1;
    access.One1 = access.One2 = 1;
    access.Address = buffer.handle;
    access.BytesPerLine = b;
    access.Lines = l;
    // Only 1 is success here, whereas the colour map call further down fails with 0.
    if (files.write(file, &access) != 1) {
      return fail([&] {
        // At least this strip has come from the host, so the stop is unconditional.
        stopDelivery(true);
        s.PendingXfers = 0;
        s.Fail(TWCC_OPERATIONERROR);
      });
    }
    written += wanted;
  }
  // A 24-bit image has no colour map, whatever the host said.
  const uint16_t colorCount = g.bitsPerPixel == 24 ? 0 : strip.colorCount();
  if (colorCount > 0) {
    uint8_t colors[256][3];
    // Uses the colours and the inversion of the last strip; earlier strips' colours were
    // overwritten by each later request.
    deliveredColors(strip, inverted, colors);
    ScribeColorMap map{};
    map.One = 1;
    map.Count = colorCount;
    // request() refuses counts above 256, so colors is not read past its end.
    for (uint32_t i = 0; i < map.Count; ++i) std::memcpy(map.Entries[i], colors[i], 3);
    if (files.writeColorMap(file, &map) == 0) {
      return fail([&] {
        PostToHost(DIF_UICANCEL);
        s.Fail(TWCC_OPERATIONERROR);
      });
    }
  }
  // The file is closed before endOfImage posts its messages to the host and reports the transfer
  // as done.
  files.close(file);
  endOfImage(s, strip.morePages());
}

}  // namespace scansource
