// PackJpg: JPEG pages through libjpeg-turbo, CIELAB to RGB.
#include <packjpg/packjpg.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace packjpg {

namespace {

// Steps of linear light in the tone table, which has one entry more so that 1.0 has its own. At
// the dark end one step is 12.92 * 255 / 4096, about 0.8 of an output level.
constexpr int kToneSteps = 4096;

// `base` must stay the first member: libjpeg hands back only a pointer to it, and trapError casts
// that to the whole struct.
struct ErrorTrap {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg's error_exit must not return, so control jumps to the setjmp of openSteps or lineStep.
// The jump runs no destructors, so those two functions keep no local that needs one.
void trapError(j_common_ptr info) {
  ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
  std::longjmp(trap->jump, 1);
}
// Replaces libjpeg's default, which writes its messages to stderr.
void quietMessage(j_common_ptr) {}

struct Decoder;

// As with ErrorTrap, `base` comes first so that the callbacks can cast `info->src` back to Source
// and reach the decoder.
struct Source {
  jpeg_source_mgr base;
  Decoder* decoder;
};

// The colour model of one page: per-component value tables and the matrix
// from XYZ to linear RGB.
struct ColourModel {
  float L[256], a[256], b[256];
  float fy[256], fa[256], fb[256];  // (L* + 16) / 116, a* / 500, b* / 200
  double white[3];
  double toRgb[3][3];
  float xyzToRgb[3][3];  // with the white point's X and Z folded in
  uint8_t tone[kToneSteps + 1];  // linear light to the sRGB curve, 8 bits
  uint8_t grey[256];             // L* to a grey level
};

// Must not move once open: `info` points at `trap` and `source`, and `source` points back at the
// decoder. It therefore lives on the heap, and the context holds only its address.
struct Decoder {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  Source source;
  JpegDecodeContext* context = nullptr;
  std::vector<uint8_t> input;
  std::vector<uint8_t> row;
  // While set, sourceFill does not call the read callback, so reading the table stream takes no
  // page bytes.
  bool tablesPhase = false;
  // Tells destroy whether `info` was ever set up for libjpeg and has to be released through it.
  bool created = false;
  // Set at the first line that cannot be decoded and never cleared; later calls of JpegDecodeLines
  // then return 0.
  bool failed = false;
  bool ended = false;
  ColourModel model;
};

const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

// Does nothing on purpose: openSteps sets the table bytes before jpeg_read_header, which calls
// this, and a reset here would lose them.
void sourceInit(j_decompress_ptr) {}
// Returns TRUE in every case, so libjpeg never suspends for lack of input; when the data runs out
// it meets an end marker instead.
boolean sourceFill(j_decompress_ptr info) {
  Source* src = reinterpret_cast<Source*>(info->src);
  Decoder* d = src->decoder;
  uint32_t got = 0;
  if (!d->tablesPhase && d->context->ReadCallback != nullptr) {
    got = d->context->ReadCallback(d->context, d->input.data());
    // A callback that reports more than the buffer holds must not make libjpeg read past it.
    got = std::min<uint32_t>(got, static_cast<uint32_t>(d->input.size()));
  }
  if (got == 0) {
    // No more data: an end marker ends the page with what came.
    src->base.next_input_byte = kFakeEnd;
    src->base.bytes_in_buffer = 2;
    return TRUE;
  }
  src->base.next_input_byte = d->input.data();
  src->base.bytes_in_buffer = got;
  return TRUE;
}
// A skip may reach past the buffer: with 100 bytes left and 300 to skip, it drops the 100, refills
// and drops 200 of the new ones. A count of zero or less does nothing.
void sourceSkip(j_decompress_ptr info, long count) {
  Source* src = reinterpret_cast<Source*>(info->src);
  while (count > 0) {
    if (src->base.bytes_in_buffer == 0) sourceFill(info);
    const size_t n = std::min<size_t>(static_cast<size_t>(count), src->base.bytes_in_buffer);
    src->base.next_input_byte += n;
    src->base.bytes_in_buffer -= n;
    count -= static_cast<long>(n);
  }
}
void sourceTerm(j_decompress_ptr) {}

// The area is plain bytes in a packed struct, so the pointer is copied rather than read in place,
// where it might be misaligned. A zero-filled context yields null, meaning no decoder.
Decoder* decoderOf(JpegDecodeContext* c) {
  Decoder* d = nullptr;
  std::memcpy(&d, c->DecoderArea, sizeof d);
  return d;
}
void setDecoder(JpegDecodeContext* c, Decoder* d) { std::memcpy(c->DecoderArea, &d, sizeof d); }

double rangeValue(const int16_t* r, int i) { return static_cast<double>(r[2 * i]) / r[2 * i + 1]; }

// Inverse of the CIELAB lightness function: a cube above 6/29, a straight line below. L* 0 gives t
// = 16/116 = 4/29 and so exactly 0.
double labInverse(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d ? t * t * t : 3.0 * d * d * (t - 4.0 / 29.0);
}

// Inverse by cofactors over the determinant. A determinant near zero means that the primaries lie
// on one line, for example when two are equal, and is refused. `out` must not be `m`, which is
// read throughout.
bool invert3(const double m[3][3], double out[3][3]) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return false;
  out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return true;
}

// Builds the model from the context; false when its ranges or
// chromaticities cannot describe a colour space.
bool buildModel(const JpegDecodeContext& c, ColourModel& m) {
  // The odd entries are the denominators that rangeValue divides by.
  for (int i = 1; i < 12; i += 2)
    if (c.Ranges[i] == 0) return false;
  const double* xy = c.Chromaticities;
  // The y coordinates of the primaries and the white point are divisors below, hence above zero;
  // the ninth value is not looked at.
  for (int i = 1; i < 8; i += 2)
    if (xy[i] <= 0.0) return false;
  for (int k = 0; k < 3; ++k) {
    const double lo = rangeValue(c.Ranges, 2 * k), hi = rangeValue(c.Ranges, 2 * k + 1);
    float* table = k == 0 ? m.L : k == 1 ? m.a : m.b;
    // Sample 0 is the lowest value and 255 the highest. With the default ranges a* sample 128 is
    // -85.33 + 128 * 170 / 255 = 0, and b* is 0 at sample 96.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<float>(lo + v * (hi - lo) / 255.0);
  }
  m.white[0] = xy[6] / xy[7];
  m.white[1] = 1.0;
  m.white[2] = (1.0 - xy[6] - xy[7]) / xy[7];
  // The primaries as XYZ columns, scaled so that RGB 1, 1, 1 is the white.
  double p[3][3];
  for (int k = 0; k < 3; ++k) {
    const double x = xy[2 * k], y = xy[2 * k + 1];
    p[0][k] = x / y;
    p[1][k] = 1.0;
    p[2][k] = (1.0 - x - y) / y;
  }
  double pi[3][3];
  if (!invert3(p, pi)) return false;
  double s[3];
  // How much of each primary is needed for the three to add up to the white point.
  for (int i = 0; i < 3; ++i) s[i] = pi[i][0] * m.white[0] + pi[i][1] * m.white[1] + pi[i][2] * m.white[2];
  double toXyz[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) toXyz[i][k] = p[i][k] * s[k];
  if (!invert3(toXyz, m.toRgb)) return false;
  // labToRgb computes X and Z relative to the white, so the white is multiplied in here. Each row
  // then adds up to 1, which gives neutral colours equal red, green and blue.
  for (int i = 0; i < 3; ++i) {
    m.xyzToRgb[i][0] = static_cast<float>(m.toRgb[i][0] * m.white[0]);
    m.xyzToRgb[i][1] = static_cast<float>(m.toRgb[i][1]);
    m.xyzToRgb[i][2] = static_cast<float>(m.toRgb[i][2] * m.white[2]);
  }
  for (int v = 0; v < 256; ++v) {
    m.fy[v] = (m.L[v] + 16.0f) / 116.0f;
    m.fa[v] = m.a[v] / 500.0f;
    m.fb[v] = m.b[v] / 200.0f;
  }
  for (int i = 0; i <= kToneSteps; ++i) {
    const double v = static_cast<double>(i) / kToneSteps;
    const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    m.tone[i] = static_cast<uint8_t>(std::clamp(std::lround(e * 255.0), 0L, 255L));
  }
  for (int v = 0; v < 256; ++v) {
    // By default L* sample 128 is 50.2, Y is 0.186, the tone step 761 and the grey level 119.
    const double Y = labInverse((m.L[v] + 16.0) / 116.0);
    m.grey[v] = m.tone[std::clamp(static_cast<int>(std::lround(Y * kToneSteps)), 0, kToneSteps)];
  }
  return true;
}

inline float labInverseF(float t) {
  constexpr float d = 6.0f / 29.0f;
  return t > d ? t * t * t : 3.0f * d * d * (t - 4.0f / 29.0f);
}

// Adding 0.5 and cutting off rounds to the nearest step. Colours outside the gamut go to the ends
// of the table; the negated test also catches a NaN before it becomes an index.
inline uint8_t toneOf(const ColourModel& m, float linear) {
  const float i = linear * kToneSteps + 0.5f;
  if (!(i > 0.0f)) return m.tone[0];
  if (i >= kToneSteps) return m.tone[kToneSteps];
  return m.tone[static_cast<int>(i)];
}

// All three samples of a pixel are read before any is written, so `rgb` may be `lab` itself, as in
// JpegDecodeLines.
void labToRgb(const ColourModel& m, const uint8_t* lab, uint8_t* rgb, size_t pixels) {
  for (size_t k = 0; k < pixels; ++k, lab += 3, rgb += 3) {
    const float fy = m.fy[lab[0]];
    // X and Z relative to the white; the matrix holds the white.
    const float X = labInverseF(fy + m.fa[lab[1]]), Y = labInverseF(fy), Z = labInverseF(fy - m.fb[lab[2]]);
    const float r = m.xyzToRgb[0][0] * X + m.xyzToRgb[0][1] * Y + m.xyzToRgb[0][2] * Z;
    const float g = m.xyzToRgb[1][0] * X + m.xyzToRgb[1][1] * Y + m.xyzToRgb[1][2] * Z;
    const float b = m.xyzToRgb[2][0] * X + m.xyzToRgb[2][1] * Y + m.xyzToRgb[2][2] * Z;
    rgb[0] = toneOf(m, r);
    rgb[1] = toneOf(m, g);
    rgb[2] = toneOf(m, b);
  }
}

// The libjpeg steps that may fail, each behind its own jump point.
bool openSteps(Decoder& d) {
  if (setjmp(d.trap.jump)) return false;
  jpeg_decompress_struct& info = d.info;
  if (d.context->TableLength > 0 && d.context->Table != nullptr) {
    d.tablesPhase = true;
    d.source.base.next_input_byte = d.context->Table;
    d.source.base.bytes_in_buffer = d.context->TableLength;
    // FALSE allows a stream with tables and no image; libjpeg keeps the tables for the page read
    // next.
    jpeg_read_header(&info, FALSE);
    d.tablesPhase = false;
    // Drops what is left of the table stream, so that the page header starts with a fresh
    // callback.
    d.source.base.bytes_in_buffer = 0;
  }
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (info.num_components != 1 && info.num_components != 3) return false;
  // Equal colour spaces on both sides make libjpeg pass the samples through; otherwise it could
  // take three components for YCbCr and convert them. This must follow jpeg_read_header, which
  // sets its own defaults, and precede jpeg_start_decompress.
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;
  info.jpeg_color_space = info.out_color_space;
  jpeg_start_decompress(&info);
  if (info.output_components != info.num_components) return false;
  return true;
}

bool lineStep(Decoder& d, uint8_t* row) {
  // Set again for each line, because the jump point of openSteps is dead once that function has
  // returned.
  if (setjmp(d.trap.jump)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&d.info, rows, 1) == 1;
}

void destroy(Decoder* d) {
  if (d->created) jpeg_destroy_decompress(&d->info);
  delete d;
}

}  // namespace

}  // namespace packjpg

