// The image lines of a page: page data pulled from the device, decoded
// into the caller's pixel format, the position kept from call to call.
#include "state.h"

#include <mfp/command_block.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace scanproto {

namespace {

constexpr size_t kMaxWorkWidth = 65535;
// The codec record keeps its line count in 16 bits, so a larger request is cut to this and not
// wrapped by the cast.
constexpr uint32_t kMaxCodecLines = 65535;
constexpr size_t kMaxTempBytes = size_t{1} << 30;
// The most transfers the rest of a page may take once the caller has its
// lines: 65536 blocks, gigabytes at any block size and far above what
// follows a page's last line, so that a device that never ends the page
// fails the scan in place of holding it for ever.
constexpr uint32_t kMostDroppedTransfers = 65536;

// roundUp(13, 8) is 16 and roundUp(16, 8) stays 16; to must not be 0.
size_t roundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }

// The page data follows the two headers in the receive buffer, so the pointer is good until the
// next transfer overwrites the buffer.
uint8_t* pageData(mfp::ScanTable& t) {
  return t.sys.port.lpsRecvBuf + mfp::kFrameHeaderSize + mfp::kCommandBlockHeader;
}

// The unused page data of the last transfer answer.
uint8_t* unusedData(mfp::ScanTable& t) {
  // ScanSize counts the bytes not yet used, which lie at the end of the answer: of 1000 bytes with
  // 300 unused, the data starts at offset 700. A ScanSize above the length gives offset 0.
  const uint32_t size = static_cast<uint32_t>(std::max(t.ScanSize, 0));
  const uint32_t used = t.PageDataLength > size ? t.PageDataLength - size : 0;
  return pageData(t) + used;
}

// ---- callbacks, on the caller's thread inside the decoders

void codecCallback(PACK32CSTR* rec) {
  // Runs inside Decompress when the decoder wants more input, and hands it the next transfer
  // answer in place, without a copy.
  State& s = state();
  mfp::ScanTable& t = *s.table;
  // Reset first, so that at the end of the page the decoder is given a length of 0 and not the
  // size of data it has already had.
  t.ScanSize = 0;
  if (t.isEndOfPage) {
    rec->Command = CODEC_END;
    Trace("ページ終端で伸長を終了します。");
  } else {
    const int r = s.api.PageTransferRequest(0, &t);
    if (r < 0) {
      // The record can just tell the decoder to stop, so the failure is noted here and
      // finishStatus turns it into -1 afterwards. An answer without data is noted as 1 and does
      // not fail the call.
      s.decode.callbackStatus = -1;
      rec->Command = CODEC_END;
    } else if (t.ScanSize == 0) {
      s.decode.callbackStatus = 1;
      rec->Command = CODEC_END;
    } else {
      t.ScanStatus = r;
    }
  }
  rec->szCBuff = static_cast<uint32_t>(std::max(t.ScanSize, 0));
  rec->lpCBuff = pageData(t);
}

// The JPEG counterpart of codecCallback: the data is copied into the decoder's own buffer, and 0
// means there is no more. A failed transfer looks the same to the decoder, so jpegLines checks
// callbackStatus afterwards.
uint32_t jpegReadCallback(JpegDecodeContext* context, uint8_t* destination) {
  State& s = state();
  mfp::ScanTable& t = *s.table;
  t.ScanSize = 0;
  if (t.isEndOfPage) return 0;
  const int r = s.api.PageTransferRequest(0, &t);
  if (r < 0) {
    s.decode.callbackStatus = -1;
    return 0;
  }
  if (t.ScanSize == 0) {
    s.decode.callbackStatus = 1;
    return 0;
  }
  t.ScanStatus = r;
  const uint32_t room = context->InputBufferSize;
  // Bytes beyond the room would be lost, which is why setUpWorkAreas makes the input buffer at
  // least as large as Sbuffsize.
  const uint32_t n = std::min<uint32_t>(t.PageDataLength, room);
  std::memcpy(destination, pageData(t), n);
  return n;
}

// ---- work areas

uint8_t* zeroed(size_t n) { return static_cast<uint8_t*>(std::calloc(n ? n : 1, 1)); }

