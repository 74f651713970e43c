#pragma once
// The adaptive binary arithmetic coder of JBIG: the 113 probability states,
// and the encoder and decoder with conditional exchange, byte stuffing of
// 0xFF, carry propagation over stacked 0xFF bytes and the omission of
// trailing zero bytes at the end of a stripe.
//
// Contexts live in the caller's 2048-byte table: entry cx is two bytes, the
// more probable symbol and the index of its probability state.
#include <array>
#include <concepts>
#include <cstdint>

#include "byte_io.h"

namespace pack32c::jbig {

struct ProbabilityState {
  uint32_t qe;  // probability of the less probable symbol
  uint8_t nextMps;
  uint8_t nextLps;
  uint8_t exchange;  // the less probable symbol swaps meaning after it
  uint8_t unused;
};

// The states, padded to 256 so that a damaged table never reads outside.
extern const std::array<ProbabilityState, 256> kStates;

inline constexpr uint32_t kTypicalContext = 0x0E5;  // the typical-prediction pseudo-pixel

// Writes the stripe data of one stripe.  Registers survive between calls
// through save().
class Encoder {
 public:
  struct Registers {
    uint32_t a, c, stacked;
    uint8_t ct, buffer, skipFirst;
  };
  static Registers stripeStart() { return {0x10000, 0, 0, 11, 0, 1}; }

  Encoder(ByteWriter& out, const Registers& r)
      : out_(out), a_(r.a), c_(r.c), stacked_(r.stacked), ct_(r.ct), buffer_(r.buffer), skipFirst_(r.skipFirst) {}
  Registers save() const {
    return {a_, c_, stacked_, static_cast<uint8_t>(ct_), buffer_, static_cast<uint8_t>(skipFirst_)};
  }
  void restart(const Registers& r) {
    a_ = r.a;
    c_ = r.c;
    stacked_ = r.stacked;
    ct_ = r.ct;
    buffer_ = r.buffer;
    skipFirst_ = r.skipFirst;
  }

  void encode(uint8_t* contexts, uint32_t cx, unsigned pixel) {
    uint8_t* e = contexts + 2 * cx;
    const ProbabilityState& s = kStates[e[1]];
    a_ -= s.qe;
    const bool mps = pixel == e[0];
    if (mps & (a_ >= 0x8000)) return;  // the usual case, one branch: nothing else changes
    // The interval takes the size of the symbol coded (the less probable one
    // gets the larger part when it is the larger: conditional exchange),
    // without branches that the data would make hard to foresee.
    const bool takeQe = mps ? a_ < s.qe : a_ >= s.qe;
    c_ += takeQe ? a_ : 0;
    a_ = takeQe ? s.qe : a_;
    e[0] = static_cast<uint8_t>(e[0] ^ ((mps ? 0u : 1u) & s.exchange));
    e[1] = mps ? s.nextMps : s.nextLps;
    renormalise();
  }
  // Eight white pixels of context 0 at once, when that gives what coding
  // them one by one would: their symbol is the more probable one and the
  // interval stays large enough for no renormalisation.
  bool encodeEightWhite(const uint8_t* contexts) {
    if (contexts[0] != 0) return false;
    const uint32_t qe8 = 8u * kStates[contexts[1]].qe;
    if (a_ < qe8 + 0x8000) return false;
    a_ -= qe8;
    return true;
  }

  // Ends the stripe's data: the value in the final interval with the most
  // trailing zero bits, its bytes, and no trailing zero bytes.
  void flush();

 private:
  // Doubles A until it is at least 0x8000, a byte out whenever CT runs out.
  void renormalise() {
    unsigned shift = static_cast<unsigned>(__builtin_clz(a_)) - 16;
    if (shift < ct_) {  // no byte out: one step
      a_ <<= shift;
      c_ <<= shift;
      ct_ -= shift;
      return;
    }
    while (shift) {
      const unsigned n = shift < ct_ ? shift : ct_;
      a_ <<= n;
      c_ <<= n;
      ct_ -= n;
      shift -= n;
      if (ct_ == 0) byteOut();
    }
  }

  void byteOut();
  void emit(uint8_t b);

  ByteWriter& out_;
  uint32_t a_, c_, stacked_;
  unsigned ct_;
  uint8_t buffer_;
  bool skipFirst_;
  bool flushing_ = false;
  uint32_t zerosHeld_ = 0;
};

// Where the decoder's bytes come from: the stripe's data, 0 once it ended.
template <class T>
concept ByteSource = requires(T t) {
  { t.next() } -> std::convertible_to<uint8_t>;
};

class Decoder {
 public:
  struct Registers {
    uint32_t a, c;
    uint8_t ct;
  };

  template <ByteSource Source>
  static Registers stripeStart(Source& in) {
    uint32_t c = static_cast<uint32_t>(in.next()) << 24;
    c |= static_cast<uint32_t>(in.next()) << 16;
    c |= static_cast<uint32_t>(in.next()) << 8;
    return {0x10000, c, 8};
  }

  explicit Decoder(const Registers& r) : a_(r.a), c_(r.c), ct_(r.ct) {}
  Registers save() const { return {a_, c_, static_cast<uint8_t>(ct_)}; }
  void restart(const Registers& r) {
    a_ = r.a;
    c_ = r.c;
    ct_ = r.ct;
  }

  template <ByteSource Source>
  [[gnu::always_inline]] unsigned decode(Source& in, uint8_t* contexts, uint32_t cx) {
    uint8_t* e = contexts + 2 * cx;
    const ProbabilityState& s = kStates[e[1]];
    const unsigned mps = e[0] & 1u;
    a_ -= s.qe;
    const bool lower = (c_ >> 16) < a_;        // in the more probable symbol's part
    if (lower & (a_ >= 0x8000)) return mps;  // the usual case: nothing else changes
    // The symbol decoded (with conditional exchange: the less probable
    // symbol has the larger part when that is the larger), without branches
    // that the data would make hard to foresee.
    const bool lps = lower == (a_ < s.qe);
    c_ -= lower ? 0 : a_ << 16;
    a_ = lower ? a_ : s.qe;
    e[0] = (lps & s.exchange) ? static_cast<uint8_t>(mps ^ 1) : e[0];
    e[1] = lps ? s.nextLps : s.nextMps;
    renormalise(in);
    return mps ^ lps;
  }

  // The twin of Encoder::encodeEightWhite: true when the next eight pixels
  // of context 0 decode as white without renormalisation.
  bool decodeEightWhite(const uint8_t* contexts) {
    if (contexts[0] != 0 || (c_ >> 31)) return false;
    const uint32_t qe8 = 8u * kStates[contexts[1]].qe;
    if (a_ < qe8 + 0x8000) return false;
    a_ -= qe8;
    return true;
  }

 private:
  // Doubles A until it is at least 0x8000, a byte in whenever CT runs out.
  template <ByteSource Source>
  void renormalise(Source& in) {
    unsigned shift = static_cast<unsigned>(__builtin_clz(a_)) - 16;
    if (shift <= ct_) {  // no byte in: one step
      a_ <<= shift;
      c_ <<= shift;
      ct_ -= shift;
      return;
    }
    while (shift) {
      if (ct_ == 0) {
        c_ |= static_cast<uint32_t>(in.next()) << 8;
        ct_ = 8;
      }
      const unsigned n = shift < ct_ ? shift : ct_;
      a_ <<= n;
      c_ <<= n;
      ct_ -= n;
      shift -= n;
    }
  }

  uint32_t a_, c_;
  unsigned ct_;
};

}  // namespace pack32c::jbig
