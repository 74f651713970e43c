/*
 * Runs the codec in loops that move coded bytes and page lines in pieces, so neither has to fit in
 * memory whole. Each loop fills one PACK32CSTR record, whose UserData carries a pointer to the
 * loop's state, and repeats the call until a status ends it. The feeding and draining functions
 * serve both as the record's CallBack and as direct calls from the loops, so both routes update
 * the same state.
 */
#include "page_coding.h"

#include <faxcodec/bit_reverse.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cstring>

namespace pageglass {

namespace {

// The record's caller data holds the address of the loop's state.
template <class T>
void setUserData(PACK32CSTR& rec, T* state) {
  // Copies the pointer, not the object, so the state must outlive the codec calls made with the
  // record, and userData must be asked for the same type T.
  std::memcpy(rec.UserData, &state, sizeof state);
}
template <class T>
T* userData(const PACK32CSTR* rec) {
  T* state;
  std::memcpy(&state, rec->UserData, sizeof state);
  return state;
}

struct DrainState {
  File* out = nullptr;
  uint64_t total = 0;
  bool writeFailed = false;
};

}  // namespace

void FeedCompressedData(PACK32CSTR* rec) {
  CodedSource* src = userData<CodedSource>(rec);
  size_t want = size_t(std::min<uint64_t>(src->remaining, kChunk));
  size_t got = 0;
  if (want) src->file->readSome(src->buffer.data(), want, got);
  // Nothing left and a read that yields no bytes end the input alike, so a file shorter than the
  // announced length ends the stream too.
  if (got == 0) {
    rec->Command = CODEC_END;
    src->remaining = 0;
    return;
  }
  src->remaining -= got;
  rec->lpCBuff = src->buffer.data();
  rec->szCBuff = uint32_t(got);
}

uint32_t decodeStream(const CodecEntries& codec, const DecodeSetup& setup, CodedSource& source, const LineSink& sink,
                      PACK32CSTR& rec, WorkBuffers& work) {
  const size_t pitch = rawLineBytes(setup.width);
  std::vector<uint8_t> lines(pitch * setup.linesPerCall);
  rec = codecRecord(setup.mode, 2, setup.width, setup.height, work);
  // The pitch is given in bits: 216 bytes a line become 1728.
  rec.PitchIBuff = uint16_t(pitch * 8);
  rec.HeightIBuff = setup.linesPerCall;
  rec.lpIBuff = lines.data();
  rec.TemplateLines = setup.jbig.templateLines;
  rec.TypicalPred = setup.jbig.typicalPrediction;
  rec.AtX = setup.jbig.atm;
  rec.Reserved3 = setup.jbig.extra;
  rec.StripeLines = setup.jbig.stripeLines;
  rec.CallBack = FeedCompressedData;
  setUserData(rec, &source);
  FeedCompressedData(&rec);  // the first chunk, or the end when there is none
  for (;;) {
    uint32_t status = codec.decompress(&rec);
    if (status == CODEC_MORE_INPUT) {
      // Set before the refill, because FeedCompressedData may replace it with CODEC_END; the other
      // order would hide the end of the input.
      rec.Command = CODEC_MORE_INPUT;
      FeedCompressedData(&rec);
      continue;
    }
    // Lines the codec placed, also on a failure: they decoded well.
    size_t placed = std::min<size_t>(rec.LineIBuff, setup.linesPerCall);
    if (placed) sink(lines.data(), placed, pitch);
    if (status == CODEC_OUTPUT_FULL) continue;
    return status;
  }
}

long jbigHeaderWidth(const uint8_t* bytes, size_t size, uint8_t mode) {
  if (size < 20) return -1;
  // The width is the big-endian number at bytes 4 to 7 of the header, each
  // byte's bits reversed in the LSB-first coding.
  uint8_t width[4];
  // Width 1728 is stored as 00 00 06 C0, or as 00 00 60 03 in the LSB-first mode, where reversing
  // each byte gives the first form back.
  for (size_t i = 0; i < 4; ++i)
    width[i] = mode == CODEC_JBIG_LSB ? faxcodec::reverseBits(bytes[4 + i]) : bytes[4 + i];
  return long(plat::bytes::be32(width));
}

void DrainCompressedData(PACK32CSTR* rec) {
  DrainState* st = userData<DrainState>(rec);
  if (st->out && rec->lenCBuff && !isOk(st->out->write(rec->lpCBuff, rec->lenCBuff))) {
    st->writeFailed = true;
    rec->Command = CODEC_END;
  }
  st->total += rec->lenCBuff;
}

uint32_t encodePage(const CodecEntries& codec, const EncodeSetup& setup, RawPageReader& page, File* out,
                    uint64_t& bytes) {
  constexpr uint16_t kLines = 32;
  WorkBuffers work(setup.width);
  std::vector<uint8_t> coded(32768);
  const size_t pitch = page.lineBytes();
  std::vector<uint8_t> lines(pitch * kLines);
  DrainState drain;
  drain.out = out;
  PACK32CSTR rec = codecRecord(setup.method, setup.eolCount, setup.width, setup.height, work);
  rec.lpCBuff = coded.data();
  rec.szCBuff = uint32_t(coded.size());
  rec.lpIBuff = lines.data();
  rec.PitchIBuff = uint16_t(pitch * 8);
  rec.TemplateLines = 3;
  rec.AtX = 0;
  rec.TypicalPred = 1;
  rec.StripeLines = setup.stripeLines;
  rec.CallBack = DrainCompressedData;
  setUserData(rec, &drain);
  uint32_t left = setup.height;
  auto supply = [&] {
    // A page of 70 lines is supplied as 32, 32 and 6. The lower bound of 1 still hands over a line
    // when none are left, and the subtraction below is capped so that left does not wrap under
    // zero.
    uint16_t n = uint16_t(std::min<uint32_t>(std::max<uint32_t>(left, 1), kLines));
    page.read(lines.data(), n);
    rec.HeightIBuff = n;
    left -= std::min<uint32_t>(left, n);
  };
  supply();
  uint32_t status;
  for (;;) {
    status = codec.compress(&rec);
    if (status == CODEC_OUTPUT_FULL) {  // a full buffer handed back instead of through the call-back
      DrainCompressedData(&rec);
      continue;
    }
    if (status == CODEC_MORE_INPUT) {
      supply();
      continue;
    }
    break;
  }
  if (status == CODEC_DONE) {
    DrainCompressedData(&rec);  // the last bytes stay with the caller
    // A failed write turns a finished coding into a failure, so the caller does not take a cut
    // file for a complete one.
    if (drain.writeFailed) status = CODEC_END;
  }
  bytes = drain.total;
  return status;
}

}  // namespace pageglass