// Called by GetScanData at the first request of a page, after PreparePage has filled d.page, which
// decides whether a JPEG decoder is opened. Each failure after the allocations releases what was
// taken, so held is true just when the areas are complete.
bool setUpWorkAreas(State& s, const PtlScanPara& para) {
  mfp::ScanTable& t = *s.table;
  DecodeState& d = s.decode;
  const size_t W = std::max<size_t>(t.ScanWidth, para.Area.Width);
  if (W == 0 || W > kMaxWorkWidth) {
    Trace("作業領域: 幅が不正です。");
    return false;
  }
  const size_t line = 8 * W + 15;
  d.codecLine1 = zeroed(2 * line);
  d.codecLine2 = zeroed(2 * line);
  d.codecContext = zeroed(4096);
  d.twoLineSize = 2 * std::max<size_t>(line, 16384);
  d.twoLine = zeroed(d.twoLineSize);
  d.gatherSize = t.sys.port.Sbuffsize + 6 * std::max<size_t>(line, 16384);
  d.gather = zeroed(d.gatherSize);
  // Set before the pointers are checked; ReleaseWorkAreas takes it back if one of them is null.
  d.held = true;
  d.pendingLine = false;
  if (!d.codecLine1 || !d.codecLine2 || !d.codecContext || !d.twoLine || !d.gather) {
    ReleaseWorkAreas(s);
    Trace("作業領域を確保できません。");
    return false;
  }
  if (CodingOf(d.page.coding, d.page.graphics) == Coding::JPEG) {
    if (!s.api.jpegBound()) {
      ReleaseWorkAreas(s);
      Trace("PackJpg がありません。");
      return false;
    }
    d.jpeg = static_cast<JpegDecodeContext*>(std::calloc(1, sizeof(JpegDecodeContext)));
    if (d.jpeg == nullptr) {
      ReleaseWorkAreas(s);
      return false;
    }
    JpegDecodeContext& c = *d.jpeg;
    c.ReadCallback = jpegReadCallback;
    const uint32_t commandBuffer = t.sys.port.Sbuffsize;
    c.InputBufferSize = std::max<uint32_t>(commandBuffer, 32768);
    c.TableLength = d.page.tableLength;
    // The decoder is given the table that belongs to d.page. PreparePage therefore closes the
    // decoder before it replaces d.page.
    c.Table = d.page.table;
    JpegSetT42Defaults(c);
    if (s.api.JpegOpen(d.jpeg) != 1) {
      ReleaseWorkAreas(s);
      Trace("JpegDecodeOpen 失敗");
      return false;
    }
  }
  return true;
}

// ---- the decoders; each returns 0 (lines stored), 1 (more data needed)
// or -1

struct Call {
  State& s;
  mfp::ScanTable& t;
  const PtlScanPara& para;
  PtlScanData& data;
  uint8_t* temp;
  uint32_t w, m;
  // The smaller of the two counts wins: 100 lines asked for with room for 64 gives 64, so
  // callerLine stays inside the caller's memory.
  uint32_t wanted() const { return std::min(data.ReqLines, data.StrMemInfo.Lines); }
  uint8_t* callerLine(uint32_t i) const {
    return data.StrMemInfo.pMem + static_cast<size_t>(i) * data.StrMemInfo.ByteOfLine;
  }
};

// Each line takes m / 8 bytes of the data, and the caller's line gets at most ByteOfLine of them.
// ScanPend is the number of bytes of the current line already taken, so a line cut by the end of a
// transfer goes on where it stopped.
int rawBilevel(Call& c) {
  mfp::ScanTable& t = c.t;
  const uint32_t a = c.m / 8, k = c.w & 7;
  const uint32_t bol = c.data.StrMemInfo.ByteOfLine;
  const uint8_t* src = unusedData(t);
  c.s.decode.lastStatus = 0;
  while (c.data.StrLines < c.wanted()) {
    uint8_t* dst = c.callerLine(c.data.StrLines);
    if (t.ScanPend == 0 && t.ScanSize >= static_cast<int32_t>(a)) {
      // A whole line at once.
      const uint32_t n = std::min(a, bol);
      std::memcpy(dst, src, n);
      // Clears the padding after the last pixel: w = 13 gives a = 2 and k = 5, and 0xFF00 >> 5
      // leaves 0xF8 in the low byte, which keeps five pixels. Skipped if the line's last byte was
      // not copied.
      if (k != 0 && a <= bol) dst[a - 1] = static_cast<uint8_t>(dst[a - 1] & (0xFF00u >> k));
      src += a;
      t.ScanSize -= static_cast<int32_t>(a);
      ++c.data.StrLines;
      continue;
    }
    // Every data byte of the line is taken; those beyond the caller's line
    // are dropped.
    for (uint32_t pos = static_cast<uint32_t>(t.ScanPend); pos < a; ++pos) {
      if (t.ScanSize <= 0) {
        // The started line already lies in the caller's memory and StrLines does not count it yet;
        // GetScanData gets more data and the loop resumes at this byte.
        t.ScanPend = static_cast<int32_t>(pos);
        return 1;
      }
      uint8_t v = *src++;
      --t.ScanSize;
      if (pos == a - 1 && k != 0) v = static_cast<uint8_t>(v & (0xFF00u >> k));
      if (pos < bol) dst[pos] = v;
    }
    t.ScanPend = 0;
    ++c.data.StrLines;
  }
  return 0;
}

