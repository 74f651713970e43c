#pragma once
// The adaptive binary arithmetic coder of JBIG: the 113 probability states,
// and the encoder and decoder with conditional exchange, byte stuffing of
// 0xFF, carry propagation over stacked 0xFF bytes and the omission of
// trailing zero bytes at the end of a stripe.
//
// Contexts live in the caller's 2048-byte table: entry cx is byte cx, the
// index of its probability state times two plus the more probable symbol.
#include <array>
#include <concepts>
#include <cstdint>

#include "byte_io.h"

namespace pack32c::jbig {

// cond ? ifTrue : ifFalse as a conditional move.  Where the coder chooses by
// data as hard to foresee as the symbol, a branch mispredicts about as often
// as the symbol does; the compiler turns plain selects and masks of this
// kind back into branches, so on x86-64 the move is written out.
template <class T>
[[gnu::always_inline]] inline T pick(bool cond, T ifTrue, T ifFalse) {
#if defined(__x86_64__)
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  asm("test %b[c], %b[c]\n\tcmovnz %[t], %[f]" : [f] "+r"(ifFalse) : [c] "q"(cond), [t] "rm"(ifTrue) : "cc");
  return ifFalse;
#else
  return cond ? ifTrue : ifFalse;
#endif
}

// A context's state with its more probable symbol (bit 0), as a context
// entry holds it: what it codes with and what it becomes.
struct ContextState {
  uint16_t qe;  // probability of the less probable symbol
  // The entry after the more probable symbol with renormalisation (0) and
  // after the less probable one (1, which may swap the symbols).
  uint8_t next[2];
};

// Indexed by a context entry; the entries beyond the 113 states of either
// symbol act as state 0, so that a damaged table never reads outside.
extern const std::array<ContextState, 256> kContextStates;
// The same with the doublings that bring Qe to 0x8000 or more, for the
// decoder's pixels written out for x86-64.
struct DecodingState {
  ContextState state;
  uint32_t qeDoublings;
};
extern const std::array<DecodingState, 256> kDecodingStates;
inline unsigned moreProbable(uint32_t entry) { return entry & 1u; }
// What eight white pixels in a row take from A in one context with this
// entry, which must be at most A's excess over the bound of the usual case
// for all eight to be the usual case; negative when white is the context's
// less probable symbol, so that a sign test answers both at once.
inline int32_t eightWhiteLeft(int32_t over, uint32_t entry) {
  return (over - 8 * static_cast<int32_t>(kContextStates[entry].qe)) | -static_cast<int32_t>(moreProbable(entry));
}

inline constexpr uint32_t kTypicalContext = 0x0E5;  // the typical-prediction pseudo-pixel

// Writes the stripe data of one stripe.  Registers survive between calls
// through save().
//
// C is held in 64 bits and its finished bytes are left in it: a carry runs
// up through them by itself, and they go out five at a time, so that the
// test for a byte out after a renormalisation is rarely true (once in five
// bytes, not once in each).  ct counts the bits until the next bytes go
// out; save() and flush() put out the bytes already finished first, so
// that the registers saved are those of the standard.
class Encoder {
 public:
  struct Registers {
    uint32_t a, c, stacked;
    uint8_t ct, buffer, skipFirst;
  };
  static Registers stripeStart() { return {0x10000, 0, 0, 11, 0, 1}; }

  Encoder(ByteWriter& out, const Registers& r) : out_(out) { restart(r); }
  Registers save();
  void restart(const Registers& r) {
    a_ = r.a;
    c_ = r.c;
    stacked_ = r.stacked;
    ct_ = r.ct;
    buffer_ = r.buffer;
    skipFirst_ = r.skipFirst;
    drainBytes_ = 1;
  }

  // The registers that change with every pixel, which a line keeps in
  // locals; the rest stays in the object.
  struct Interval {
    uint32_t a;
    uint64_t c;
    unsigned ct;
  };
  Interval interval() const { return {a_, c_, ct_}; }
  void setInterval(const Interval& r) {
    a_ = r.a;
    c_ = r.c;
    ct_ = r.ct;
  }

