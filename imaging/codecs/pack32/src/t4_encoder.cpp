// The MH, MR, MMR and MH-without-EOL encoders: EOL codes and tags around
// the line codes of the shared run-length coders.
#include "line_words.h"
#include "t4_coders.h"

#include <faxcodec/changes.h>
#include <faxcodec/run_coding.h>

#include <utility>

namespace pack32 {
namespace {

using faxcodec::kBlack;
using faxcodec::kWhite;

// The runs of a line straight from its bitmap (MH needs no lists).
void putRuns(BitWriter& w, const uint8_t* line, uint32_t width) {
  // `at` is the end of the last black run, so each white run is the gap from there. A line that
  // starts black still opens with a white run of 0: width 16 with black [0, 3) codes white 0,
  // black 3, white 13.
  uint32_t at = 0;
  forEachBlackRun(line, nullptr, width, [&](uint32_t x0, uint32_t x1) {
    faxcodec::putRun(w, kWhite, x0 - at);
    faxcodec::putRun(w, kBlack, x1 - x0);
    at = x1;
  });
  // A line that ends in black gets no closing white run; an all-white line is this one run of full
  // width.
  if (at < width) faxcodec::putRun(w, kWhite, width - at);
}

void putEol(BitWriter& w) { faxcodec::putCode(w, faxcodec::kEolCode); }

class MhEncoder final : public LineEncoder {
 public:
  bool start(PACK32STR&, CoderState&) const override { return true; }
  void codeStep(PACK32STR& rec, CoderState&, BitWriter& w, const uint8_t* line) const override {
    putEol(w);
    putRuns(w, line, rec.ImageWidth);
    // The padding comes after the runs, so the next line's EOL starts on a byte boundary.
    if (rec.CodingMethod & PACK32_BYTE_ALIGNED) w.alignToByte();
  }
  void endCodes(PACK32STR& rec, BitWriter& w) const override {
    // Byte-aligned pages close without EOLs, whatever EolCount holds.
    if (rec.CodingMethod & PACK32_BYTE_ALIGNED) return;
    for (unsigned i = 0; i < rec.EolCount; ++i) putEol(w);
  }
};

class MhNoEolEncoder final : public LineEncoder {
 public:
  bool start(PACK32STR&, CoderState&) const override { return true; }
  void codeStep(PACK32STR& rec, CoderState&, BitWriter& w, const uint8_t* line) const override {
    putRuns(w, line, rec.ImageWidth);
    w.alignToByte();
  }
  void endCodes(PACK32STR&, BitWriter&) const override {}
};

// MR and MMR code every line's list against the one of the line above (an
// all-white line above the first).
class TwoDimensionalEncoder : public LineEncoder {
 public:
  bool start(PACK32STR& rec, CoderState&) const override {
    faxcodec::whiteChanges(referenceList(rec, false), rec.ImageWidth);
    return true;
  }

 protected:
  // Builds the line's list; returns it with the reference list.
  static std::pair<uint16_t*, const uint16_t*> lists(PACK32STR& rec, const CoderState& s, const uint8_t* line) {
    // The parity of linesDone swaps the two lists, so the one built for this line is the next
    // line's reference without a copy.
    bool odd = s.linesDone % 2 != 0;
    uint16_t* cur = currentList(rec, odd);
    faxcodec::lineToChanges(line, cur, rec.ImageWidth);
    return {cur, referenceList(rec, odd)};
  }
};

class MrEncoder final : public TwoDimensionalEncoder {
 public:
  bool start(PACK32STR& rec, CoderState& s) const override {
    // Zero is refused because stepDone decrements before it tests, so the counter would step past
    // zero and not reload.
    if (rec.KFactor == 0) return false;
    s.kCounter = rec.KFactor;
    return TwoDimensionalEncoder::start(rec, s);
  }
  void codeStep(PACK32STR& rec, CoderState& s, BitWriter& w, const uint8_t* line) const override {
    auto [cur, ref] = lists(rec, s, line);
    putEol(w);
    // A full counter marks the first line of a group, coded without a reference. With KFactor 4
    // the counter runs 4, 3, 2, 1: one 1D line, then three 2D lines. The bit after the EOL is 1
    // for 1D, 0 for 2D.
    if (s.kCounter == rec.KFactor) {
      w.put(1, 1);
      faxcodec::encodeLine1D(w, cur, rec.ImageWidth);
    } else {
      w.put(0, 1);
      faxcodec::encodeLine2D(w, cur, ref, rec.ImageWidth);
    }
  }
  void stepDone(PACK32STR& rec, CoderState& s) const override {
    if (--s.kCounter == 0) s.kCounter = rec.KFactor;
  }
  void endCodes(PACK32STR& rec, BitWriter& w) const override {
    // The EOL and its 1D tag bit go out as one 13-bit code.
    for (unsigned i = 0; i < rec.EolCount; ++i) w.put(faxcodec::kEolCode.bits << 1 | 1, 13);
  }
};

class MmrEncoder final : public TwoDimensionalEncoder {
 public:
  void codeStep(PACK32STR& rec, CoderState& s, BitWriter& w, const uint8_t* line) const override {
    auto [cur, ref] = lists(rec, s, line);
    faxcodec::encodeLine2D(w, cur, ref, rec.ImageWidth);
  }
  void endCodes(PACK32STR& rec, BitWriter& w) const override {
    for (unsigned i = 0; i < rec.EolCount; ++i) putEol(w);
  }
};

}  // namespace

// The encoders have no data members, so one constant instance of each serves all callers; what
// changes during a page is in the record and CoderState.
const LineEncoder& t4Encoder(T4Coding coding) {
  static const MhEncoder mh;
  static const MrEncoder mr;
  static const MmrEncoder mmr;
  static const MhNoEolEncoder noEol;
  switch (coding) {
    case T4Coding::kMh: return mh;
    case T4Coding::kMr: return mr;
    case T4Coding::kMmr: return mmr;
    default: return noEol;
  }
}

}  // namespace pack32