// Works like rawBilevel with one byte per pixel: a line is exactly w bytes, so there is no padding
// to mask.
int rawGrey(Call& c) {
  mfp::ScanTable& t = c.t;
  const uint32_t bol = c.data.StrMemInfo.ByteOfLine;
  const uint8_t* src = unusedData(t);
  while (c.data.StrLines < c.wanted()) {
    uint8_t* dst = c.callerLine(c.data.StrLines);
    if (t.ScanPend == 0 && t.ScanSize >= static_cast<int32_t>(c.w)) {
      std::memcpy(dst, src, std::min(c.w, bol));
      src += c.w;
      t.ScanSize -= static_cast<int32_t>(c.w);
      ++c.data.StrLines;
      continue;
    }
    for (uint32_t pos = static_cast<uint32_t>(t.ScanPend); pos < c.w; ++pos) {
      if (t.ScanSize <= 0) {
        t.ScanPend = static_cast<int32_t>(pos);
        return 1;
      }
      if (pos < bol) dst[pos] = *src;
      // The source moves on even for bytes the caller has no room for; otherwise the next line
      // would start inside this one.
      ++src;
      --t.ScanSize;
    }
    t.ScanPend = 0;
    ++c.data.StrLines;
  }
  c.s.decode.lastStatus = 0;
  return 0;
}

// Turns three planes of w bytes, one after the other, into interleaved pixels. Three 2-bit fields
// of F give each plane's place in the pixel, counted from 1: 0x1B00 holds 1, 2, 3 and gives
// offsets 0, 1, 2, while 0x3900 gives 2, 1, 0. A field of 0 leaves the caller's line untouched.
void buildColourLine(const uint8_t* planes, uint32_t w, uint16_t F, uint8_t* out, uint32_t bol) {
  const int o[3] = {((F >> 12) & 3) - 1, ((F >> 10) & 3) - 1, ((F >> 8) & 3) - 1};
  for (int i = 0; i < 3; ++i)
    if (o[i] < 0) return;  // a format without this plane's place
  // Stores whole pixels alone: a bol of 10 takes three pixels and leaves the tenth byte.
  for (uint32_t k = 0; 3 * (k + 1) <= bol && k < w; ++k)
    for (int i = 0; i < 3; ++i) out[3 * k + static_cast<uint32_t>(o[i])] = planes[size_t(i) * w + k];
}

// No pixel can be built before the last plane has come, so a line is converted when all 3 * w
// bytes are there. Pieces wait in gather, with ScanPend as their length; a line that lies whole in
// the receive buffer is read from there directly.
int rawColour(Call& c) {
  mfp::ScanTable& t = c.t;
  DecodeState& d = c.s.decode;
  const size_t line = size_t(c.w) * 3;
  if (line > d.gatherSize) return -1;
  const uint8_t* src = unusedData(t);
  size_t kept = static_cast<size_t>(std::max(t.ScanPend, 0));
  size_t left = static_cast<size_t>(std::max(t.ScanSize, 0));
  d.lastStatus = 0;
  while (c.data.StrLines < c.wanted()) {
    // With a line of 300 bytes, 100 kept and 150 new ones make 250, so they are joined and more is
    // asked for. If 500 bytes come next, 50 complete the line, and the 450 left give another line
    // and a piece of 150.
    if (kept + left < line) {
      std::memcpy(d.gather + kept, src, left);
      t.ScanPend = static_cast<int32_t>(kept + left);
      t.ScanSize = 0;
      return 1;
    }
    const uint8_t* planes = src;
    if (kept > 0) {
      const size_t take = line - kept;
      std::memcpy(d.gather + kept, src, take);
      src += take;
      left -= take;
      kept = 0;
      planes = d.gather;
    } else {
      src += line;
      left -= line;
    }
    buildColourLine(planes, c.w, d.page.format, c.callerLine(c.data.StrLines), c.data.StrMemInfo.ByteOfLine);
    ++c.data.StrLines;
  }
  // A piece of the next line is kept until its remaining bytes come.
  if (left > 0 && left < line) {
    std::memcpy(d.gather, src, left);
    kept = left;
    left = 0;
  }
  t.ScanPend = static_cast<int32_t>(kept);
  t.ScanSize = static_cast<int32_t>(left);
  return 0;
}

