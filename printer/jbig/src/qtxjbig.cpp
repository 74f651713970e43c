// The two entries of QTXJBIG: the mode check, then Pack32C's JBIG coders.
#include <qtxjbig/qtxjbig.h>

#include <pack32c/coders.h>
#include <pack32c/record.h>

namespace {

enum class JbigMode { kOurs, kOtherCodec, kRefused };

JbigMode classify(const PACK32CSTR* rec) {
  const uint8_t mode = pack32c::codecMode(rec);
  if (mode <= CODEC_JBIG_MSB) return JbigMode::kOurs;
  return mode <= CODEC_PACKBITS ? JbigMode::kOtherCodec : JbigMode::kRefused;
}

// The result is also left in `Command`.
template <class Coder>
uint32_t runJbig(PACK32CSTR* rec, Coder coder) {
  if (!rec) return CODEC_BAD_COMMAND;
  switch (classify(rec)) {
    case JbigMode::kOtherCodec: return 0;
    case JbigMode::kRefused: return pack32c::status(rec, CODEC_BAD_COMMAND);
    case JbigMode::kOurs: break;
  }
  const uint32_t result = coder(rec);
  rec->Command = uint8_t(result);
  return result;
}

}  // namespace

NV_ENTRY uint32_t CMPJDLL(PACK32CSTR* rec) {
  return plat::guardedEntry<uint32_t>(CODEC_BAD_COMMAND, [&] { return runJbig(rec, pack32c::encodeJbig); });
}

NV_ENTRY uint32_t DECJDLL(PACK32CSTR* rec) {
  return plat::guardedEntry<uint32_t>(CODEC_BAD_DATA, [&] { return runJbig(rec, pack32c::decodeJbig); });
}
