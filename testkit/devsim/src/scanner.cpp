// The simulated scanner: pages, their coding, and the command handlers.
#include <devsim/scanner.h>

#include <mfp/command_block.h>
#include <pack32c/pack32c.h>
#include <plat/bytes.h>
#include <plat/profile.h>
#include <testkit/pages.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace devsim {

namespace {

using Bytes = std::vector<uint8_t>;

// These names are also the spelling of the set-up file: ScanSetup::load compares with them and
// ScanSetup::text writes them, so a changed name changes the file format.
const char* codingName(ScanCoding c) {
  switch (c) {
    case ScanCoding::Raw: return "raw";
    case ScanCoding::MH: return "mh";
    case ScanCoding::MR: return "mr";
    case ScanCoding::MMR: return "mmr";
    case ScanCoding::JBIG: return "jbig";
    case ScanCoding::JPEG: return "jpeg";
  }
  return "raw";
}

// The next multiple of `to` for a v that is not negative: with 8, 16 stays 16 and 17 becomes 24.
int roundUp(int v, int to) { return (v + to - 1) / to * to; }

// ---- Pack32C

struct EncodeSink {
  // Borrowed, not owned: it points at faxCode's local result.
  Bytes* out;
};

// Called by the coder to hand over the filled part of its output buffer, which is appended to the
// sink. The record's UserData holds the bytes of a pointer, so they are copied out with memcpy
// instead of being read through a cast.
void scanEncodeFull(PACK32CSTR* rec) {
  EncodeSink* sink;
  std::memcpy(&sink, rec->UserData, sizeof sink);
  sink->out->insert(sink->out->end(), rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
}

// Codes `height` lines of `width` pixels, `stride` bytes apart (1 black).
Bytes faxCode(const Bytes& lines, size_t stride, int width, int height, uint8_t mode) {
  // `room` is the coder's output buffer of 1 MiB. Its contents reach `out` through the callback
  // and, for the last piece, after the coding has ended.
  Bytes out, room(1 << 20);
  EncodeSink sink{&out};
  PACK32CSTR rec{};
  rec.CodingMethod = mode;
  rec.EolCount = 5;
  rec.KFactor = 4;
  // The record keeps bare pointers into these work areas, so they have to live, without being
  // resized, until the last COMPRESS call.
  std::vector<uint16_t> list1(size_t(width) + 5), list2(size_t(width) + 5);
  Bytes line1(size_t(width + 7) / 8 + 1), line2(size_t(width + 7) / 8 + 1), context(2048);
  // The mode is compared without its top bit. JBIG works on two bitmap lines and a context area,
  // the other codings on the two lists of 16-bit entries.
  if ((mode & 0x7F) <= CODEC_JBIG_MSB) {
    rec.lpWork1 = line1.data();
    rec.lpWork2 = line2.data();
    rec.lpContext = context.data();
    rec.TemplateLines = 3;
    rec.TypicalPred = 1;
    rec.StripeLines = 128;
  } else {
    rec.lpWork1 = reinterpret_cast<uint8_t*>(list1.data());
    rec.lpWork2 = reinterpret_cast<uint8_t*>(list2.data());
  }
  rec.lpCBuff = room.data();
  rec.szCBuff = static_cast<uint32_t>(room.size());
  // The record wants a pointer to writable data, so the coder gets a copy and the caller's lines
  // stay as they are.
  Bytes copy = lines;
  rec.lpIBuff = copy.data();
  // The pitch is in bits and the field has 16 of them. The widest grey line that ScanSetup::load
  // admits, 8000 bytes, gives 64000 and still fits; a higher width limit would overflow here and
  // in ImageWidth.
  rec.PitchIBuff = static_cast<uint16_t>(stride * 8);
  rec.HeightIBuff = static_cast<uint16_t>(height);
  rec.ImageWidth = static_cast<uint16_t>(width);
  rec.ImageHeight = static_cast<uint32_t>(height);
  rec.CallBack = scanEncodeFull;
  // UserData receives the address of the local sink, which is valid for the length of this call
  // and no longer.
  EncodeSink* p = &sink;
  std::memcpy(rec.UserData, &p, sizeof p);
  rec.Command = CODEC_START;
  uint32_t status = COMPRESS(&rec);
  while (status == CODEC_MORE_INPUT) {
    // Every line went in the first block; an encoder asking for more gets
    // an empty block.
    rec.HeightIBuff = 0;
    status = COMPRESS(&rec);
  }
  // The rest still in the buffer follows the pieces the callback took, which keeps the bytes in
  // order.
  if (status == CODEC_DONE) out.insert(out.end(), rec.lpCBuff, rec.lpCBuff + rec.lenCBuff);
  return out;
}

// Relies on each coding's LSB-first mode being one less than its MSB-first mode. Raw and JPEG have
// no mode of their own here and come out as MH.
uint8_t faxMode(ScanCoding c, bool lsbFirst) {
  uint8_t mode = CODEC_MH_MSB;
  switch (c) {
    case ScanCoding::MH: mode = CODEC_MH_MSB; break;
    case ScanCoding::MR: mode = CODEC_MR_MSB; break;
    case ScanCoding::MMR: mode = CODEC_MMR_MSB; break;
    case ScanCoding::JBIG: mode = CODEC_JBIG_MSB; break;
    default: break;
  }
  return lsbFirst ? static_cast<uint8_t>(mode - 1) : mode;
}

// ---- the CIELAB coding of T.42 (default gamut), the inverse of the
// decoder's: RGB with BT.709 primaries and a D50 white, the sRGB curve.

double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// Codes one pixel as L, a, b bytes by way of linear RGB and XYZ. White (255, 255, 255) has L 100
// and a and b near 0, which gives 255, 128, 96; black gives 0, 128, 96.
void rgbToLabBytes(const uint8_t* rgb, uint8_t* lab) {
  // The RGB to XYZ matrix of the primaries with the D50 white.
  static const double m[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                 {0.2225045, 0.7168786, 0.0606169},
                                 {0.0139322, 0.0971045, 0.7141733}};
  const double lin[3] = {toLinear(rgb[0] / 255.0), toLinear(rgb[1] / 255.0), toLinear(rgb[2] / 255.0)};
  double xyz[3];
  for (int i = 0; i < 3; ++i) xyz[i] = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
  const double white[3] = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
  // The cube root with its straight piece for dark values. Both branches give 6/29 at 216/24389,
  // so there is no step between them.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
  const double L = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), b = 200.0 * (fy - fz);
  // Maps lo..hi to 0..255. Without the clamp a strongly saturated colour outside the range would
  // wrap round in the cast to a byte.
  auto code = [](double v, double lo, double hi) {
    return static_cast<uint8_t>(std::clamp(std::lround((v - lo) * 255.0 / (hi - lo)), 0L, 255L));
  };
  lab[0] = code(L, 0.0, 100.0);
  // The range is about -85.3 to 84.7 and puts a = 0 at code 128; b below runs from about -75.3 to
  // 124.7 and has its zero at 96.
  lab[1] = code(a, -21760.0 / 255.0, 21590.0 / 255.0);
  lab[2] = code(b, -19200.0 / 255.0, 31800.0 / 255.0);
}

// Owns the memory that jpeg_mem_dest allocates when it is given a null buffer and size 0. libjpeg
// writes through the addresses of both fields, so the object has to stay in place until the stream
// is finished, and a copy would free the buffer twice.
struct MemoryDest {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~MemoryDest() { std::free(buffer); }
  // Holds the full stream only after jpeg_write_tables or jpeg_finish_compress, because libjpeg
  // sets the final pointer and size then.
  Bytes take() const { return Bytes(buffer, buffer + size); }
};

// A JPEG of `components` samples per pixel without colour transform: the
// tables as a stream of their own and the abbreviated image.
void jpegCode(const Bytes& samples, int width, int height, int components, Bytes& table, Bytes& image) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard error handler ends the process on a fatal libjpeg error, so the calls below
  // return no status to test.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  // The input colour space has to be set before jpeg_set_defaults, which derives its settings from
  // it. JCS_UNKNOWN on both sides stores three components as they are, which the CIELAB samples
  // need.
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN);
  // Comes before the tables are written, so that the separate table stream holds the quantisation
  // tables the image is coded with.
  jpeg_set_quality(&c, 90, TRUE);
  {
    MemoryDest d;
    jpeg_mem_dest(&c, &d.buffer, &d.size);
    jpeg_write_tables(&c);
    table = d.take();
  }
  MemoryDest d;
  jpeg_mem_dest(&c, &d.buffer, &d.size);
  // Marks the tables as already sent. The FALSE given to jpeg_start_compress keeps that mark; TRUE
  // would write all tables into the image again.
  jpeg_suppress_tables(&c, TRUE);
  jpeg_start_compress(&c, FALSE);
  const size_t stride = size_t(width) * size_t(components);
  while (c.next_scanline < c.image_height) {
    // JSAMPROW is not const, but the compressor only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + c.next_scanline * stride);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  image = d.take();
}

