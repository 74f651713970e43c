#include "jbig_arith.h"

#include <algorithm>

namespace pack32c::jbig {
namespace {

struct ProbabilityState {
  uint32_t qe;  // probability of the less probable symbol
  uint8_t nextMps;
  uint8_t nextLps;
  uint8_t exchange;  // the less probable symbol swaps meaning after it
  uint8_t unused;
};

constexpr ProbabilityState kTable[113] = {
    {0x5A1D, 1, 1, 1, 0},     {0x2586, 2, 14, 0, 0},    {0x1114, 3, 16, 0, 0},    {0x080B, 4, 18, 0, 0},
    {0x03D8, 5, 20, 0, 0},    {0x01DA, 6, 23, 0, 0},    {0x00E5, 7, 25, 0, 0},    {0x006F, 8, 28, 0, 0},
    {0x0036, 9, 30, 0, 0},    {0x001A, 10, 33, 0, 0},   {0x000D, 11, 35, 0, 0},   {0x0006, 12, 9, 0, 0},
    {0x0003, 13, 10, 0, 0},   {0x0001, 13, 12, 0, 0},   {0x5A7F, 15, 15, 1, 0},   {0x3F25, 16, 36, 0, 0},
    {0x2CF2, 17, 38, 0, 0},   {0x207C, 18, 39, 0, 0},   {0x17B9, 19, 40, 0, 0},   {0x1182, 20, 42, 0, 0},
    {0x0CEF, 21, 43, 0, 0},   {0x09A1, 22, 45, 0, 0},   {0x072F, 23, 46, 0, 0},   {0x055C, 24, 48, 0, 0},
    {0x0406, 25, 49, 0, 0},   {0x0303, 26, 51, 0, 0},   {0x0240, 27, 52, 0, 0},   {0x01B1, 28, 54, 0, 0},
    {0x0144, 29, 56, 0, 0},   {0x00F5, 30, 57, 0, 0},   {0x00B7, 31, 59, 0, 0},   {0x008A, 32, 60, 0, 0},
    {0x0068, 33, 62, 0, 0},   {0x004E, 34, 63, 0, 0},   {0x003B, 35, 32, 0, 0},   {0x002C, 9, 33, 0, 0},
    {0x5AE1, 37, 37, 1, 0},   {0x484C, 38, 64, 0, 0},   {0x3A0D, 39, 65, 0, 0},   {0x2EF1, 40, 67, 0, 0},
    {0x261F, 41, 68, 0, 0},   {0x1F33, 42, 69, 0, 0},   {0x19A8, 43, 70, 0, 0},   {0x1518, 44, 72, 0, 0},
    {0x1177, 45, 73, 0, 0},   {0x0E74, 46, 74, 0, 0},   {0x0BFB, 47, 75, 0, 0},   {0x09F8, 48, 77, 0, 0},
    {0x0861, 49, 78, 0, 0},   {0x0706, 50, 79, 0, 0},   {0x05CD, 51, 48, 0, 0},   {0x04DE, 52, 50, 0, 0},
    {0x040F, 53, 50, 0, 0},   {0x0363, 54, 51, 0, 0},   {0x02D4, 55, 52, 0, 0},   {0x025C, 56, 53, 0, 0},
    {0x01F8, 57, 54, 0, 0},   {0x01A4, 58, 55, 0, 0},   {0x0160, 59, 56, 0, 0},   {0x0125, 60, 57, 0, 0},
    {0x00F6, 61, 58, 0, 0},   {0x00CB, 62, 59, 0, 0},   {0x00AB, 63, 61, 0, 0},   {0x008F, 32, 61, 0, 0},
    {0x5B12, 65, 65, 1, 0},   {0x4D04, 66, 80, 0, 0},   {0x412C, 67, 81, 0, 0},   {0x37D8, 68, 82, 0, 0},
    {0x2FE8, 69, 83, 0, 0},   {0x293C, 70, 84, 0, 0},   {0x2379, 71, 86, 0, 0},   {0x1EDF, 72, 87, 0, 0},
    {0x1AA9, 73, 87, 0, 0},   {0x174E, 74, 72, 0, 0},   {0x1424, 75, 72, 0, 0},   {0x119C, 76, 74, 0, 0},
    {0x0F6B, 77, 74, 0, 0},   {0x0D51, 78, 75, 0, 0},   {0x0BB6, 79, 77, 0, 0},   {0x0A40, 48, 77, 0, 0},
    {0x5832, 81, 80, 1, 0},   {0x4D1C, 82, 88, 0, 0},   {0x438E, 83, 89, 0, 0},   {0x3BDD, 84, 90, 0, 0},
    {0x34EE, 85, 91, 0, 0},   {0x2EAE, 86, 92, 0, 0},   {0x299A, 87, 93, 0, 0},   {0x2516, 71, 86, 0, 0},
    {0x5570, 89, 88, 1, 0},   {0x4CA9, 90, 95, 0, 0},   {0x44D9, 91, 96, 0, 0},   {0x3E22, 92, 97, 0, 0},
    {0x3824, 93, 99, 0, 0},   {0x32B4, 94, 99, 0, 0},   {0x2E17, 86, 93, 0, 0},   {0x56A8, 96, 95, 1, 0},
    {0x4F46, 97, 101, 0, 0},  {0x47E5, 98, 102, 0, 0},  {0x41CF, 99, 103, 0, 0},  {0x3C3D, 100, 104, 0, 0},
    {0x375E, 93, 99, 0, 0},   {0x5231, 102, 105, 0, 0}, {0x4C0F, 103, 106, 0, 0}, {0x4639, 104, 107, 0, 0},
    {0x415E, 99, 103, 0, 0},  {0x5627, 106, 105, 1, 0}, {0x50E7, 107, 108, 0, 0}, {0x4B85, 103, 109, 0, 0},
    {0x5597, 109, 110, 0, 0}, {0x504F, 107, 111, 0, 0}, {0x5A10, 111, 110, 1, 0}, {0x5522, 109, 112, 0, 0},
    {0x59EB, 111, 112, 1, 0}};

constexpr std::array<ContextState, 256> contextStates() {
  std::array<ContextState, 256> t{};
  for (unsigned entry = 0; entry < t.size(); ++entry) {
    const ProbabilityState& s = kTable[entry / 2 < 113 ? entry / 2 : 0];
    const unsigned mps = entry & 1u;
    t[entry] = {static_cast<uint16_t>(s.qe),
                {static_cast<uint8_t>(s.nextMps << 1 | mps), static_cast<uint8_t>(s.nextLps << 1 | (mps ^ s.exchange))}};
  }
  return t;
}

}  // namespace

constexpr std::array<ContextState, 256> kContextStates = contextStates();

namespace {
constexpr std::array<DecodingState, 256> decodingStates() {
  std::array<DecodingState, 256> t{};
  for (unsigned entry = 0; entry < t.size(); ++entry) {
    unsigned doublings = 0;
    while ((static_cast<uint32_t>(kContextStates[entry].qe) << doublings) < 0x8000u) ++doublings;
    t[entry] = {kContextStates[entry], doublings};
  }
  return t;
}
}  // namespace

constexpr std::array<DecodingState, 256> kDecodingStates = decodingStates();

// The byte register's first content is no data; during the flush, zero
// bytes are held back until a byte that is not zero follows.  Otherwise a
// byte goes out as it is, with a 0x00 after a 0xFF.
inline void Encoder::emit(uint8_t b) {
  if (__builtin_expect(!(skipFirst_ | flushing_), 1)) {
    out_.put(b);
    if (b == 0xFF) out_.put(0x00);
    return;
  }
  emitAtEdge(b);
}

void Encoder::emitAtEdge(uint8_t b) {
  if (skipFirst_) {
    skipFirst_ = false;
    return;
  }
  if (b == 0) {
    ++zerosHeld_;  // written only if a non-zero byte follows
    return;
  }
  for (; zerosHeld_; --zerosHeld_) out_.put(0);
  out_.put(b);
  if (b == 0xFF) out_.put(0x00);
}

// One byte of C (t, with a carry in bit 8) goes to the byte register: the
// byte before it goes out with the 0xFF bytes stacked after it, which a
// carry turns into 0x00 bytes; a 0xFF is stacked, as it may still take one.
inline void Encoder::byteOut(uint32_t t) {
  if (__builtin_expect(t < 0xFF, 1)) {
    emit(buffer_);
    for (; stacked_; --stacked_) emit(0xFF);
    buffer_ = static_cast<uint8_t>(t);
  } else if (t > 0xFF) {
    emit(static_cast<uint8_t>(buffer_ + 1));
    for (; stacked_; --stacked_) emit(0x00);
    buffer_ = static_cast<uint8_t>(t);
  } else {
    ++stacked_;
  }
}

void Encoder::putBytes(unsigned count, unsigned low) {
  byteOut(static_cast<uint32_t>(c_ >> (low + 8 * (count - 1))));
  for (unsigned i = count - 1; i-- > 0;) byteOut(static_cast<uint32_t>(c_ >> (low + 8 * i)) & 0xFFu);
}

// Called with shift at least ct_ (shift at most 15): the bytes finished
// after ct_ bits go out, and the next ones after 8 × kHeldBytes more.
void Encoder::renormaliseOut(unsigned shift) {
  a_ <<= ct_;
  c_ <<= ct_;
  shift -= ct_;
  putBytes(drainBytes_, 19);
  c_ &= 0x7FFFF;
  a_ <<= shift;
  c_ <<= shift;
  drainBytes_ = kHeldBytes;
  ct_ = 8 * kHeldBytes - shift;
}

// The bytes still to finish before ct runs out are ceil(ct / 8) of the
// drainBytes_; those before them are finished.  At a stripe's start ct may
// be 11 for its first byte.
void Encoder::putFinished() {
  const unsigned unfinished = std::min((ct_ + 7) / 8, drainBytes_);
  if (unfinished < drainBytes_) {
    const unsigned low = 19 + 8 * unfinished - ct_;  // the bits shifted in since the last byte finished
    putBytes(drainBytes_ - unfinished, low);
    c_ &= (uint64_t{1} << low) - 1;
  }
  ct_ -= 8 * (unfinished - 1);
  drainBytes_ = 1;
}

Encoder::Registers Encoder::save() {
  putFinished();
  const auto ct = static_cast<uint8_t>(ct_);
  return {a_, static_cast<uint32_t>(c_), stacked_, ct, buffer_, static_cast<uint8_t>(skipFirst_)};
}

void Encoder::flush() {
  putFinished();
  const uint32_t c = static_cast<uint32_t>(c_);
  const uint32_t t = (c + a_ - 1) & 0xFFFF0000u;
  c_ = t < c ? t + 0x8000 : t;
  flushing_ = true;
  c_ <<= ct_;
  byteOut(static_cast<uint32_t>(c_ >> 19));
  c_ = (c_ & 0x7FFFF) << 8;
  byteOut(static_cast<uint32_t>(c_ >> 19));
  emit(buffer_);
  for (; stacked_; --stacked_) emit(0xFF);
  zerosHeld_ = 0;
  flushing_ = false;
}

}  // namespace pack32c::jbig