namespace pj = packjpg;

NV_ENTRY int JpegDecodeOpen(JpegDecodeContext* context) {
  return plat::guardedEntry(0, [&] {
    if (context == nullptr || context->ReadCallback == nullptr) return 0;
    // Opening an open context again frees its old decoder first. Any nonzero bytes in the area are
    // taken for a decoder, hence the rule that the context starts zero-filled.
    if (pj::Decoder* old = pj::decoderOf(context)) {
      pj::destroy(old);
      pj::setDecoder(context, nullptr);
    }
    auto d = std::make_unique<pj::Decoder>();
    d->context = context;
    if (!pj::buildModel(*context, d->model)) return 0;
    const uint32_t inputSize = context->InputBufferSize;
    // The callback may write `InputBufferSize` bytes, so the buffer is never smaller than that.
    d->input.resize(std::max<uint32_t>(inputSize, 4096));
    d->info.err = jpeg_std_error(&d->trap.base);
    d->trap.base.error_exit = pj::trapError;
    d->trap.base.output_message = pj::quietMessage;
    // Clears `info` except for the error manager, so `err` is set before this call and `src` after
    // it.
    jpeg_create_decompress(&d->info);
    d->created = true;
    d->source.decoder = d.get();
    d->source.base.init_source = pj::sourceInit;
    d->source.base.fill_input_buffer = pj::sourceFill;
    d->source.base.skip_input_data = pj::sourceSkip;
    d->source.base.resync_to_restart = jpeg_resync_to_restart;
    d->source.base.term_source = pj::sourceTerm;
    d->info.src = &d->source.base;
    if (!pj::openSteps(*d)) {
      // Released to destroy because the unique_ptr alone would free the Decoder without libjpeg's
      // own memory.
      pj::destroy(d.release());
      return 0;
    }
    // Lines are decoded here at full width, since the caller's lines may be shorter than libjpeg
    // writes.
    d->row.resize(size_t(d->info.output_width) * size_t(d->info.output_components));
    context->LineCount = d->info.output_height;
    pj::setDecoder(context, d.release());
    return 1;
  });
}