// ---- the pages

// The level a scan's tone table makes of v (0 black, 255 white) in a
// channel (0 red, 1 green, 2 blue; a grey sample takes the first table):
// one table for all channels, one a channel, or none.
uint8_t toned(const ScanSetup& s, int channel, uint8_t v) {
  // With 768 entries the tables lie one after another: level 10 of blue is entry 2 * 256 + 10 =
  // 522. A table of any other size leaves the level alone.
  if (s.tone.size() == 256) return s.tone[v];
  if (s.tone.size() == 768) return s.tone[256 * size_t(channel) + v];
  return v;
}

// Makes every level of a plane (w x h, 0 black, 255 white) 0 or 255 by the
// scan's halftone: 7 error diffusion (Floyd and Steinberg's weights, each
// line left to right), 1 to 6 one 4 x 4 ordered dither, anything else a
// threshold at 128.  A plane of one level comes out with about that
// level's share of white, so a lighter page is a lighter halftone.
void halftonePlane(Bytes& plane, int w, int h, int code) {
  if (code == 7) {
    // Errors are summed in sixteenths, and dot x has its sum at index x + 1. The spare entry at
    // each end takes what the first and last dot pass outwards, so the loop needs no test for the
    // edges.
    std::vector<int> here(size_t(w) + 2, 0), next(size_t(w) + 2, 0);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = plane.data() + size_t(y) * size_t(w);
      // After the swap `next` holds the sums of a line already finished; they must go before new
      // ones are added.
      std::fill(next.begin(), next.end(), 0);
      for (int x = 0; x < w; ++x) {
        // In a line of level 100 the first dot becomes 0 and leaves an error of 100. The second
        // gets 700 / 16 = 43 of it, reaches 143 and becomes 255, with an error of -112 to pass on.
        const int v = row[x] + here[size_t(x) + 1] / 16;
        const int out = v >= 128 ? 255 : 0, e = v - out;
        row[x] = static_cast<uint8_t>(out);
        here[size_t(x) + 2] += 7 * e;
        next[size_t(x)] += 3 * e;
        next[size_t(x) + 1] += 5 * e;
        next[size_t(x) + 2] += e;
      }
      std::swap(here, next);
    }
    return;
  }
  static const uint8_t kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  const bool dither = code >= 1 && code <= 6;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = plane.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      // The thresholds run from 8 to 248 in steps of 16, so level 0 stays black and 255 stays
      // white everywhere. Level 128 reaches the 8 thresholds up to 128 and makes half of each 4 x
      // 4 cell white.
      const int t = dither ? 16 * kBayer[(y & 3) * 4 + (x & 3)] + 8 : 128;
      row[x] = row[x] >= t ? 255 : 0;
    }
  }
}

