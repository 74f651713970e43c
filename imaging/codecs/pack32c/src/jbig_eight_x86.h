#pragma once
// Eight pixels of the three-line template without an adaptive pixel, for
// x86-64, written out.  The decoder's line loop holds more values than there
// are registers; compiled, it keeps C, ct, the bound and some of the pixel
// state in memory and passes flags through it, so that a symbol outside the
// usual case makes the next pixel wait many cycles longer than its
// arithmetic does.  Here the registers are given out by hand: the byte's
// own state stays in registers, and C, ct and the bound, which only such
// symbols use, stay in memory off the pixels' path.
//
// It does what the portable loop of decodeLine() does for one byte, pixel
// by pixel, in the same order and with the same results; see there for the
// stepped contexts, the entries read ahead and A held as its excess over
// the bound.  A symbol whose renormalisation needs bytes stops the byte
// after that symbol: the caller renormalises and decodes the rest.
#include <cstddef>
#include <cstdint>

#include "jbig_arith.h"

namespace pack32c::jbig {

// The block asks for 14 registers and takes its memory operands from the
// stack pointer; without optimisation, or with GCC's address sanitizer and
// its frame pointer, the compiler cannot give it that many, and the
// portable loop is built instead.
#if defined(__x86_64__) && defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
#define PACK32C_JBIG_EIGHT_X86 1

// The pixel state a byte starts and ends with.
struct EightState {
  int32_t over;     // A less the bound, less one
  uint32_t entry;   // the entry of the next pixel's context
  uint32_t up;      // the bits from above of the next pixel's context
  uint32_t pixels;  // those decoded, the last in bit 0
};

// Decodes up to eight pixels; `lanes` are the bits entering from above
// after each pixel (enteringFromAbove()).  Answers 0 when all eight were
// decoded, else the count decoded: the last of them left A and C to be
// renormalised (A in s.over), and s.up and s.entry undefined.
[[gnu::always_inline]] inline unsigned decodeEight(EightState& s, Interval& iv, uint8_t* contexts,
                                                   const uint64_t& lanes) {
  uint64_t upNext, white, black, q, cr, high, low, shift;
  uint64_t over = static_cast<uint32_t>(s.over), entry = s.entry, up = s.up, pixels = s.pixels;
  const DecodingState* states = kDecodingStates.data();
  static_assert(sizeof(DecodingState) == 8 && offsetof(DecodingState, qeDoublings) == 4);
  // Within the pixels `over` is A less the bound, one more than outside, so
  // that the usual case is a subtraction that leaves it above 0.
  // Per pixel j: cur holds this pixel's bits from above, nxt gets the next
  // one's.  q holds the pixel before this one on the way in (it picks the
  // entries read ahead), Qe in the step and this pixel on the way out.
  asm(".macro JBIG_PIXEL%= j, cur, nxt, nxtq\n\t"
      "movl \\cur, \\nxt\n\t"
      "andl $0x1BC, \\nxt\n\t"
      "movzbl \\j+%[lanes], %k[white]\n\t"
      "leal (%q[white], \\nxtq, 2), \\nxt\n\t"  // the next pixel's bits from above
      "leaq (%[contexts], \\nxtq), %[black]\n\t"
      "movzbl (%[black], %[q], 2), %k[white]\n\t"   // its entry if this pixel is white
      "movzbl 1(%[black], %[q], 2), %k[black]\n\t"  // and if black
      "movzwl (%[states], %[entry], 8), %k[q]\n\t"
      "subl %k[q], %k[over]\n\t"
      "jle .Lrest%=_\\j\n\t"
      "movl %k[entry], %k[q]\n\t"  // the usual case: the more probable symbol
      "andl $1, %k[q]\n"
      ".Lback%=_\\j:\n\t"
      "leal (%[q], %[pixels], 2), %k[pixels]\n\t"
      "movl %k[white], %k[entry]\n\t"
      "testl %k[q], %k[q]\n\t"
      "cmovnel %k[black], %k[entry]\n\t"
      ".endm\n\t"
      // The rest of pixel j's symbol: arrives with Qe in q and A's step
      // taken.  C stays in memory; cr gets it as it comes out.
      ".macro JBIG_REST%= j, cur, nxt, nxtq\n"
      ".Lrest%=_\\j:\n\t"
      "addl %[threshold], %k[over]\n\t"  // A
      "bsrl %k[over], %%ecx\n\t"
      "xorl $15, %%ecx\n\t"  // A's doublings: A lies in [1, 0x7FFF]
      "xorl %k[high], %k[high]\n\t"
      "cmpl %k[q], %k[over]\n\t"
      "setb %b[high]\n\t"  // A < Qe: the symbols exchanged
      "movl %k[over], %k[low]\n\t"
      "shlq $48, %[low]\n\t"
      "movq %[c], %[cr]\n\t"
      "subq %[low], %[cr]\n\t"  // C less A in the high half
      "cmpq %[low], %[c]\n\t"   // carry: C in the part below A
      "cmovbq %[c], %[cr]\n\t"
      "cmovael %k[q], %k[over]\n\t"
      "cmovael 4(%[states], %[entry], 8), %%ecx\n\t"
      "adcl $1, %k[high]\n\t"
      "andl $1, %k[high]\n\t"  // the less probable symbol came
      // The context's new entry, of the two its state may give (read from
      // an address known long before, so the read does not wait here).
      "movzwl 2(%[states], %[entry], 8), %k[low]\n\t"
      "movzbl %b[low], %k[q]\n\t"
      "movzbl %h[low], %k[low]\n\t"
      "cmovzl %k[q], %k[low]\n\t"
      "movl %k[entry], %k[q]\n\t"
      "xorl %k[high], %k[q]\n\t"
      "andl $1, %k[q]\n\t"  // the pixel
      "movl %k[pixels], %k[high]\n\t"
      "andl $3, %k[high]\n\t"
      "orl \\cur, %k[high]\n\t"  // this pixel's context
      "movb %b[low], (%[contexts], %[high])\n\t"
      // The entry changed may be one of those read ahead.
      "movl %k[pixels], %k[entry]\n\t"
      "andl $1, %k[entry]\n\t"
      "leal (\\nxtq, %[entry], 2), %k[entry]\n\t"
      "cmpl %k[entry], %k[high]\n\t"
      "cmovel %k[low], %k[white]\n\t"
      "incl %k[entry]\n\t"
      "cmpl %k[entry], %k[high]\n\t"
      "cmovel %k[low], %k[black]\n\t"
      "cmpl %[ct], %%ecx\n\t"
      "ja .Lbytes%=_\\j\n\t"
      "shlq %%cl, %[cr]\n\t"
      "shll %%cl, %k[over]\n\t"
      "subl %%ecx, %[ct]\n\t"
      "movq %[cr], %[c]\n\t"
      "shrq $48, %[cr]\n\t"
      "movl $0x7FFF, %k[high]\n\t"
      "cmpl %k[high], %k[cr]\n\t"
      "cmovbl %k[high], %k[cr]\n\t"  // the new bound
      "movl %k[cr], %[threshold]\n\t"
      "subl %k[cr], %k[over]\n\t"
      "jmp .Lback%=_\\j\n"
      ".Lbytes%=_\\j:\n\t"  // bytes come in on the way: the caller's part
      "movq %[cr], %[c]\n\t"
      "leal (%[q], %[pixels], 2), %k[pixels]\n\t"
      "movl $\\j+1, %k[white]\n\t"
      "jmp .Ldone%=\n\t"
      ".endm\n\t"
      "incl %k[over]\n\t"
      "movl %k[pixels], %k[q]\n\t"
      "andl $1, %k[q]\n\t"
      "JBIG_PIXEL%= 0, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_PIXEL%= 1, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_PIXEL%= 2, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_PIXEL%= 3, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_PIXEL%= 4, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_PIXEL%= 5, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_PIXEL%= 6, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_PIXEL%= 7, %k[upNext], %k[up], %q[up]\n\t"
      "decl %k[over]\n\t"
      "xorl %k[white], %k[white]\n\t"
      "jmp .Ldone%=\n\t"
      "JBIG_REST%= 0, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_REST%= 1, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_REST%= 2, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_REST%= 3, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_REST%= 4, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_REST%= 5, %k[upNext], %k[up], %q[up]\n\t"
      "JBIG_REST%= 6, %k[up], %k[upNext], %q[upNext]\n\t"
      "JBIG_REST%= 7, %k[upNext], %k[up], %q[up]\n"
      ".Ldone%=:\n\t"
      ".purgem JBIG_PIXEL%=\n\t"
      ".purgem JBIG_REST%="
      : [over] "+r"(over), [entry] "+r"(entry), [up] "+r"(up), [pixels] "+r"(pixels), [upNext] "=&r"(upNext),
        [white] "=&r"(white), [black] "=&r"(black), [q] "=&r"(q), [cr] "=&r"(cr), [high] "=&r"(high), [low] "=&Q"(low),
        "=&c"(shift), [c] "+m"(iv.c), [threshold] "+m"(iv.threshold), [ct] "+m"(iv.ct),
        [table] "+m"(*reinterpret_cast<uint8_t(*)[2048]>(contexts))
      : [contexts] "r"(contexts), [states] "r"(states), [lanes] "m"(lanes)
      : "cc");
  s.over = static_cast<int32_t>(over);
  s.entry = static_cast<uint32_t>(entry);
  s.up = static_cast<uint32_t>(up);
  s.pixels = static_cast<uint32_t>(pixels);
  return static_cast<unsigned>(white);
}

#endif

}  // namespace pack32c::jbig
