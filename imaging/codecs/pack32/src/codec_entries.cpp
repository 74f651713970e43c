// CMPDLL and DECDLL: the start checks, then the coder of the mode.
#include "start_check.h"
#include "t4_coders.h"
#include "two_line_code.h"

#include <pack32/pack32.h>

namespace pack32 {
namespace {

uint8_t refuse(PACK32STR& rec) {
  rec.Command = CODEC_BAD_COMMAND;
  return CODEC_BAD_COMMAND;
}

// Checks the command and, on a start, the record.  False when the call is
// refused (the status is then in `Command`).
bool accept(PACK32STR& rec) {
  uint8_t command = rec.Command;
  if (command == CODEC_START) {
    uint32_t error = startCheck(rec);
    rec.Error = error;
    if (error != PACK32_ERR_NONE) refuse(rec);
    return error == PACK32_ERR_NONE;
  }
  if ((rec.CodingMethod & 0x7F) >= PACK32_MODE_COUNT) return refuse(rec), false;
  if (command != CODEC_MORE_INPUT && command != CODEC_OUTPUT_FULL && command != CODEC_END) return refuse(rec), false;
  return true;
}

bool lsbFirst(uint8_t mode) { return mode % 2 == 0; }

uint8_t encode(PACK32STR& rec) {
  uint8_t mode = rec.CodingMethod & 0x7F;
  switch (mode) {
    case PACK32_TWO_LINE:
    case PACK32_TWO_LINE_MERGED: return runEncoder(rec, twoLineEncoder(), true);
    default: return runEncoder(rec, t4Encoder(t4Coding(mode)), lsbFirst(mode));
  }
}

uint8_t decode(PACK32STR& rec) {
  uint8_t mode = rec.CodingMethod & 0x7F;
  switch (mode) {
    case PACK32_TWO_LINE: return decodeTwoLine(rec, false);
    case PACK32_TWO_LINE_MERGED: return decodeTwoLine(rec, true);
    default: return decodeT4(rec, t4Coding(mode), lsbFirst(mode));
  }
}

}  // namespace
}  // namespace pack32

NV_ENTRY uint32_t CMPDLL(PACK32STR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    if (!pack32::accept(*rec)) return rec->Command;
    return pack32::encode(*rec);
  });
}

NV_ENTRY uint32_t DECDLL(PACK32STR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    if (!pack32::accept(*rec)) return rec->Command;
    return pack32::decode(*rec);
  });
}