// A drawn page: the part of the sheet that the scan's area covers, in RGB
// (24 bits), grey (8 bits, 0 black) or black and white (1 bit, 1 black),
// through the scan's tone table; black and white and 8 colours by the
// scan's halftone, each colour channel on its own.
testkit::Page drawnPage(const ScanSetup& s, int bits) {
  testkit::Page out = testkit::blankPage(s.width, s.height, bits);
  // The lower bound of 1 dpi keeps a resolution of zero from dividing by zero.
  const double mmPerDotX = 25.4 / std::max(s.xDpi, 1.0), mmPerDotY = 25.4 / std::max(s.yDpi, 1.0);
  const size_t w = size_t(s.width), planeSize = w * size_t(s.height);
  // Halftoned pages are first collected as full planes of levels, because error diffusion needs
  // each line's levels after the line above has been done.
  const bool eightColours = bits == 24 && s.imageType == 8;
  Bytes planes[3];
  if (bits == 1) planes[0].resize(planeSize);
  if (eightColours)
    for (Bytes& p : planes) p.resize(planeSize);
  uint8_t rgb[3];
  for (int y = 0; y < s.height; ++y) {
    uint8_t* row = out.row(y);
    for (int x = 0; x < s.width; ++x) {
      // Samples the sheet at the middle of the dot. The origin is counted in dots of the scan's
      // resolution: at 300 dpi dot 0 lies 0.042 mm from the edge.
      DrawnSheet((s.originX + x + 0.5) * mmPerDotX, (s.originY + y + 0.5) * mmPerDotY, rgb);
      const size_t at = size_t(y) * w + size_t(x);
      if (bits == 24) {
        for (int c = 0; c < 3; ++c) rgb[c] = toned(s, c, rgb[c]);
        if (eightColours)
          for (int c = 0; c < 3; ++c) planes[c][at] = rgb[c];
        else
          std::memcpy(row + 3 * x, rgb, 3);
        continue;
      }
      // The weights add up to 1000, so white stays 255 and the sum cannot leave the byte. The tone
      // table is applied to the grey level, not to the three colours before it.
      const uint8_t grey = toned(s, 0, static_cast<uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000));
      if (bits == 8) row[x] = grey;
      else planes[0][at] = grey;
    }
  }
  if (bits == 1) {
    // Works in place and leaves only 0 and 255, so the test for 0 below finds exactly the black
    // dots.
    halftonePlane(planes[0], s.width, s.height, s.halftone);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (planes[0][size_t(y) * w + size_t(x)] == 0) out.setBlack(x, y);
  } else if (eightColours) {
    for (Bytes& p : planes) halftonePlane(p, s.width, s.height, s.halftone);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c) out.row(y)[3 * x + c] = planes[c][size_t(y) * w + size_t(x)];
  }
  return out;
}

// This and the next two functions are the single source of page pictures for both encodePage and
// expectedLines. The same set-up and page number have to give the same picture, or decoded data
// could not be compared. A generated page gets its own seed, seed + page; a drawn one ignores the
// number.
testkit::Page bilevelSource(const ScanSetup& s, int page) {
  if (s.drawn) return drawnPage(s, 1);
  return testkit::halftonePage({s.width, s.height}, s.seed + static_cast<uint32_t>(page));
}
testkit::Page greySource(const ScanSetup& s, int page) {
  if (s.drawn) return drawnPage(s, 8);
  return testkit::greyPage(s.width, s.height, s.seed + static_cast<uint32_t>(page));
}
testkit::Page colourSource(const ScanSetup& s, int page) {
  if (s.drawn) return drawnPage(s, 24);
  return testkit::colourPage(s.width, s.height, s.seed + static_cast<uint32_t>(page), testkit::ColourOrder::RGB);
}

// The three plane lines of an 8-colour line: p bytes each, bit 1 where the
// colour's channel is off.
Bytes colourPlanes(const testkit::Page& src, int p) {
  // Starts with every channel on, so the padding dots past the width are white, as in
  // expectedLines.
  Bytes out(size_t(src.height) * 3 * size_t(p), 0);
  for (int y = 0; y < src.height; ++y)
    for (int c = 0; c < 3; ++c) {
      uint8_t* line = out.data() + (size_t(y) * 3 + size_t(c)) * size_t(p);
      for (int x = 0; x < src.width; ++x)
        if (src.row(y)[3 * x + c] < 128) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  return out;
}

// The state of one scanner, shared by its handlers through a shared_ptr. `lock` is held by each
// handler that touches it; pageData takes no lock on the state itself and expects the caller to
// hold it once the handlers are installed.
struct ScannerState {
  // Each scan start derives `setup` afresh from this, so one request's size or coding does not
  // carry over to the next scan.
  ScanSetup base;   // the set-up the device was given
  ScanSetup setup;  // the running scan's
  std::mutex lock;
  int page = 0;            // the page being delivered
  PageData current;        // its data
  // Never more than the size of the current data, which the transfer handler relies on when it
  // subtracts.
  size_t sent = 0;         // bytes of it delivered
  size_t chunkIndex = 0;   // the next piece size
  int pollsLeft = 0;       // EnquiryStatus answers that still say "running"
  // Falls when the last piece has been delivered or the job is cancelled. jobOn lasts longer, so
  // that the status asked after the last page still reaches the scanner.
  bool jobRunning = false;
  bool jobOn = false;  // from the scan's start to its last status or its cancel

  // A page coded once in the process, for every later scan of the same
  // set-up: a large page's coding would set the pace of a scan otherwise.
  const PageData& pageData(int index) {
    // The cache serves every scanner in the process, so it has its own lock: the state's lock
    // covers one scanner only.
    static std::mutex codedLock;
    static std::map<std::string, PageData> coded;
    // The key must hold everything the coded page depends on. text() leaves out the origin,
    // resolution code, halftone and tone table, so they are added here; a new field that changes
    // the picture has to go into one of the two, or a scan gets another scan's page.
    const std::string key = setup.text() + "#" + std::to_string(setup.originX) + "," +
                            std::to_string(setup.originY) + "," + std::to_string(setup.resolutionCode) + "," +
                            std::to_string(setup.halftone) + "," +
                            std::string(setup.tone.begin(), setup.tone.end()) + "#" + std::to_string(index);
    std::lock_guard<std::mutex> g(codedLock);
    auto it = coded.find(key);
    // Coding is done with the lock held, so a second scan waits for the page instead of coding it
    // too. The returned reference stays valid, because map entries do not move and none is erased.
    if (it == coded.end()) it = coded.emplace(key, encodePage(setup, index)).first;
    return it->second;
  }
};

Reply answer(std::vector<uint8_t> params, uint16_t flags = 0, uint16_t job = 0) {
  Reply r;
  r.params = std::move(params);
  r.flags = flags;
  r.job = job;
  return r;
}

}  // namespace

