#pragma once
// QTXJBIG: the JBIG coder of the device printer driver, the JBIG part of
// Pack32C built again from the same sources.  Both entries take Pack32C's
// PACK32CSTR (native pointers) and work step by step as Pack32C's coders:
// result 0 for another codec's mode (2 to 10, record untouched), 130 more
// lines, 132 block, 192 done, 193 bad request, 201 bad data.  No state, no
// allocation.
#include <pack32c/pack32c.h>

// Encodes a bi-level image entity (CodecMode 0: bytes bit-reversed, 1: as
// they are).
NV_ENTRY uint32_t CMPJDLL(PACK32CSTR* rec);
// Decodes one.
NV_ENTRY uint32_t DECJDLL(PACK32CSTR* rec);