// Sets up one decoder call: it starts on the unused rest of the last transfer, and codecCallback
// supplies what follows. The work buffers, the context and the fields not set here carry over from
// the call before, so a page can be decoded in portions. Both statuses are reset, so an earlier
// one has to be read beforehand.
void fillRecord(Call& c, uint8_t mode, uint32_t pitchBits, uint32_t imageWidth, uint32_t height) {
  DecodeState& d = c.s.decode;
  PACK32CSTR& r = d.codec;
  r.CodingMethod = mode;
  r.EolCount = 2;
  r.KFactor = 4;
  r.MinLineBits = 0;
  r.lpCBuff = unusedData(c.t);
  r.szCBuff = static_cast<uint32_t>(std::max(c.t.ScanSize, 0));
  r.lpIBuff = c.temp;
  r.PitchIBuff = static_cast<uint16_t>(pitchBits);
  r.HeightIBuff = static_cast<uint16_t>(height);
  r.LineIBuff = 0;
  r.ImageWidth = static_cast<uint16_t>(imageWidth);
  r.ImageHeight = 0xFFFFFFFFu;
  r.lpWork1 = d.codecLine1;
  r.lpWork2 = d.codecLine2;
  r.lpContext = d.codecContext;
  r.CallBack = codecCallback;
  d.lastStatus = 0;
  d.callbackStatus = 0;
}

// A full output is a normal stop: ScanSize stays, and GetScanData enters the decoder again without
// a transfer of its own. A finished page drops the rest. Either becomes -1 if the callback noted a
// failed transfer, because the decoder itself merely saw its input end.
int finishStatus(Call& c, uint32_t status) {
  DecodeState& d = c.s.decode;
  d.lastStatus = static_cast<int32_t>(status);
  if (status == CODEC_OUTPUT_FULL || status == CODEC_DONE) {
    if (status == CODEC_DONE) c.t.ScanSize = 0;
    if (d.callbackStatus == -1) {
      c.t.ScanSize = 0;
      return -1;
    }
    return 0;
  }
  c.t.ScanSize = 0;
  Trace("DECOMPRESS 失敗 (" + std::to_string(status) + ")");
  return -1;
}

// Bilevel (complemented, width m) and grey (bytes as bits, width 8 w) fax
// data, with the two-line rule of JBIG.
int faxLines(Call& c, Coding coding, bool grey) {
  // The lines are decoded into temp at the codec's pitch and then copied to the caller's, which
  // may be narrower or wider.
  DecodeState& d = c.s.decode;
  uint8_t mode = 0;
  switch (coding) {
    case Coding::JBIG: mode = CODEC_JBIG_MSB; break;
    case Coding::MH: mode = CODEC_MH_LSB; break;
    case Coding::MR: mode = CODEC_MR_LSB; break;
    case Coding::MMR: mode = CODEC_MMR_LSB; break;
    default: return -1;
  }
  const uint32_t bol = c.data.StrMemInfo.ByteOfLine;
  size_t pitch;  // bytes per decoded line
  uint32_t imageWidth;
  if (grey) {
    pitch = std::max<size_t>(c.w, bol);
    // Half of twoLine is the limit because a pending line of this pitch has to fit into it; the
    // pitch still never falls below w.
    pitch = std::min<size_t>(pitch, std::max<size_t>(c.w, d.twoLineSize / 2));
    // Pitch and width are 16-bit fields counted in bits, so grey works up to w = 8191 (65528 bits)
    // and 8192 is refused.
    if (8 * pitch > 0xFFFF || 8 * size_t(c.w) > 0xFFFF) return -1;
    imageWidth = 8 * c.w;
  } else {
    // The codec's lines are padded to 16 bits: w = 100 gives m = 104, padded to 112 bits, or 14
    // bytes.
    pitch = roundUp(c.m, 16) / 8;
    imageWidth = c.m;
  }
  uint32_t want = std::min(c.wanted(), kMaxCodecLines);
  // A call that only hands over the pending line keeps the decoder's status.
  const bool wasDone = d.lastStatus == CODEC_DONE;
  fillRecord(c, mode, static_cast<uint32_t>(8 * pitch), imageWidth, want);
  PACK32CSTR& r = d.codec;
  uint32_t fromPending = 0;
  bool askedTwo = false;
  if (coding == Coding::JBIG) {
    // A JBIG request for a single line decodes two and keeps the second. With one line per call,
    // the first call decodes two, the second hands over the kept one with HeightIBuff 0 and no
    // decoding, and the third decodes two again. In a larger request the kept line comes first and
    // the decoder writes behind it.
    if (d.pendingLine) {
      std::memcpy(c.temp, d.twoLine, pitch);
      fromPending = 1;
      --want;
      r.lpIBuff = c.temp + pitch;
      r.HeightIBuff = static_cast<uint16_t>(want);
      d.pendingLine = false;
    } else if (want == 1) {
      r.HeightIBuff = 2;
      askedTwo = true;
    }
  }
  uint32_t status = wasDone ? uint32_t{CODEC_DONE} : uint32_t{CODEC_OUTPUT_FULL};
  uint32_t decoded = 0;
  if (r.HeightIBuff != 0) {
    status = c.s.api.Decompress(&r);
    decoded = r.LineIBuff;
  }
  uint32_t lines = fromPending + decoded;
  // If the decoder gave one line, it goes to the caller as it is and nothing is left pending.
  if (askedTwo && decoded == 2) {
    std::memcpy(d.twoLine, c.temp + pitch, pitch);
    d.pendingLine = true;
    lines = 1;
    --decoded;
  }
  c.t.DecodedLines += decoded;
  const uint32_t a = c.m / 8, k = c.w & 7;
  for (uint32_t i = 0; i < lines; ++i) {
    const uint8_t* from = c.temp + i * pitch;
    uint8_t* to = c.callerLine(c.data.StrLines + i);
    if (grey) {
      std::memcpy(to, from, std::min<size_t>(bol, c.w));
    } else {
      const uint32_t n = std::min(a, bol);
      for (uint32_t b = 0; b < n; ++b) {
        uint8_t v = static_cast<uint8_t>(~from[b]);
        // The mask has to follow the complement, which would otherwise turn zero padding bits into
        // ones.
        if (b == a - 1 && k != 0) v = static_cast<uint8_t>(v & (0xFF00u >> k));
        to[b] = v;
      }
    }
  }
  // The lines are counted before the status is judged, so StrLines tells what was stored even if
  // the answer is -1.
  c.data.StrLines += lines;
  return finishStatus(c, status);
}