// Reads a set-up file and checks it. `out` is reset first and, after an unknown coding or a bad
// size, is left partly filled, so it should be used only when the result is true.
bool ScanSetup::load(const std::string& path, ScanSetup& out, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  out = ScanSetup{};
  const char* S = "Scanner";
  out.imageType = plat::profile::getInt(S, "ImageType", 0, path);
  const std::string coding = plat::profile::value(S, "Coding", path).value_or("raw");
  bool known = false;
  for (ScanCoding c : {ScanCoding::Raw, ScanCoding::MH, ScanCoding::MR, ScanCoding::MMR, ScanCoding::JBIG,
                       ScanCoding::JPEG})
    if (coding == codingName(c)) {
      out.coding = c;
      known = true;
    }
  if (!known) {
    error = "unknown coding " + coding;
    return false;
  }
  out.width = plat::profile::getInt(S, "Width", out.width, path);
  out.height = plat::profile::getInt(S, "Height", out.height, path);
  out.seed = static_cast<uint32_t>(plat::profile::getInt(S, "Seed", 1, path));
  out.pages = plat::profile::getInt(S, "Pages", 1, path);
  // Base 0 accepts decimal and hexadecimal, and an item that is 0 or no number is dropped:
  // "4096,0,0x200" gives 4096 and 512. The list must not end up empty, because the transfer
  // handler divides by its length.
  if (auto v = plat::profile::value(S, "Chunks", path)) {
    out.chunks.clear();
    std::stringstream in(*v);
    for (std::string item; std::getline(in, item, ',');)
      if (uint32_t n = static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 0))) out.chunks.push_back(n);
    if (out.chunks.empty()) out.chunks = {32768};
  }
  out.rotation = plat::profile::getInt(S, "Rotation", 0, path);
  out.setupLength = plat::profile::getInt(S, "SetupLength", 0, path);
  out.runningPolls = plat::profile::getInt(S, "RunningPolls", 2, path);
  out.runningCode = static_cast<uint16_t>(plat::profile::getInt(S, "RunningCode", 16, path));
  out.endBit = static_cast<uint16_t>(plat::profile::getInt(S, "EndBit", 2, path));
  out.jobError = static_cast<uint16_t>(plat::profile::getInt(S, "JobError", 0, path));
  out.scanError = static_cast<uint16_t>(plat::profile::getInt(S, "ScanError", 0, path));
  out.drawn = plat::profile::getInt(S, "Drawn", 0, path) != 0;
  // The limits also keep the sizes within the 15 bits that pageSetupParameters has for them, and
  // keep the 16-bit fields in faxCode from overflowing: 8 colours code 3 * 20000 = 60000 lines.
  if (out.width <= 0 || out.width > 8000 || out.height <= 0 || out.height > 20000 || out.pages <= 0) {
    error = "bad page size";
    return false;
  }
  return true;
}

// Writes the keys that load reads, so the text can be saved as a set-up file. It is also part of
// the page cache's key, where a field missing from it has to be added separately.
std::string ScanSetup::text() const {
  std::ostringstream o;
  o << "[Scanner]\nImageType=" << imageType << "\nCoding=" << codingName(coding) << "\nWidth=" << width
    << "\nHeight=" << height << "\nSeed=" << seed << "\nPages=" << pages << "\nChunks=";
  for (size_t i = 0; i < chunks.size(); ++i) o << (i ? "," : "") << chunks[i];
  o << "\nRotation=" << rotation << "\nSetupLength=" << setupLength << "\nRunningPolls=" << runningPolls
    << "\nRunningCode=" << runningCode << "\nEndBit=" << endBit << "\nJobError=" << jobError
    << "\nScanError=" << scanError << "\nDrawn=" << (drawn ? 1 : 0) << "\n";
  return o.str();
}

// The coding words are the ones ScanOfRequest looks for in a request, such as 0x0002 for MR and
// 0x2000 for JPEG.
PageDescription describePage(const ScanSetup& s) {
  PageDescription d;
  switch (s.coding) {
    case ScanCoding::Raw: d.coding = 0x0800, d.graphics = 0x0020; break;
    case ScanCoding::MH: d.coding = 0x0001; break;
    case ScanCoding::MR: d.coding = 0x0002; break;
    case ScanCoding::MMR: d.coding = 0x0004; break;
    case ScanCoding::JBIG: d.coding = 0x8001; break;
    case ScanCoding::JPEG: d.coding = 0x2000; break;
  }
  const bool colour = s.imageType == 8 || s.imageType == 22;
  d.imageType = colour ? 2 : 1;
  // Both values contain 0x4000, which encodePage takes as least significant bit first for 8-colour
  // data.
  d.format = colour ? 0x5B00 : 0x4000;
  return d;
}

// Builds the lines a correct decoder should deliver, straight from the source picture and without
// any coding. JPEG loses detail, so it has no exact answer: it returns an empty result with
// lineBytes 0, as does an unknown image type.
std::vector<uint8_t> expectedLines(const ScanSetup& s, int page, size_t& lineBytes) {
  const int w = s.width, m = roundUp(w, 8);
  Bytes out;
  switch (s.imageType) {
    case 0: {
      // Lines are padded to whole bytes and a set bit is white; the bits past the width stay 0.
      lineBytes = size_t(m) / 8;
      const testkit::Page src = bilevelSource(s, page);
      out.assign(lineBytes * size_t(s.height), 0);
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < w; ++x)
          if (!src.black(x, y)) out[size_t(y) * lineBytes + size_t(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      return out;
    }
    case 7: {
      if (s.coding == ScanCoding::JPEG) break;
      lineBytes = size_t(w);
      const testkit::Page src = greySource(s, page);
      for (int y = 0; y < s.height; ++y) out.insert(out.end(), src.row(y), src.row(y) + w);
      return out;
    }
    case 8: {
      // Two dots share a byte, the left one in the high half. The width is padded to a multiple of
      // 8 first: 10 dots become 16 and take 8 bytes.
      lineBytes = size_t(m) / 2;
      const testkit::Page src = colourSource(s, page);
      out.assign(lineBytes * size_t(s.height), 0);
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < m; ++x) {
          // Padding dots are white, 7. In a dot's value red is bit 0, green bit 1 and blue bit 2,
          // so a red of (220, 30, 30) gives 1.
          uint8_t nibble = 7;
          if (x < w) {
            const uint8_t* px = src.row(y) + 3 * x;
            nibble = static_cast<uint8_t>((px[0] >= 128 ? 1 : 0) | (px[1] >= 128 ? 2 : 0) | (px[2] >= 128 ? 4 : 0));
          }
          out[size_t(y) * lineBytes + size_t(x / 2)] |= static_cast<uint8_t>(x % 2 ? nibble : nibble << 4);
        }
      return out;
    }
    case 22: {
      if (s.coding == ScanCoding::JPEG) break;
      lineBytes = size_t(w) * 3;
      const testkit::Page src = colourSource(s, page);
      for (int y = 0; y < s.height; ++y) out.insert(out.end(), src.row(y), src.row(y) + 3 * w);
      return out;
    }
    default: break;
  }
  lineBytes = 0;
  return {};
}