  [[gnu::always_inline]] void encode(Interval& r, uint8_t* contexts, uint32_t cx, unsigned pixel) {
    const uint8_t entry = contexts[cx];
    r.a -= kContextStates[entry].qe;
    const bool mps = pixel == moreProbable(entry);
    if (mps & (r.a >= 0x8000)) return;  // the usual case: nothing else changes
    encodeRest(r, contexts, cx, entry, mps);
  }
  // The rest of a symbol after A took its step, when it is the less
  // probable one or A fell below 0x8000.
  [[gnu::always_inline]] void encodeRest(Interval& r, uint8_t* contexts, uint32_t cx, uint8_t entry, bool mps) {
    const ContextState& s = kContextStates[entry];
    // The interval takes the size of the symbol coded (the less probable one
    // gets the larger part when it is the larger: conditional exchange),
    // without branches that the data would make hard to foresee.
    const uint32_t take = 0u - static_cast<uint32_t>(mps != (r.a >= s.qe));  // all 1: A becomes Qe
    r.c += r.a & take;
    r.a = (r.a & ~take) | (s.qe & take);
    contexts[cx] = s.next[!mps];
    // Doubles A until it is at least 0x8000; mostly no byte goes out.
    const unsigned shift = static_cast<unsigned>(__builtin_clz(r.a)) - 16;
    if (__builtin_expect(shift < r.ct, 1)) {
      r.a <<= shift;
      r.c <<= shift;
      r.ct -= shift;
      return;
    }
    // Bytes go out: with the registers in the object.
    setInterval(r);
    renormaliseOut(shift);
    r.a = a_;
    r.c = c_;
    r.ct = ct_;
  }
  void encode(uint8_t* contexts, uint32_t cx, unsigned pixel) {
    Interval r = interval();
    encode(r, contexts, cx, pixel);
    setInterval(r);
  }
  // Eight white pixels of context 0 at once, when that gives what coding
  // them one by one would: their symbol is the more probable one and the
  // interval stays large enough for no renormalisation.
  static bool encodeEightWhite(Interval& r, const uint8_t* contexts) {
    if (moreProbable(contexts[0]) != 0) return false;
    const uint32_t qe8 = 8u * kContextStates[contexts[0]].qe;
    if (r.a < qe8 + 0x8000) return false;
    r.a -= qe8;
    return true;
  }

  // Ends the stripe's data: the value in the final interval with the most
  // trailing zero bits, its bytes, and no trailing zero bytes.
  void flush();

 private:
  // Bytes finished in C before they go out (five, with C's 19 bits below
  // them and a carry above, fill 60 of its 64 bits).
  static constexpr unsigned kHeldBytes = 5;

  // The renormalisation by `shift` bits that sends bytes out on the way.
  [[gnu::noinline]] void renormaliseOut(unsigned shift);
  // Puts out the finished bytes held in C and leaves C and ct as the
  // standard holds them.
  void putFinished();
  // Puts `count` finished bytes of C out, the last one at bit `low`; the
  // first may carry into the bytes already out.
  void putBytes(unsigned count, unsigned low);

  void byteOut(uint32_t t);
  void emit(uint8_t b);
  [[gnu::noinline]] void emitAtEdge(uint8_t b);

