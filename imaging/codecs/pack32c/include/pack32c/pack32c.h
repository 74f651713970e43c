#pragma once
// Pack32C: the fax codec library.  Turns bilevel page images (one bit per
// pixel, leftmost pixel in the most significant bit, 1 black) into fax code
// and back: MH, MR and MMR (ITU-T T.4 and T.6), MH without EOL codes (TIFF
// compression 2), JBIG (ITU-T T.82, single layer), each in both bit orders,
// and PackBits; and rotates and scales raw bilevel bitmaps.
//
// COMPRESS and DECOMPRESS work step by step on one PACK32CSTR: image lines go
// in and out in blocks by return codes, coded bytes through caller-owned
// buffers that a call-back exchanges on the caller's thread, inside the
// call.  The library keeps no state and allocates nothing, so different
// threads may code different images at once.
//
// Records are packed and little-endian; pointers are native (64-bit), so
// offsets from the first pointer on differ from a 32-bit layout.
#include <faxcodec/codec_status.h>
#include <faxcodec/rotate_record.h>
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

// CodecMode: `CodingMethod` & 0x7F.  LSB first stores every byte of the
// stream bit-reversed (TIFF FillOrder 2); MSB first is the standards' order.
enum CodecMode : uint8_t {
  CODEC_JBIG_LSB = 0,
  CODEC_JBIG_MSB = 1,
  CODEC_MH_LSB = 2,
  CODEC_MH_MSB = 3,
  CODEC_MR_LSB = 4,
  CODEC_MR_MSB = 5,
  CODEC_MMR_LSB = 6,
  CODEC_MMR_MSB = 7,
  CODEC_MH_NOEOL_LSB = 8,
  CODEC_MH_NOEOL_MSB = 9,
  CODEC_PACKBITS = 10,
};
// `CodingMethod` bit 7: the MH and MR encoders align every EOL to a byte.
inline constexpr uint8_t CODEC_ALIGNED_EOL = 0x80;

struct PACK32CSTR;
// Called inside COMPRESS or DECOMPRESS with `Command` telling why:
// CODEC_OUTPUT_FULL (encoder: take `lenCBuff` bytes, then give fresh room in
// lpCBuff/szCBuff or leave them to reuse the buffer) or CODEC_MORE_INPUT
// (decoder: point lpCBuff/szCBuff at the next coded bytes).  Setting
// `Command` to CODEC_END refuses; so does leaving no room or no bytes.
using PACK32CCALLBACK = void (*)(PACK32CSTR* rec);

#pragma pack(push, 1)
// One record per image.  Zero it before CODEC_START; between calls change
// only lpIBuff, HeightIBuff and UserData.
struct PACK32CSTR {
  uint8_t Command;       // command on entry, status on return, reason in a call-back
  uint8_t CodingMethod;  // CodecMode, | CODEC_ALIGNED_EOL
  uint8_t EolCount;      // MH, MR, MMR: encoders end with EolCount + 1 EOLs, decoders after EolCount
  uint8_t KFactor;       // MR encoder: one 1-D line, then K - 1 2-D lines
  uint16_t MinLineBits;  // MH and MR encoders: minimum bits of a coded line, 0 none
  uint16_t Error;        // decoders add the lines they found bad; never reset
  uint8_t* lpCBuff;      // coded bytes: decoder input, encoder output
  uint32_t szCBuff;      // decoder: bytes at lpCBuff; encoder: room at lpCBuff
  uint32_t lenCBuff;     // encoder: bytes written into the current lpCBuff
  uint8_t* lpIBuff;      // first image line of the current block
  uint16_t PitchIBuff;   // distance between image lines in bits, a multiple of 8
  uint16_t HeightIBuff;  // lines in the block: to code, or room to decode into
  uint16_t LineIBuff;    // decoder: lines written into the block by this call
  uint16_t Reserved1;
  uint32_t LineCount;   // lines coded or decoded since CODEC_START
  uint16_t ImageWidth;  // pixels per line (the JBIG decoder takes it from the header)
  uint16_t Reserved2;
  uint32_t ImageHeight;   // lines in the image; decoders: 0 or 0xFFFFFFFF when not known
  uint8_t* lpWork1;       // MH/MR/MMR: a list of ImageWidth + 5 16-bit entries; JBIG: one line
  uint8_t* lpWork2;       // the same
  uint8_t* lpContext;     // JBIG: 2048-byte context statistics
  uint8_t TemplateLines;  // JBIG: 2 or 3
  uint8_t AtX;            // JBIG encoder: adaptive template pixel offset, 0 none
  uint8_t TypicalPred;    // JBIG: typical prediction on when not 0
  uint8_t Reserved3;
  uint32_t StripeLines;  // JBIG: lines per stripe
  PACK32CCALLBACK CallBack;
  uint8_t UserData[16];  // the caller's; never touched
  uint8_t WorkArea[52];  // the coder's registers between calls
};