// The data holds three bilevel rows for each image line, one per plane, and the output has two
// pixels per byte. All rows are decoded into temp first, then each row sets its own bits in the
// caller's line. Lines are stored after a good status alone.
int eightColour(Call& c, Coding coding) {
  DecodeState& d = c.s.decode;
  const uint16_t F = d.page.format;
  const bool lsb = (F & 0x4000) != 0;
  int mode;
  switch (coding) {
    case Coding::JBIG: mode = lsb ? 0 : 1; break;
    case Coding::MH: mode = lsb ? 2 : 3; break;
    case Coding::MR: mode = lsb ? 4 : 5; break;
    case Coding::MMR: mode = lsb ? 6 : 7; break;
    default: return -1;
  }
  const uint32_t p = 2 * ((c.m + 15) / 16);
  // Three rows per line have to fit the 16-bit row count, which limits a call to 21845 lines.
  const uint32_t n = std::min(c.wanted(), kMaxCodecLines / 3);
  std::memset(c.temp, 0x77, size_t(3) * n * p);
  fillRecord(c, static_cast<uint8_t>(mode), 8 * p, 8 * p, 3 * n);
  const uint32_t status = n ? c.s.api.Decompress(&d.codec) : uint32_t{CODEC_OUTPUT_FULL};
  uint32_t rows = n ? d.codec.LineIBuff : 0;
  if ((status == CODEC_OUTPUT_FULL || status == CODEC_DONE) && d.codec.Error > 3)
    Trace("8色: 復号できない行 " + std::to_string(d.codec.Error));
  if (rows % 3 != 0) {
    Trace("8色: 行数が3の倍数ではありません (" + std::to_string(rows) + ")");
    // Planes of an incomplete line are dropped: 7 rows give 2 lines.
    rows -= rows % 3;
  }
  c.t.DecodedLines += rows;
  const int r = finishStatus(c, status);
  if (r != 0) return r;
  int shift[3];
  // Places 1, 2 and 3 give shifts 3, 2 and 1, that is the bits 0x10, 0x20 and 0x40 of the first
  // pixel and the same bits four lower for the second. Place 0 gives 4, which marks a plane the
  // format does not have.
  for (int i = 0; i < 3; ++i) shift[i] = 4 - ((F >> (12 - 2 * i)) & 3);
  const uint32_t bol = c.data.StrMemInfo.ByteOfLine;
  // Per plane: for each plane byte (8 pixels) the bits that its four output
  // bytes set; the plane's other mask bits are cleared.
  uint8_t sets[3][256][4];
  uint8_t masks[3][4];
  for (int plane = 0; plane < 3; ++plane) {
    // The tables of such a plane stay unset, so the loop over the rows has to skip it by the same
    // test.
    if (shift[plane] > 3) continue;
    const uint8_t hi = static_cast<uint8_t>(0x80 >> shift[plane]), lo = static_cast<uint8_t>(hi >> 4);
    for (int q = 0; q < 4; ++q) masks[plane][q] = static_cast<uint8_t>(hi | lo);
    for (int b = 0; b < 256; ++b)
      for (int q = 0; q < 4; ++q)
        sets[plane][b][q] = static_cast<uint8_t>(((b >> (7 - 2 * q)) & 1 ? 0 : hi) | ((b >> (6 - 2 * q)) & 1 ? 0 : lo));
  }
  // The caller's room counts two pixels per byte: a bol of 10 allows 20 pixels, of which 16 go
  // through the tables and 4 through the loop for single pixels.
  const uint32_t pixels = std::min(c.m, 2 * bol);
  const uint32_t wholeBytes = pixels / 8;
  for (uint32_t row = 0; row < rows; ++row) {
    const int plane = static_cast<int>(row % 3);
    if (shift[plane] > 3) continue;  // a format without this plane
    const uint8_t* bits = c.temp + size_t(row) * p;
    uint8_t* out = c.callerLine(c.data.StrLines + row / 3);
    // Replaces this plane's two bits and keeps the others, so the three rows build up in the same
    // bytes. The bits 0x88 belong to no plane and keep what the caller had there. The four masks
    // of a plane are equal, so the first one serves for all.
    const uint8_t keep = static_cast<uint8_t>(~masks[plane][0]);
    for (uint32_t k = 0; k < wholeBytes; ++k) {
      const uint8_t* set = sets[plane][bits[k]];
      uint8_t* o = out + 4 * k;
      o[0] = static_cast<uint8_t>((o[0] & keep) | set[0]);
      o[1] = static_cast<uint8_t>((o[1] & keep) | set[1]);
      o[2] = static_cast<uint8_t>((o[2] & keep) | set[2]);
      o[3] = static_cast<uint8_t>((o[3] & keep) | set[3]);
    }
    for (uint32_t j = wholeBytes * 8; j < pixels; ++j) {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (shift[plane] + 4 * (j % 2)));
      // A set bit in the plane clears the output bit and a clear bit sets it, the same rule as in
      // the tables.
      if ((bits[j >> 3] >> (7 - (j & 7))) & 1) out[j / 2] = static_cast<uint8_t>(out[j / 2] & ~mask);
      else out[j / 2] = static_cast<uint8_t>(out[j / 2] | mask);
    }
  }
  c.data.StrLines += rows / 3;
  return 0;
}