  ByteWriter& out_;
  uint64_t c_;
  uint32_t a_, stacked_;
  unsigned ct_;
  unsigned drainBytes_;  // the bytes finished in C when ct runs out
  uint8_t buffer_;
  bool skipFirst_;
  bool flushing_ = false;
  uint32_t zerosHeld_ = 0;
};

// Where the decoder's bytes come from: the stripe's data, 0 once it ended.
// plain() takes up to `most` of the next bytes at once where next() would
// give each of them without reading a marker, the end of the buffer or the
// end of the stripe on the way: their count, the bytes in `word` (the first
// in bits 8 × count - 1 to 8 × count - 8).
template <class T>
concept ByteSource = requires(T t, uint64_t& word) {
  { t.next() } -> std::convertible_to<uint8_t>;
  { t.plain(1u, word) } -> std::convertible_to<unsigned>;
};

// C, ct and the bound of the usual case as a pixel loop keeps them in
// memory: only the symbols outside the usual case use them.
struct Interval {
  uint64_t c;
  uint32_t threshold;
  unsigned ct;
};

// C is held in 64 bits: its high half (compared with A) in bits 48 to 63 and
// below it `ct` bits of the data still to come.  Bytes that come plain are
// read a few at a time ahead of need; a byte that could be a marker, or the
// end of the buffer, is read through next() only when the bits before it are
// used up, exactly where the register of 32 bits of the standard reads it,
// so that markers and the end of the data are noticed at the same places.
class Decoder {
 public:
  // The registers of the standard, as they stand between calls: C with its
  // high half in bits 16 to 31 and ct (at most 8) bits of a byte below.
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

  // The registers as a line keeps them: references to its own locals, so
  // that the compiler holds each in a register of its own.  `threshold`
  // bounds the usual case: a symbol is the more probable one with no
  // renormalisation when A after its step is above both C's high half and
  // 0x7FFF.  `fed` counts the bytes taken since the registers were set.
  struct Live {
    uint32_t& a;
    uint64_t& c;
    unsigned& ct;
    uint32_t& threshold;
    unsigned& fed;
    void setThreshold() const {
      const uint32_t high = static_cast<uint32_t>(c >> 48);
      threshold = high > 0x7FFF ? high : 0x7FFF;
    }
  };

  explicit Decoder(const Registers& r) { restart(r); }
  // The registers of the standard, the bytes read ahead not counted in:
  // the caller takes bytesAhead() back from the position in the data.
  Registers save() const {
    const unsigned ct = ct_ - 8 * bytesAhead();
    const uint32_t c = static_cast<uint32_t>(c_ >> 32) & (~0u << (16 - ct));
    return {a_, c, static_cast<uint8_t>(ct)};
  }
  // The register of the standard takes a byte when its ct runs out and a
  // bit is needed, so of the `fed` bytes taken those of the last ct / 8
  // whole bytes still held are ahead of it.
  unsigned bytesAhead() const { return fed_ < ct_ / 8 ? fed_ : ct_ / 8; }
  void restart(const Registers& r) {
    a_ = r.a;
    c_ = static_cast<uint64_t>(r.c) << 32;
    ct_ = r.ct;
    fed_ = 0;
  }
  void lend(const Live& r) const {
    r.a = a_;
    r.c = c_;
    r.ct = ct_;
    r.fed = fed_;
    r.setThreshold();
  }
  void keep(const Live& r) {
    a_ = r.a;
    c_ = r.c;
    ct_ = r.ct;
    fed_ = r.fed;
  }

