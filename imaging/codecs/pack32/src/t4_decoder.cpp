// The MH, MR, MMR and MH-without-EOL decoders.  Each code is taken only once
// all of its bits have arrived, and the line in progress (position, colour,
// the run so far, the list being built) lives in the coder state, so a
// decoder that runs out of coded bytes resumes at the same code with the
// next buffer.
#include "decoder.h"
#include "draw_run.h"
#include "t4_coders.h"

#include <faxcodec/changes.h>
#include <faxcodec/run_coding.h>
#include <faxcodec/t4_codes.h>

namespace pack32 {
namespace {

using faxcodec::kBlack;
using faxcodec::kWhite;

enum T4Phase : uint8_t {
  kSeekEol = 1,  // MH, MR: looking for the EOL before a line
  kAfterEol,     // MH, MR: an EOL was read; does a line follow?
  kLineStart,    // MMR, MH without EOL: the next line begins here
  kRuns,         // inside the runs of a one-dimensional line
  kModes,        // inside the modes of a two-dimensional line
  kFirstRun,     // horizontal mode: the run a0 a1
  kSecondRun,    // horizontal mode: the run a1 a2
  kEndOfPage,    // MMR: an EOL ended the lines; the rest must be EOLs
};

enum class Run { kNeedInput, kBad, kDone };

class T4Decoder : DecoderBase {
 public:
  T4Decoder(PACK32STR& rec, T4Coding coding, bool lsbFirst)
      : DecoderBase(rec, lsbFirst), coding_(coding), width_(rec.ImageWidth) {}

  uint8_t run() {
    uint8_t status;
    if (!takeCommand(status)) return status;
    if (rec_.Command == CODEC_START) {
      s_.phase = (coding_ == T4Coding::kMmr || coding_ == T4Coding::kMhNoEol) ? kLineStart : kSeekEol;
      if (coding_ == T4Coding::kMmr) faxcodec::whiteChanges(referenceList(rec_, false), width_);
    } else if (lineAbandoned_ && s_.phase >= kRuns && s_.phase <= kSecondRun) {
      // The caller gave new room instead of coded bytes: the line is dropped.
      s_.set(CoderState::kReferenceValid, false);
      s_.phase = coding_ == T4Coding::kMh || coding_ == T4Coding::kMr ? kSeekEol : kLineStart;
    }
    for (;;) {
      switch (s_.phase) {
        case kSeekEol:
          if (!seekEol()) return needInput();
          if (s_.count >= rec_.EolCount) return finish(CODEC_DONE);
          s_.phase = kAfterEol;
          [[fallthrough]];
        case kAfterEol: {
          if (!in_.need(8)) return needInput();
          if (in_.peek(8) == 0) {  // more EOLs or fill: the search goes on
            s_.phase = kSeekEol;
            break;
          }
          const bool twoD = coding_ == T4Coding::kMr && s_.step == 0;
          if (twoD && !s_.has(CoderState::kReferenceValid)) {  // no line to refer to: skip it
            s_.phase = kSeekEol;
            break;
          }
          if (room() == 0) return finish(CODEC_OUTPUT_FULL);
          startLine(twoD);
          break;
        }
        case kLineStart:
          if (coding_ == T4Coding::kMhNoEol) {  // lines begin on byte boundaries
            in_.consume(in_.toByteBoundary());
            if (!in_.need(8)) return needInput();
            if (in_.peek(8) == 0) {  // no line begins with eight 0 bits: padding
              in_.consume(8);
              break;
            }
          }
          if (room() == 0) return finish(CODEC_OUTPUT_FULL);
          startLine(coding_ == T4Coding::kMmr);
          break;
        case kRuns:
          if (!runs()) return needInput();
          break;
        case kModes:
        case kFirstRun:
        case kSecondRun:
          if (!modes()) return needInput();
          if (s_.phase == kEndOfPage) break;
          if (s_.phase == 0) return finish(CODEC_BAD_DATA);
          break;
        case kEndOfPage:
          while (s_.count < rec_.EolCount) {
            in_.need(13);
            uint16_t e = faxcodec::kRunDecode[kWhite][in_.peek(13)];
            if (faxcodec::runEntryValue(e) != faxcodec::kRunEol) {
              if (!in_.need(13)) return needInput();
              badLine();
              return finish(CODEC_BAD_DATA);
            }
            if (!in_.need(faxcodec::runEntryLength(e))) return needInput();
            in_.consume(faxcodec::runEntryLength(e));
            ++s_.count;
          }
          return finish(CODEC_DONE);
        default:
          return finish(CODEC_BAD_COMMAND);
      }
      if (lineJustWritten_) {  // a full block goes back at once
        lineJustWritten_ = false;
        if (room() == 0) return finish(CODEC_OUTPUT_FULL);
      }
    }
  }