// Decodes straight into the caller's lines without temp; the data comes through jpegReadCallback.
int jpegLines(Call& c) {
  DecodeState& d = c.s.decode;
  if (!c.s.api.jpegBound() || d.jpeg == nullptr) {
    Trace("PackJpg がありません。");
    return -1;
  }
  const int got = c.s.api.JpegLines(d.jpeg, c.callerLine(c.data.StrLines), c.data.StrMemInfo.ByteOfLine, c.wanted());
  // An error from the decoder counts as no lines, and no lines count as the end of the page below,
  // so a decoder that yields nothing cannot keep the caller asking.
  const uint32_t n = got > 0 ? static_cast<uint32_t>(got) : 0;
  c.data.StrLines += n;
  c.t.DecodedLines += n;
  if (c.t.DecodedLines >= d.jpeg->LineCount || n == 0) {
    c.t.ScanSize = 0;
    d.lastStatus = CODEC_DONE;
  }
  if (d.callbackStatus == -1) return -1;
  return 0;
}

// Picks the decoder by the caller's image type and the page's coding; a pair without a decoder
// answers -1. The temporary buffer lasts for this one call, so whatever has to survive it is kept
// in DecodeState or in the table.
int assemble(State& s, const PtlScanPara& para, PtlScanData& data) {
  mfp::ScanTable& t = *s.table;
  // The width in the table goes first; the caller's area is used when that is 0.
  const uint32_t w = t.ScanWidth ? t.ScanWidth : para.Area.Width;
  if (w == 0 || w > kMaxWorkWidth) return -1;
  const uint32_t m = static_cast<uint32_t>(roundUp(w, 8));
  const size_t e = std::max<size_t>(w, 64);
  // Bytes per line that the decoded form needs. A width of 100 gives 14 for type 0, 112 for type
  // 7, 56 for type 8 (three plane rows of 14 take 42) and 300 for the others.
  size_t L;
  switch (para.ImgType) {
    case 0: L = 2 * ((e + 15) / 16); break;
    case 7: L = roundUp(e, 16); break;
    case 8: L = 8 * ((e + 15) / 16); break;
    default: L = 3 * e; break;
  }
  // At least 16 rows, so the second line that faxLines decodes for a JBIG request of one line has
  // room.
  const size_t rows = std::max<size_t>({data.ReqLines, data.StrMemInfo.Lines, 16});
  const size_t lineRoom = std::max<size_t>(data.StrMemInfo.ByteOfLine, L) + 4;
  // Compared by division, so the product below cannot overflow.
  if (rows > kMaxTempBytes / lineRoom) return -1;
  const size_t size = t.sys.port.Sbuffsize + rows * lineRoom;
  uint8_t* temp = zeroed(size);
  if (temp == nullptr) return -1;
  t.lpTemp = temp;
  Call c{s, t, para, data, temp, w, m};
  const PageDescription& page = s.decode.page;
  const Coding coding = CodingOf(page.coding, page.graphics);
  const bool fax = coding == Coding::MH || coding == Coding::MR || coding == Coding::MMR || coding == Coding::JBIG;
  int r = -1;
  switch (para.ImgType) {
    case 0:
      if (fax) r = faxLines(c, coding, false);
      else if (coding == Coding::Raw) r = rawBilevel(c);
      break;
    case 7:
      if (fax) r = faxLines(c, coding, true);
      else if (coding == Coding::JPEG) r = jpegLines(c);
      else if (coding == Coding::Raw) r = rawGrey(c);
      break;
    case 8:
      if ((((page.coding & 0x8800) == 0x0800) && (page.graphics & 0x40)) || (page.coding & 1))
        r = eightColour(c, coding);
      break;
    case 22:
      if (coding == Coding::Raw) r = rawColour(c);
      else if (coding == Coding::JPEG) r = jpegLines(c);
      break;
    default: break;
  }
  std::free(temp);
  t.lpTemp = nullptr;
  return r;
}

}  // namespace