// Turns a source picture into the bytes the device sends. The result depends on nothing but the
// set-up and the page number, which is what lets pageData keep it. An unknown image type gives
// empty data.
PageData encodePage(const ScanSetup& s, int page) {
  PageData out;
  const int w = s.width, m = roundUp(w, 8);
  const PageDescription d = describePage(s);
  const bool lsb = (d.format & 0x4000) != 0;
  switch (s.imageType) {
    case 0: {
      const testkit::Page src = bilevelSource(s, page);
      const size_t a = size_t(m) / 8;
      Bytes lines(a * size_t(s.height), 0);
      // The source rows have 1 for black, the sense faxCode takes; raw data is inverted below.
      for (int y = 0; y < s.height; ++y) std::memcpy(lines.data() + size_t(y) * a, src.row(y), a);
      if (s.coding == ScanCoding::Raw) {
        // Raw data: 1 white, as the caller takes it; padding bits set, so
        // that a decoder which keeps them shows.
        for (uint8_t& b : lines) b = static_cast<uint8_t>(~b);
        out.data = lines;
      } else {
        // The coded width is m, the padded one: a page 1001 dots wide is coded as 1008.
        out.data = faxCode(lines, a, m, s.height, faxMode(s.coding, s.coding != ScanCoding::JBIG));
      }
      break;
    }
    case 7: {
      const testkit::Page src = greySource(s, page);
      Bytes lines;
      for (int y = 0; y < s.height; ++y) lines.insert(lines.end(), src.row(y), src.row(y) + w);
      if (s.coding == ScanCoding::Raw) out.data = lines;
      else if (s.coding == ScanCoding::JPEG) jpegCode(lines, w, s.height, 1, out.jpegTable, out.data);
      else out.data = faxCode(lines, size_t(w), 8 * w, s.height, faxMode(s.coding, s.coding != ScanCoding::JBIG));
      break;
    }
    case 8: {
      const testkit::Page src = colourSource(s, page);
      // A plane line takes an even number of bytes: 24 dots need 3 and get 4, while 16 dots get 2.
      const int p = 2 * ((m + 15) / 16);
      const Bytes planes = colourPlanes(src, p);
      // Eight colours are coded as JBIG or as MH; any setting other than JBIG means MH here.
      const ScanCoding c = s.coding == ScanCoding::JBIG ? ScanCoding::JBIG : ScanCoding::MH;
      out.data = faxCode(planes, size_t(p), 8 * p, 3 * s.height, faxMode(c, lsb));
      break;
    }
    case 22: {
      const testkit::Page src = colourSource(s, page);
      if (s.coding == ScanCoding::JPEG) {
        // The JPEG carries CIELAB samples, so jpegSamples returns those too and not RGB.
        Bytes lab(size_t(w) * 3 * size_t(s.height));
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < w; ++x) rgbToLabBytes(src.row(y) + 3 * x, lab.data() + (size_t(y) * w + x) * 3);
        jpegCode(lab, w, s.height, 3, out.jpegTable, out.data);
      } else {
        // Raw colour goes out as a whole red line, then green, then blue, while expectedLines
        // holds the three samples of a dot side by side.
        for (int y = 0; y < s.height; ++y)
          for (int c = 0; c < 3; ++c)
            for (int x = 0; x < w; ++x) out.data.push_back(src.row(y)[3 * x + c]);
      }
      break;
    }
    default: break;
  }
  return out;
}

// Joins the separate tables and the abbreviated image into one stream and decodes it. A page
// without a table, such as one in another coding, gives an empty result and zero sizes.
std::vector<uint8_t> jpegSamples(const PageData& page, int& width, int& height, int& components) {
  width = height = components = 0;
  if (page.jpegTable.size() < 2 || page.data.size() < 2) return {};
  // The tables' stream without its EOI, then the image without its SOI.
  Bytes whole(page.jpegTable.begin(), page.jpegTable.end() - 2);
  whole.insert(whole.end(), page.data.begin() + 2, page.data.end());
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, whole.data(), static_cast<unsigned long>(whole.size()));
  jpeg_read_header(&d, TRUE);
  // libjpeg guesses a colour space from the header and would convert three components to RGB.
  // Setting both sides alike, after the header and before decompression starts, hands the samples
  // over as they were coded.
  d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;
  d.jpeg_color_space = d.out_color_space;
  jpeg_start_decompress(&d);
  width = static_cast<int>(d.output_width);
  height = static_cast<int>(d.output_height);
  components = d.output_components;
  // The output sizes are valid only after jpeg_start_decompress.
  Bytes out(size_t(width) * size_t(height) * size_t(components));
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + size_t(d.output_scanline) * size_t(width) * size_t(components);
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// Gives the colour of the sheet at a point in millimetres. It depends on the point alone, so every
// resolution and area sees the same sheet. Later shapes paint over earlier ones: (50, 50) lies on
// a grid line, but the red square covers it.
void DrawnSheet(double x, double y, uint8_t rgb[3]) {
  auto set = [&](uint8_t r, uint8_t g, uint8_t b) {
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
  };
  set(255, 255, 255);
  const auto near = [](double v, double at, double half) { return std::fabs(v - at) <= half; };
  if (near(std::fmod(x, 20.0), 10.0, 0.2) || near(std::fmod(y, 20.0), 10.0, 0.2)) set(170, 170, 170);
  if (y >= 150 && y < 170) set(40, 60, 220);
  if (x >= 30 && x < 80 && y >= 30 && y < 80) set(220, 30, 30);
  if ((x - 150) * (x - 150) + (y - 60) * (y - 60) <= 25 * 25) set(30, 170, 60);
  // The diagonal from the corner at 0, 0 to the one at 210, 297.
  if (near(y, x * 297.0 / 210.0, 1.0)) set(0, 0, 0);
  // Restricting the border to the frame's inside cuts off its outer half, so the left line covers
  // x from 10 to 11 and the right one 199 to 200.
  const bool inFrame = x >= 10 && x <= 200 && y >= 10 && y <= 287;
  if (inFrame && (near(x, 10, 1) || near(x, 200, 1) || near(y, 10, 1) || near(y, 287, 1))) set(0, 0, 0);
}