// The record of RAW2ZOOM.  Zero it before CODEC_START.
struct RAW2ZOOMSTR {
  uint8_t Command;  // CODEC_START, CODEC_MORE_INPUT, CODEC_OUTPUT_FULL; status on return
  uint8_t Reserved1;
  uint16_t Reserved2;
  uint8_t* lpSrcBuff;      // first source line of the current block
  uint16_t PitchSrcBuff;   // distance between source lines in bits
  uint16_t HeightSrcBuff;  // source lines in the block
  uint16_t SrcWidth;
  uint16_t SrcHeight;      // lines of the whole source image, at least 1
  uint8_t* lpDstBuff;      // first destination line of the current buffer
  uint16_t PitchDstBuff;   // distance between destination lines in bits
  uint16_t HeightDstBuff;  // destination lines the buffer holds
  uint16_t DstWidth;
  uint16_t DstHeight;       // lines of the whole destination image
  uint16_t* lpChangesOdd;   // change lists of SrcWidth + 5 entries, odd and
  uint16_t* lpChangesEven;  // even source lines
  uint8_t* lpLineCopy;      // one destination line, kept for repeats
  uint8_t ZoomWork[48];     // the scaler's state between calls
};
#pragma pack(pop)

// Each pointer adds kPointerGrowth bytes to the offsets of a 32-bit layout.
inline constexpr size_t kPointerGrowth = sizeof(void*) - 4;
static_assert(offsetof(PACK32CSTR, Error) == 6);
static_assert(offsetof(PACK32CSTR, lpCBuff) == 8);
static_assert(offsetof(PACK32CSTR, szCBuff) == 12 + kPointerGrowth);
static_assert(offsetof(PACK32CSTR, lpIBuff) == 20 + kPointerGrowth);
static_assert(offsetof(PACK32CSTR, LineCount) == 32 + 2 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, ImageHeight) == 40 + 2 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, lpWork1) == 44 + 2 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, TemplateLines) == 56 + 5 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, StripeLines) == 60 + 5 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, CallBack) == 64 + 5 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, UserData) == 68 + 6 * kPointerGrowth);
static_assert(offsetof(PACK32CSTR, WorkArea) == 84 + 6 * kPointerGrowth);
static_assert(sizeof(PACK32CSTR) == 136 + 6 * kPointerGrowth);
static_assert(offsetof(RAW2ZOOMSTR, lpSrcBuff) == 4);
static_assert(offsetof(RAW2ZOOMSTR, lpDstBuff) == 16 + kPointerGrowth);
static_assert(offsetof(RAW2ZOOMSTR, lpChangesOdd) == 28 + 2 * kPointerGrowth);
static_assert(offsetof(RAW2ZOOMSTR, ZoomWork) == 40 + 5 * kPointerGrowth);
static_assert(sizeof(RAW2ZOOMSTR) == 88 + 5 * kPointerGrowth);

// Encodes the lines of the current block; returns the status, also left in
// `Command`: CODEC_MORE_INPUT, CODEC_DONE or CODEC_BAD_COMMAND.
NV_ENTRY uint32_t COMPRESS(PACK32CSTR* rec);
// Decodes into the current block: CODEC_OUTPUT_FULL, CODEC_DONE,
// CODEC_BAD_DATA or CODEC_BAD_COMMAND.
NV_ENTRY uint32_t DECOMPRESS(PACK32CSTR* rec);
// Scales a raw bilevel image in as many calls as the buffers need.
NV_ENTRY uint32_t RAW2ZOOM(RAW2ZOOMSTR* rec);
// Turns one band of eight lines: CODEC_DONE, or CODEC_BAD_COMMAND for an
// angle other than 90, 180 and 270 or a 90-degree width that is not a
// positive multiple of 8.
NV_ENTRY uint32_t RAW2ROTATE(RAW2ROTATESTR* rec);