// May be called at any time and repeatedly, as the pointers are cleared. The decoder is closed
// before its context is freed. With held false, the next GetScanData sets the areas up anew;
// d.page and the position in the page are not touched.
void ReleaseWorkAreas(State& s) {
  DecodeState& d = s.decode;
  for (uint8_t** p : {&d.codecLine1, &d.codecLine2, &d.codecContext, &d.twoLine, &d.gather}) {
    std::free(*p);
    *p = nullptr;
  }
  if (d.jpeg != nullptr) {
    if (s.api.JpegClose) s.api.JpegClose(d.jpeg);
    std::free(d.jpeg);
    d.jpeg = nullptr;
  }
  d.held = false;
}

void PreparePage(State& s) {
  ReleaseWorkAreas(s);
  DecodeState& d = s.decode;
  // Cleared so that no decoder state of the page before reaches this one.
  d.codec = PACK32CSTR{};
  mfp::ScanTable& t = *s.table;
  d.page = CompletePageDescription(t.lpPageSetup, t.sys.port.Sbuffsize, &t);
  Trace("ページ記述: C=" + std::to_string(d.page.coding) + " G=" + std::to_string(d.page.graphics) +
        " Type=" + std::to_string(d.page.imageType) + " F=" + std::to_string(d.page.format) +
        " Table=" + std::to_string(d.page.tableLength));
  t.DecodedLines = 0;
  d.pendingLine = false;
  // The position of the page before is not this page's.
  t.ScanSize = 0;
  t.ScanPend = 0;
  t.ScanStatus = 0;
  // Has to be 0 before the first request: while it is set, the callbacks fetch nothing and
  // GetScanData does not read the rest of the page.
  t.isEndOfPage = 0;
  t.isLastPage = 0;
  t.StrLinesTotal = 0;
}