// The top two bits choose the table and the bits below choose the row: 0x0004 is 300 x 300 and
// 0x8020 is 150 x 150. Without a bit for a row of the table it returns false and leaves both
// values untouched.
bool ResolutionOfCode(uint16_t code, double& xDpi, double& yDpi) {
  struct Pair {
    double x, y;
  };
  // Dots per inch, and in the first group's bits 4 to 7 dots per millimetre.
  static const Pair kFax[8] = {{200, 100}, {200, 200}, {300, 300}, {400, 400},
                               {8.0, 3.85}, {8.0, 7.7}, {8.0, 15.4}, {16.0, 15.4}};
  static const Pair kStandard[14] = {{50, 50},   {60, 60},   {75, 75},   {100, 100}, {120, 120},
                                     {150, 150}, {180, 180}, {200, 400}, {240, 240}, {250, 250},
                                     {300, 100}, {300, 200}, {360, 360}, {480, 480}};
  static const Pair kHigh[3] = {{500, 500}, {600, 600}, {720, 720}};
  const Pair* rows = kFax;
  int count = 8;
  if ((code & 0xC000) == 0x8000) rows = kStandard, count = 14;
  else if ((code & 0xC000) == 0xC000) rows = kHigh, count = 3;
  int found = -1;
  // Bits beyond the table's rows are not looked at, which also keeps the group bits out of the
  // search. With 0x0006, bits 1 and 2, the result is 300 x 300.
  for (int i = 0; i < count; ++i)
    if (code & (1u << i)) found = i;  // the highest bit set
  if (found < 0) return false;
  // Dots per millimetre become dots per inch: 8 x 3.85 gives 203.2 x 97.79.
  const double perMm = rows == kFax && found >= 4 ? 25.4 : 1.0;
  xDpi = rows[found].x * perMm;
  yDpi = rows[found].y * perMm;
  return true;
}

// Combines the device's set-up with a scan request. A scanner that is not drawn ignores the
// request, and so does a drawn one when the parameters are shorter than 40 bytes; that length
// covers every word read below.
ScanSetup ScanOfRequest(const ScanSetup& setup, const std::vector<uint8_t>& params) {
  if (!setup.drawn || params.size() < 40) return setup;
  const auto word = [&](size_t i) { return plat::bytes::le16(params.data() + 2 * i); };
  ScanSetup s = setup;
  s.resolutionCode = word(0);
  // A code without a known resolution leaves the set-up's dpi in force.
  ResolutionOfCode(s.resolutionCode, s.xDpi, s.yDpi);
  s.dpi = static_cast<int>(std::lround(s.xDpi));
  // The top bit is a flag and not part of the size. A size of 0 or one above load's limits is
  // ignored and the set-up's stays.
  const int length = word(1) & 0x7FFF, width = word(2) & 0x7FFF;
  if (width > 0 && width <= 8000) s.width = width;
  if (length > 0 && length <= 20000) s.height = length;
  s.originX = word(16);
  s.originY = word(17);
  // The colour mode and coding the device can give; the set-up's otherwise.
  // The image type bits name 256 greys and 16M colours alike (and black and
  // white and 8 colours alike); the scan's word 9 tells colour (80) from
  // black and white and grey (96).
  const uint16_t coding = word(3), types = word(14);
  const bool colour = word(9) == 80;
  // JPEG is tested first, and either word is enough for it, so it wins over the image types below.
  // When no case fits, the set-up's image type and coding remain.
  if (types == 75 || coding == 0x2000) {
    s.imageType = colour ? 22 : 7;
    s.coding = ScanCoding::JPEG;
  } else if (types == 128) {
    s.imageType = colour ? 22 : 7;
    s.coding = ScanCoding::Raw;
  } else if (types == 1 && colour) {
    s.imageType = 8;
    // The same two codings that encodePage can make for 8 colours.
    s.coding = (coding & 0x8000) ? ScanCoding::JBIG : ScanCoding::MH;
  } else if (types == 1) {
    s.imageType = 0;
    // The fax codings have to match exactly. A word with several of their bits falls through to
    // JBIG if the top bit is set, and otherwise to raw.
    s.coding = coding == 0x0001   ? ScanCoding::MH
               : coding == 0x0002 ? ScanCoding::MR
               : coding == 0x0004 ? ScanCoding::MMR
               : (coding & 0x8000) ? ScanCoding::JBIG
                                   : ScanCoding::Raw;
  }
  // The halftone the scan asks for, by its bit in word 7 (black and white
  // and 8 colours only), and the tone table after the 58 parameter bytes:
  // 256 bytes for every channel, or 768, a table for each.
  s.halftone = 0;
  if (s.imageType == 0 || s.imageType == 8) {
    // The first match in this order wins: 0x06 has two bits and gives 7, error diffusion. With no
    // bit set the code stays 0, which halftonePlane treats as a plain threshold.
    static const std::pair<uint16_t, int> kHalftoneOfBit[] = {{0x02, 7}, {0x04, 4}, {0x08, 5}, {0x10, 6},
                                                               {0x20, 1}, {0x40, 2}, {0x80, 3}};
    for (const auto& [bit, code] : kHalftoneOfBit)
      if (word(7) & bit) {
        s.halftone = code;
        break;
      }
  }
  // The larger table is tried first. Parameters of 400 bytes have room for 58 + 256 = 314 but not
  // for 826, so the first 256 tone bytes are used. The std::min calls keep both ends inside a
  // request shorter than 58 bytes.
  const size_t toneBytes = params.size() >= 58 + 768 ? 768 : params.size() >= 58 + 256 ? 256 : 0;
  s.tone.assign(params.begin() + std::min<size_t>(params.size(), 58),
                params.begin() + std::min<size_t>(params.size(), 58 + toneBytes));
  s.pages = 1;
  return s;
}

