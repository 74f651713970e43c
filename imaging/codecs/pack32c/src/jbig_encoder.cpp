#include "coders.h"
#include "record.h"
namespace pack32c {
uint32_t encodeJbig(PACK32CSTR* rec) { return status(rec, CODEC_BAD_COMMAND); }
uint32_t decodeJbig(PACK32CSTR* rec) { return status(rec, CODEC_BAD_COMMAND); }
}  // namespace pack32c