  // The usual case in one compare: the symbol is the context's more
  // probable one and nothing but A changes.  A has taken the step either
  // way; when this answers false, decodeRest() finishes the symbol.
  [[gnu::always_inline]] static bool decodeQuickly(const Live& r, uint8_t entry) {
    r.a -= kContextStates[entry].qe;
    return r.a > r.threshold;
  }
  // `changed` takes the context's new entry, so that a caller that reads
  // entries ahead need not read it back.
  template <ByteSource Source>
  [[gnu::always_inline]] static unsigned decodeRest(const Live& r, Source& in, uint8_t* contexts, uint32_t cx,
                                                    uint32_t entry, uint32_t& changed) {
    const ContextState& s = kContextStates[entry];
    // The symbol decoded (with conditional exchange: the less probable
    // symbol has the larger part when that is the larger).  The part C lies
    // in is as hard to foresee as the symbol: conditional moves.
    const bool upper = (r.c >> 48) >= r.a;  // in the part above A
    const bool lps = upper != (r.a < s.qe);
    r.c = pick(upper, r.c - (static_cast<uint64_t>(r.a) << 48), r.c);
    r.a = pick(upper, static_cast<uint32_t>(s.qe), r.a);
    changed = s.next[lps];
    contexts[cx] = static_cast<uint8_t>(changed);
    renormalise(r, in);
    r.setThreshold();
    return moreProbable(entry) ^ lps;
  }
  template <ByteSource Source>
  [[gnu::always_inline]] static unsigned decodeRest(const Live& r, Source& in, uint8_t* contexts, uint32_t cx,
                                                    uint32_t entry) {
    uint32_t changed;
    return decodeRest(r, in, contexts, cx, entry, changed);
  }
  template <ByteSource Source>
  [[gnu::always_inline]] static unsigned decode(const Live& r, Source& in, uint8_t* contexts, uint32_t cx) {
    const uint8_t entry = contexts[cx];
    if (decodeQuickly(r, entry)) return moreProbable(entry);
    return decodeRest(r, in, contexts, cx, entry);
  }
  template <ByteSource Source>
  unsigned decode(Source& in, uint8_t* contexts, uint32_t cx) {
    uint32_t a, threshold;
    uint64_t c;
    unsigned ct, fed;
    const Live r{a, c, ct, threshold, fed};
    lend(r);
    const unsigned pixel = decode(r, in, contexts, cx);
    keep(r);
    return pixel;
  }

  // Finishes a symbol whose A and C were set but not yet renormalised.
  template <ByteSource Source>
  static void renormaliseAndBound(const Live& r, Source& in) {
    renormalise(r, in);
    r.setThreshold();
  }

  // The twin of Encoder::encodeEightWhite: true when the next eight pixels
  // of context 0 decode as white without renormalisation.
  static bool decodeEightWhite(const Live& r, const uint8_t* contexts) {
    if (moreProbable(contexts[0]) != 0 || (r.c >> 63)) return false;
    const uint32_t qe8 = 8u * kContextStates[contexts[0]].qe;
    if (r.a < qe8 + 0x8000) return false;
    r.a -= qe8;
    return true;
  }

 private:
  // Doubles A until it is at least 0x8000, with bytes in as needed.
  template <ByteSource Source>
  static void renormalise(const Live& r, Source& in) {
    unsigned shift = static_cast<unsigned>(__builtin_clz(r.a)) - 16;
    if (shift <= r.ct) {  // no byte in: one step
      r.a <<= shift;
      r.c <<= shift;
      r.ct -= shift;
      return;
    }
    const Shifted s = shiftWithBytes({r.c, r.a, r.ct, r.fed}, shift, in);
    r.a = s.a;
    r.c = s.c;
    r.ct = s.ct;
    r.fed = s.fed;
  }
  struct Shifted {
    uint64_t c;
    uint32_t a;
    unsigned ct, fed;
  };
  // The renormalisation that takes bytes on the way: out of line, so that
  // the pixel loops keep their registers.  Plain bytes come ahead, up to 40
  // bits below the high half; any other byte only when ct has run out.
  template <ByteSource Source>
  [[gnu::noinline]] static Shifted shiftWithBytes(Shifted r, unsigned shift, Source& in) {
    if (r.ct <= 32) {
      uint64_t word = 0;
      const unsigned n = in.plain((40 - r.ct) / 8, word);
      r.c |= n ? word << (48 - r.ct - 8 * n) : 0;
      r.ct += 8 * n;
      r.fed += n;
    }
    while (shift) {
      if (r.ct == 0) {
        r.c |= static_cast<uint64_t>(in.next()) << 40;
        r.ct = 8;
        ++r.fed;
      }
      const unsigned n = shift < r.ct ? shift : r.ct;
      r.a <<= n;
      r.c <<= n;
      r.ct -= n;
      shift -= n;
    }
    return r;
  }

  uint64_t c_;
  uint32_t a_;
  unsigned ct_, fed_;
};

}  // namespace pack32c::jbig