 private:
  bool usesList() const { return coding_ == T4Coding::kMr || coding_ == T4Coding::kMmr; }
  bool listOdd() const { return s_.has(CoderState::kListOdd); }
  uint16_t* cur() const { return currentList(rec_, listOdd()); }
  const uint16_t* ref() const { return referenceList(rec_, listOdd()); }

  // Searches for an EOL (MR: with its tag bit) and counts EOLs in a row
  // (MR: EOL+1 only); fill is skipped two bits at a time, other bits one at
  // a time, so that an EOL is found at any bit position.  False when the
  // input runs out first.
  bool seekEol() {
    const bool tagged = coding_ == T4Coding::kMr;
    for (;;) {
      in_.need(13);
      const uint16_t e = faxcodec::kRunDecode[kWhite][in_.peek(13)];
      const unsigned value = faxcodec::runEntryValue(e);
      if (value == faxcodec::kRunEol) {
        const unsigned length = faxcodec::runEntryLength(e);
        if (!in_.need(length + tagged)) return false;
        in_.consume(length);
        if (!tagged) {
          ++s_.count;
          return true;
        }
        s_.step = static_cast<uint8_t>(in_.peek(1));  // the line kind: 1 one-, 0 two-dimensional
        in_.consume(1);
        s_.count = s_.step ? static_cast<uint8_t>(s_.count + 1) : 0;
        return true;
      }
      if (!in_.need(13)) return false;
      if (value == faxcodec::kRunZeroWindow) {
        in_.consume(2);
      } else {
        in_.consume(1);
        s_.count = 0;
      }
    }
  }

  void startLine(bool twoD) {
    s_.column = 0;
    s_.colour = kWhite;
    s_.run = 0;
    if (usesList()) {
      cur()[0] = 1;
      s_.listIndex = 1;
      s_.refIndex = 1;
    } else {
      clearLine(outputLine());
    }
    s_.phase = twoD ? kModes : kRuns;
  }

  // Decodes the make-up and terminating codes of one run into s_.run, at
  // most `limit` pixels.  A bad run is left unread.
  Run decodeRun(unsigned colour, uint32_t limit) {
    const uint16_t* table = faxcodec::kRunDecode[colour].data();
    for (;;) {
      in_.need(13);
      const uint16_t e = table[in_.peek(13)];
      const unsigned value = faxcodec::runEntryValue(e);
      if (value >= faxcodec::kRunZeroWindow)  // eight 0 bits: an EOL, fill or no code
        return in_.need(8) ? Run::kBad : Run::kNeedInput;
      const unsigned length = faxcodec::runEntryLength(e);
      if (!in_.need(length)) return Run::kNeedInput;
      if (s_.run + value > limit) return Run::kBad;
      in_.consume(length);
      s_.run = static_cast<uint16_t>(s_.run + value);
      if (value < 64) return Run::kDone;
    }
  }

  void addChange(uint32_t position) {
    faxcodec::detail::ListWriter w{cur(), cur() + s_.listIndex, uint32_t{width_} + 1};
    w.add(position);
    s_.listIndex = static_cast<uint16_t>(w.out - cur());
  }

  // The runs of a one-dimensional line: MH draws each black run as it comes,
  // MR collects the line's list.  False when the input runs out.
  bool runs() {
    for (;;) {
      const Run r = decodeRun(s_.colour, width_ - s_.column);
      if (r == Run::kNeedInput) return false;
      if (r == Run::kBad) {
        lineDone(false);
        return true;
      }
      if (usesList()) {
        addChange(s_.column + s_.run + 1u);
      } else if (s_.colour == kBlack) {
        drawRun(outputLine(), s_.column, s_.run);
      }
      s_.column = static_cast<uint16_t>(s_.column + s_.run);
      s_.run = 0;
      s_.colour ^= 1;
      if (s_.column == width_) {
        lineDone(true);
        return true;
      }
    }
  }