// Builds the description sent before a page: eleven 16-bit words, 22 bytes, followed by the JPEG
// tables if there are any.
std::vector<uint8_t> pageSetupParameters(const ScanSetup& s, const PageData& page) {
  const PageDescription d = describePage(s);
  Bytes p;
  plat::bytes::appendLe16(p, s.drawn ? s.resolutionCode : uint16_t(0x0004));  // 300 x 300 dpi unless drawn
  // The top bit marks the size; ScanOfRequest masks the same bit off in a request.
  plat::bytes::appendLe16(p, static_cast<uint16_t>(0x8000 | s.height));
  plat::bytes::appendLe16(p, static_cast<uint16_t>(0x8000 | s.width));
  plat::bytes::appendLe16(p, d.coding);
  plat::bytes::appendLe16(p, 0);  // emulation format
  plat::bytes::appendLe16(p, d.graphics);
  plat::bytes::appendLe16(p, 0);
  plat::bytes::appendLe16(p, static_cast<uint16_t>(s.rotation == 1   ? 1
                                                   : s.rotation == 2 ? 2
                                                   : s.rotation == 3 ? 3
                                                                     : 0));
  plat::bytes::appendLe16(p, d.imageType);
  plat::bytes::appendLe16(p, d.format);
  // The length comes directly before the tables, so a reader knows how many bytes follow; it is 0
  // for other codings.
  plat::bytes::appendLe16(p, static_cast<uint16_t>(page.jpegTable.size()));
  p.insert(p.end(), page.jpegTable.begin(), page.jpegTable.end());
  // SetupLength can shorten the answer but not lengthen it: 20 cuts off the last word and the
  // tables, and 0 leaves all of it.
  if (s.setupLength > 0 && s.setupLength < static_cast<int>(p.size())) p.resize(size_t(std::max(0, s.setupLength)));
  return p;
}

// Writes the items one after another, each as a length byte, a number byte and its content. The
// length counts the number byte but not itself: item 81 with two words is 5, 81, 7, 0, 9, 0.
std::vector<uint8_t> scannerCapabilityItems(const ScannerCaps& c) {
  Bytes v;
  auto item = [&](uint8_t number, std::initializer_list<uint16_t> words) {
    v.push_back(static_cast<uint8_t>(1 + 2 * words.size()));
    v.push_back(number);
    for (uint16_t w : words) plat::bytes::appendLe16(v, w);
  };
  auto text = [&](uint8_t number, const std::string& t) {
    // The length is one byte, so a text may have at most 254 characters.
    v.push_back(static_cast<uint8_t>(1 + t.size()));
    v.push_back(number);
    v.insert(v.end(), t.begin(), t.end());
  };
  text(2, c.text1);
  text(3, c.text2);
  // Scanning parameters: the resolutions of the set-up; codings MH, MR,
  // MMR, raw (0x0800) and JPEG; graphics raw, MH, MR, MMR; further codings
  // JBIG.
  item(61, {c.faxResolutions, 0, 0, 0x2807, 0, 0x01E0, 0, 0, c.standardResolutions, 0, 0, c.highResolutions, 0, 0x0001});
  item(63, {c.monoHalftones});
  if (c.edgeLevels[0] || c.edgeLevels[1] || c.edgeLevels[2]) item(66, {c.edgeLevels[0], c.edgeLevels[1], c.edgeLevels[2]});
  // Paper size n sets bit n - 1, so size 9 is 0x100. The bits go out as a low and a high word, and
  // numbers outside 1 to 32 are skipped because they have no bit.
  uint32_t sizes = 0;
  for (uint16_t n : c.paperSizes)
    if (n >= 1 && n <= 32) sizes |= 1u << (n - 1);
  item(67, {static_cast<uint16_t>(sizes), static_cast<uint16_t>(sizes >> 16), 0, 0, c.defaultPaper});
  if (c.cardSize) {
    // One special size record: device size 33, 100 x 150 mm.
    Bytes rec;
    // The sizes are in tenths of a millimetre. Three words and a name field of 14 bytes, filled up
    // with zeros, make the 20 bytes counted in the item's length.
    plat::bytes::appendLe16(rec, 33);
    plat::bytes::appendLe16(rec, 1000);
    plat::bytes::appendLe16(rec, 1500);
    const char name[14] = "Card";
    rec.insert(rec.end(), name, name + 14);
    v.push_back(static_cast<uint8_t>(1 + 20));
    v.push_back(68);
    v.insert(v.end(), rec.begin(), rec.end());
  }
  if (c.largestArea[0] || c.largestArea[1]) item(69, {c.largestArea[0], c.largestArea[1]});
  item(70, {c.colourTypes});
  item(71, {c.toneColour});
  if (c.threshold) item(72, {c.thresholdRange[0], c.thresholdRange[1], c.thresholdRange[2]});
  item(73, {c.bwTypes});
  item(74, {c.toneBw});
  item(75, {c.colourHalftones});
  item(81, {7, 9});
  return v;
}

namespace {
// Declared early because installScanner calls it; the definition follows in the same unnamed
// namespace.
void installScanHandlers(Device& device, const std::shared_ptr<ScannerState>& st);
}  // namespace

// The commands a scan and the fax side both use (a held fax comes up
// through the same page set-up and transfer as a scanned page).
constexpr uint16_t kSharedWithFax[] = {mfp::EnquiryStatus, mfp::MemoryUpload,      mfp::JobStatus,
                                       mfp::CancelJob,     mfp::EraseFile,         mfp::ListJobs,
                                       mfp::ListFiles,     mfp::LocalCopy,         mfp::PageSetupRequest,
                                       mfp::PageTransferRequest};