NV_ENTRY int JpegDecodeLines(JpegDecodeContext* context, uint8_t* lines, uint32_t bytesPerLine, uint32_t lineCount) {
  return plat::guardedEntry(0, [&] {
    pj::Decoder* d = context ? pj::decoderOf(context) : nullptr;
    if (d == nullptr || d->failed || lines == nullptr) return 0;
    const size_t width = d->info.output_width;
    const size_t rowBytes = d->row.size();
    const size_t copy = std::min<size_t>(bytesPerLine, rowBytes);
    int produced = 0;
    // Stops at the page's end: 61 lines asked for five at a time come as twelve fives, a one and
    // then 0.
    for (uint32_t i = 0; i < lineCount && d->info.output_scanline < d->info.output_height; ++i) {
      if (!pj::lineStep(*d, d->row.data())) {
        // Lines finished before the failure still count in this call's result.
        d->failed = true;
        break;
      }
      if (d->info.output_components == 3) pj::labToRgb(d->model, d->row.data(), d->row.data(), width);
      else
        for (uint8_t& v : d->row) v = d->model.grey[v];
      // If `bytesPerLine` exceeds the decoded line, the rest of the caller's line is left
      // untouched.
      std::memcpy(lines + size_t(i) * bytesPerLine, d->row.data(), copy);
      ++produced;
    }
    return produced;
  });
}

NV_ENTRY void JpegDecodeClose(JpegDecodeContext* context) {
  plat::guardedEntry([&] {
    if (context == nullptr) return;
    if (pj::Decoder* d = pj::decoderOf(context)) pj::destroy(d);
    // Clearing the pointer makes a second close harmless and lets JpegDecodeLines return 0
    // afterwards.
    pj::setDecoder(context, nullptr);
  });
}
