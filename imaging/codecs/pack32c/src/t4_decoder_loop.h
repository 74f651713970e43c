#pragma once
// The frame of the MH, MR and MMR decoders: the command check, the reader's
// registers in WorkArea, and the placing of decoded lines into the blocks.
#include <faxcodec/changes.h>
#include <faxcodec/run_coding.h>

#include <optional>

#include "t4_lists.h"
#include "t4_reader.h"

namespace pack32c {

struct DecoderState {
  uint8_t tag;
  uint8_t haveReference;  // MR: a usable line above for two-dimensional lines
  uint8_t fill;
  uint8_t ended;
  uint32_t pos;
  uint64_t bits;
};

// One call of a decoder: opened by begin(), which answers false when the
// call is to return at once (with result()), and closed by one of the
// returns below.
class DecoderCall {
 public:
  explicit DecoderCall(PACK32CSTR* rec) : rec_(rec) {}

  bool begin() {
    rec_->LineIBuff = 0;
    const uint8_t tag = openTag(rec_, true);
    switch (rec_->Command) {
      case CODEC_START:
        if (!usableT4(rec_)) return refuse();
        st_ = {tag, 0, 0, 0, 0, 0};
        rec_->LineCount = 0;
        startLists(rec_);
        break;
      case CODEC_OUTPUT_FULL:
        st_ = loadState<DecoderState>(rec_);
        if (st_.tag != tag || !usableT4(rec_)) return refuse();
        break;
      case CODEC_END:
        closeImage(rec_);
        result_ = status(rec_, CODEC_DONE);
        return false;
      default: return refuse();
    }
    reader_.emplace(rec_, CodeReader::Saved{st_.bits, st_.pos, st_.fill, st_.ended});
    return true;
  }
  uint32_t result() const { return result_; }

  CodeReader& in() { return *reader_; }
  DecoderState& state() { return st_; }
  uint32_t width() const { return rec_->ImageWidth; }
  uint16_t* list() const { return listOfLine(rec_, rec_->LineCount); }
  const uint16_t* above() const { return listOfLine(rec_, rec_->LineCount + 1); }

  // Takes the line whose list was just decoded into its place in the block,
  // drawn or (bad) left as the caller's bytes were.
  void placeLine(bool draw) {
    if (draw) faxcodec::decodedChangesToLine(blockLine(rec_, rec_->LineIBuff), list(), width());
    ++rec_->LineIBuff;
    ++rec_->LineCount;
  }
  void countBad() { ++rec_->Error; }
  // After a line: the status that ends this call, or 0 to go on.
  uint32_t afterLine() {
    if (rec_->LineCount == rec_->ImageHeight) return finish(CODEC_DONE);
    if (rec_->LineIBuff == rec_->HeightIBuff) {
      const auto saved = reader_->save();
      st_.bits = saved.bits;
      st_.pos = saved.pos;
      st_.fill = saved.fill;
      st_.ended = saved.ended;
      saveState(rec_, st_);
      return status(rec_, CODEC_OUTPUT_FULL);
    }
    return 0;
  }
  // A line that went bad where the data ran out was cut short.
  faxcodec::LineResult cutAtTheEnd(faxcodec::LineResult r) {
    return r == faxcodec::LineResult::kBad && reader_->exhausted() ? faxcodec::LineResult::kCut : r;
  }
  uint32_t finish(uint8_t code) {
    closeImage(rec_);
    return status(rec_, code);
  }

 private:
  bool refuse() {
    result_ = status(rec_, CODEC_BAD_COMMAND);
    return false;
  }

  PACK32CSTR* rec_;
  DecoderState st_{};
  std::optional<CodeReader> reader_;
  uint32_t result_ = 0;
};

}  // namespace pack32c