// Answers 0 when the page goes on, 1 when it has ended, with NextPage telling whether another
// follows, and -1 on failure; StrLines gives the lines stored. The position lives in the table and
// in DecodeState, so the caller repeats the call until the answer is not 0.
int GetScanData(State& s, const PtlScanPara& para, PtlScanData& data) {
  if (s.table == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  DecodeState& d = s.decode;
  t.ReqLinesTotal += data.ReqLines;
  // A request for no lines just gives the work areas back; the position and the job stay as they
  // are.
  if (data.ReqLines == 0) {
    ReleaseWorkAreas(s);
    return 1;
  }
  data.StrLines = 0;
  if (data.StrMemInfo.pMem == nullptr || data.StrMemInfo.ByteOfLine == 0) return -1;
  if (!d.held && !setUpWorkAreas(s, para)) return -1;

  const Coding coding = CodingOf(d.page.coding, d.page.graphics);
  const bool fax = coding == Coding::MH || coding == Coding::MR || coding == Coding::MMR || coding == Coding::JBIG;
  // A decoder that has taken the page's last data but stopped because the
  // caller's lines were full, or has a decoded line pending, still holds
  // lines of the page.
  const auto decoderHolds = [&] {
    return fax && t.isEndOfPage && (d.lastStatus == CODEC_OUTPUT_FULL || d.pendingLine);
  };
  int result = 0;
  if (coding == Coding::Raw) {
    for (;;) {
      // Raw data has no callback, so this loop does the transfers: it fetches when nothing is
      // unused and repeats while assemble needs more and the last transfer answered 1.
      if (t.ScanSize <= 0) {
        const int r = s.api.PageTransferRequest(0, &t);
        if (r < 0) {
          result = -1;
          break;
        }
        if (t.ScanSize == 0) {
          result = 1;
          break;
        }
        t.ScanStatus = r;
      }
      result = assemble(s, para, data);
      if (result != 1 || t.ScanStatus != 1) break;
    }
  } else if (t.ScanSize != 0 || coding == Coding::JPEG || decoderHolds()) {
    result = assemble(s, para, data);
  } else {
    // The fax decoders start on data already received, so the first transfer is made here; later
    // ones come through codecCallback. JPEG needs none, as its decoder reads through its callback
    // from the start.
    const int r = s.api.PageTransferRequest(0, &t);
    if (r < 0) result = -1;
    else if (t.ScanSize == 0) result = 1;
    else {
      t.ScanStatus = r;
      d.codec.szCBuff = static_cast<uint32_t>(t.ScanSize);
      result = assemble(s, para, data);
    }
  }

  if (result == -1) {
    t.ScanSize = 0;
    t.ScanPend = 0;
    t.ScanStatus = 0;
  } else if (decoderHolds() && data.StrLines > 0) {
    result = 0;  // a decoder that gives nothing more ends the page below
  } else if (t.ScanStatus == 0 || t.ScanStatus == 2 || d.lastStatus == CODEC_DONE) {
    // Data still unused keeps the page open, and the caller has to ask again to get its lines.
    result = t.ScanSize == 0 ? 1 : 0;
    data.NextPage = t.ScanStatus != 0 ? 1 : 0;
  } else {
    result = 0;
  }
  t.StrLinesTotal += data.StrLines;

  // A length of 0 sets no bound: the device's end of page ends the page.
  const uint32_t length = para.Area.Length & 0xFFFF;
  // The page is complete at the length asked for, even if the device has more: with a length of
  // 1000, 990 lines before and 10 now end it.
  const bool complete = (length != 0 && t.StrLinesTotal >= length) || result == 1;
  if (result != -1 && complete) {
    result = 1;
    t.ScanSize = 0;
    t.ScanPend = 0;
    t.StrLinesTotal = 0;
    t.ReqLinesTotal = 0;
    // The rest of the page is read and dropped.
    for (uint32_t dropped = 0; !t.isEndOfPage; ++dropped) {
      if (dropped == kMostDroppedTransfers) {
        Trace("the device does not end the page after " + std::to_string(dropped) + " further transfers");
        result = -1;
        break;
      }
      if (s.api.PageTransferRequest(0, &t) < 0) {
        result = -1;
        break;
      }
      if (t.ScanSize == 0 && !t.isEndOfPage) break;  // a device with nothing more to give
    }
    t.ScanSize = 0;
    if (result == 1) {
      // Read after the rest of the page has been taken, because those transfers can still change
      // isLastPage. It replaces the value derived from ScanStatus above.
      data.NextPage = t.isLastPage ? 0 : 1;
      if (data.NextPage) {
        // The job goes on with the next page, so its status is not asked for here; the caller
        // continues with a page request.
        ReleaseWorkAreas(s);
        return 1;
      }
    }
  } else if (result == 0) {
    return 0;
  }

  // The end of the job (or a failure): the job's status decides.  A
  // transfer the link failed keeps why (a device gone silent, the exchange
  // broken off; the transfer's worker may still wait on the link), so that
  // the status names the failure and not a job without fault.
  const mfp::StepFailure failure = mfp::stepFailureOf(t);
  s.api.JobStatus(0, &t);
  if (result == -1) mfp::keepStepFailure(t, failure);
  Trace("ErrorCode " + std::to_string(t.sys.port.ErrorCode));
  // An error of the job turns even a completely read page into -1. The file on the device is
  // erased just after a job that ended without error, with ScanType 2 and the setting for it.
  if (t.sys.port.ErrorCode != 0) result = -1;
  else if (result != -1 && t.ScanType == 2 && t.sys.port.EraseFileSetting != 0) s.api.EraseFile(0, &t);
  ReleaseWorkAreas(s);
  return result;
}

}  // namespace scanproto