  // The modes of a two-dimensional line against the list of the line above.
  // s_.column holds a0 (0: the imaginary start left of the line), s_.value
  // a1 during the second run of a horizontal mode.  False when the input
  // runs out.
  bool modes() {
    const uint32_t end = uint32_t{width_} + 1;
    const uint16_t* reference = ref();
    for (;;) {
      const uint32_t a0 = s_.column;
      if (s_.phase == kFirstRun) {
        const uint32_t from = a0 ? a0 : 1;
        const Run r = decodeRun(s_.colour, end - from);
        if (r == Run::kNeedInput) return false;
        if (r == Run::kBad) return bad2D();
        s_.value = static_cast<uint16_t>(from + s_.run);
        s_.run = 0;
        s_.phase = kSecondRun;
      }
      if (s_.phase == kSecondRun) {
        const Run r = decodeRun(s_.colour ^ 1u, end - s_.value);
        if (r == Run::kNeedInput) return false;
        if (r == Run::kBad) return bad2D();
        addChange(s_.value);
        s_.column = static_cast<uint16_t>(s_.value + s_.run);
        addChange(s_.column);
        s_.run = 0;
        s_.phase = kModes;
      } else {
        while (reference[s_.refIndex] <= a0) s_.refIndex = static_cast<uint16_t>(s_.refIndex + 2);
        in_.need(13);
        const uint32_t window = in_.peek(13);
        unsigned mode = faxcodec::kModeV0, length = 1;
        if (!(window & 0x1000)) {
          const uint8_t e = faxcodec::kModeDecode[window & 0xFFF];
          mode = faxcodec::modeEntryMode(e);
          length = faxcodec::modeEntryLength(e);
        }
        if (!in_.need(length)) return false;
        const uint32_t b1 = reference[s_.refIndex], b2 = reference[s_.refIndex + 1];
        if (mode <= faxcodec::kModeVR3) {
          const int32_t a1 = static_cast<int32_t>(b1 + mode) - faxcodec::kModeV0;
          if (a1 < static_cast<int32_t>(a0 ? a0 : 1) || a1 > static_cast<int32_t>(end)) return bad2D();
          in_.consume(length);
          s_.column = static_cast<uint16_t>(a1);
          addChange(s_.column);
          s_.colour ^= 1;
          if (s_.refIndex > 0) --s_.refIndex;  // the next b1 has the other colour
        } else if (mode == faxcodec::kModePass) {
          if (b2 > end) return bad2D();
          in_.consume(length);
          s_.column = static_cast<uint16_t>(b2);
          s_.refIndex = static_cast<uint16_t>(s_.refIndex + 2);
        } else if (mode == faxcodec::kModeHorizontal) {
          in_.consume(length);
          s_.phase = kFirstRun;
          continue;
        } else if (mode == faxcodec::kModeEol && coding_ == T4Coding::kMmr) {
          in_.consume(length);  // the end of the page; a line in progress is dropped
          s_.count = 1;
          s_.phase = kEndOfPage;
          return true;
        } else {
          return bad2D();  // extension codes, unknown codes, an EOL inside a line
        }
      }
      if (s_.column >= end) {
        lineDone(true);
        return true;
      }
    }
  }

  bool bad2D() {
    lineDone(false);
    return true;
  }

  // A line ended, decoded or bad.  MR and MMR draw a decoded line from its
  // list; a bad MMR line ends the page.
  void lineDone(bool decoded) {
    if (decoded && usesList()) {
      faxcodec::detail::ListWriter{cur(), cur() + s_.listIndex, uint32_t{width_} + 1}.close();
      uint8_t* line = outputLine();
      clearLine(line);
      decoded = faxcodec::changesToLine(line, cur(), width_);
    }
    if (!decoded) {
      badLine();
      if (coding_ == T4Coding::kMmr) {
        s_.phase = 0;  // CODEC_BAD_DATA
        return;
      }
      // The code that made the line bad belongs to it: the next line starts
      // at the byte boundary after it, never again at the same place.
      if (coding_ == T4Coding::kMhNoEol && in_.available() > 0) in_.consume(1);
    }
    // MR: two-dimensional lines need a decoded line above them.
    s_.set(CoderState::kReferenceValid, decoded);
    if (usesList()) s_.set(CoderState::kListOdd, !listOdd());
    lineWritten(1);
    lineJustWritten_ = true;
    s_.count = 0;
    s_.phase = coding_ == T4Coding::kMh || coding_ == T4Coding::kMr ? kSeekEol : kLineStart;
  }

  T4Coding coding_;
  uint16_t width_;
  bool lineJustWritten_ = false;
};

}  // namespace

uint8_t decodeT4(PACK32STR& rec, T4Coding coding, bool lsbFirst) { return T4Decoder(rec, coding, lsbFirst).run(); }

}  // namespace pack32