// Puts the scan commands on the device. The handlers found there are saved first, since a drawn
// scanner has to pass commands on to them.
void installScanner(Device& device, const ScanSetup& setup) {
  std::map<uint16_t, Handler> previous;
  // Has to be done before installScanHandlers, which replaces these very handlers.
  for (uint16_t code : kSharedWithFax)
    previous[code] = device.handler(code);
  auto st = std::make_shared<ScannerState>();
  st->base = st->setup = setup;
  // A drawn page depends on the scan's request, so it cannot be coded ahead.
  if (!setup.drawn) st->pageData(0);  // coded before the device answers, not during a scan
  // Starts a scan from its first byte. The set-up is replaced before pageData is called, because
  // the page is made from it; a configured scan error returns before anything of the previous scan
  // is changed.
  auto scanStart = [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    if (st->base.scanError != 0) return Reply::error(st->base.scanError, r.job);
    st->setup = ScanOfRequest(st->base, r.params);
    st->page = 0;
    st->sent = 0;
    st->chunkIndex = 0;
    st->current = st->pageData(0);
    st->pollsLeft = st->setup.runningPolls;
    st->jobRunning = true;
    st->jobOn = true;
    return answer({}, 0, r.job);
  };
  device.setHandler(mfp::DirectScan, scanStart);
  device.setHandler(mfp::MemoryScan, scanStart);
  installScanHandlers(device, st);
  // A drawn scanner shares the device with its fax side: the commands both
  // use go to the scanner only while a scan job is on.
  if (setup.drawn)
    for (uint16_t code : kSharedWithFax) {
      // By now the device holds the scan handler, and `previous` the one from before. A command
      // that had no handler before stays with the scanner at all times.
      Handler scan = device.handler(code), other = previous[code];
      if (!other) continue;
      device.setHandler(code, [st, scan, other, code](Device& d, const Request& r) {
        bool scanning;
        {
          // The lock covers the decision alone and is released before the call below: the scan
          // handlers take the same mutex, which is not recursive, so holding it would deadlock.
          // `scanning` is read before jobOn is cleared, so the closing status itself still goes to
          // the scanner.
          std::lock_guard<std::mutex> g(st->lock);
          scanning = st->jobOn;
          // The job ends with the status asked after its last page, or its cancel.
          if (scanning && !st->jobRunning && (code == mfp::JobStatus || code == mfp::CancelJob)) st->jobOn = false;
        }
        return scanning ? scan(d, r) : other(d, r);
      });
    }
}

namespace {

// The handlers of the commands after a scan's start.
void installScanHandlers(Device& device, const std::shared_ptr<ScannerState>& st) {
  device.setHandler(mfp::LocalCopy, [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    // A copy counts as new work, so the next enquiries say "running" again.
    st->pollsLeft = st->setup.runningPolls;
    return answer({}, 0, r.job);
  });
  device.setHandler(mfp::EnquiryStatus, [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    // With RunningPolls at 2, the first two enquiries say "running" and the third gives the end
    // bit. "Running" is an error reply with RunningCode or, when that is 0, a normal answer
    // holding the word 1.
    if (st->pollsLeft > 0) {
      --st->pollsLeft;
      if (st->setup.runningCode != 0) return Reply::error(st->setup.runningCode, r.job);
      Bytes p;
      plat::bytes::appendLe16(p, 0x0001);
      return answer(p, 0, r.job);
    }
    Bytes p;
    plat::bytes::appendLe16(p, st->setup.endBit);
    return answer(p, 0, r.job);
  });
  device.setHandler(mfp::MemoryUpload, [](Device&, const Request& r) { return answer({}, 0, r.job); });
  device.setHandler(mfp::PageSetupRequest, [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    // After the last page, or a cancel, there is no page left to describe. Asking for the set-up
    // does not move the scan on, so it can be repeated.
    if (st->page >= st->setup.pages) return Reply::error(0x20, r.job);
    return answer(pageSetupParameters(st->setup, st->current), 0, r.job);
  });
  device.setHandler(mfp::PageTransferRequest, [st](Device& d, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    if (st->page >= st->setup.pages) return Reply::error(0x20, r.job);
    const std::vector<uint32_t>& chunks = st->setup.chunks;
    // The piece sizes are used in turn and start over: 100,200 gives 100, 200, 100 and so on.
    size_t n = chunks[st->chunkIndex++ % chunks.size()];
    // A JBIG decoder takes its header from the first piece.
    if (st->sent == 0 && st->setup.coding == ScanCoding::JBIG) n = std::max<size_t>(n, 20);
    // Comes after the JBIG minimum, so the device's buffer size has the last word on it.
    n = std::min<size_t>(n, size_t(d.profile().bufferKilobytes) * 1024u);
    const Bytes& data = st->current.data;
    // The last piece is whatever is left of the page.
    n = std::min(n, data.size() - st->sent);
    Bytes p(data.begin() + long(st->sent), data.begin() + long(st->sent + n));
    st->sent += n;
    uint16_t flags = 0;
    // Bit 0x0004 marks the end of a page and 0x0008 the end of the scan, so the last piece carries
    // 0x000C. A page without data ends with its first, empty piece.
    if (st->sent >= data.size()) {
      flags = 0x0004;
      ++st->page;
      if (st->page >= st->setup.pages) {
        flags |= 0x0008;
        st->jobRunning = false;
      } else {
        // The next page is made ready at once, because the page set-up request that follows
        // describes `current`.
        st->current = st->pageData(st->page);
        st->sent = 0;
        st->chunkIndex = 0;
      }
    }
    return answer(p, flags, r.job);
  });
  device.setHandler(mfp::JobStatus, [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    if (st->setup.jobError != 0) return Reply::error(st->setup.jobError, r.job);
    Bytes p;
    // Seven words, 14 bytes, the same for every job; a configured JobError replaces them with an
    // error reply.
    for (uint16_t w : {uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(5)})
      plat::bytes::appendLe16(p, w);
    return answer(p, 0, r.job);
  });
  device.setHandler(mfp::CancelJob, [st](Device&, const Request& r) {
    std::lock_guard<std::mutex> g(st->lock);
    st->jobRunning = false;
    // Moving past the last page makes later set-up and transfer requests answer with error 0x20.
    st->page = st->setup.pages;
    return answer({}, 0, r.job);
  });
  // This and the two lists below answer the same at any time and read no scan state, so they take
  // no lock.
  device.setHandler(mfp::EraseFile, [](Device&, const Request& r) { return answer({}, 0, r.job); });
  device.setHandler(mfp::ListJobs, [](Device&, const Request& r) {
    Bytes p;
    plat::bytes::appendLe16(p, 1);
    plat::bytes::appendLe16(p, 41);
    return answer(p, 0, r.job);
  });
  device.setHandler(mfp::ListFiles, [](Device&, const Request& r) {
    Bytes p;
    plat::bytes::appendLe16(p, 0);
    plat::bytes::appendLe16(p, 2);
    plat::bytes::appendLe16(p, 3);
    plat::bytes::appendLe16(p, 4);
    return answer(p, 0, r.job);
  });
}

}  // namespace

}  // namespace devsim
