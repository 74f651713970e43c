#pragma once
// Pack32: the older fax codec library.  Codes bilevel page images in MH, MR,
// MMR and MH without EOL (each in both bit orders) and in a two-line run
// code of its own carried in flag-delimited, bit-stuffed frames; rotates and
// scales raw bilevel bitmaps.
//
// The coders keep their whole state in the caller's record: every exhausted
// buffer, coded or image, is a return to the caller, and the next call
// resumes exactly where the last one stopped, inside a code word if need be.
// Records are little-endian and packed; pointers are native (64-bit), so
// offsets from the first pointer on differ from a 32-bit layout.
#include <faxcodec/codec_status.h>
#include <faxcodec/rotate_record.h>
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

// `CodingMethod` & 0x7F.
enum : uint8_t {
  PACK32_TWO_LINE = 0,         // two-line code, both lines of each pair decoded
  PACK32_TWO_LINE_MERGED = 1,  // two-line code, one line (the OR of the pair) decoded
  PACK32_MH_LSB = 2,
  PACK32_MH_MSB = 3,
  PACK32_MR_LSB = 4,
  PACK32_MR_MSB = 5,
  PACK32_MMR_LSB = 6,
  PACK32_MMR_MSB = 7,
  PACK32_MH_NOEOL_LSB = 8,
  PACK32_MH_NOEOL_MSB = 9,
  PACK32_MODE_COUNT = 10,
};
// `CodingMethod` bit 7: MH encoder pads every line to a byte and ends the
// page without end codes.
inline constexpr uint8_t PACK32_BYTE_ALIGNED = 0x80;

// `Error` after a failed start check.
enum : uint32_t {
  PACK32_ERR_NONE = 0,
  PACK32_ERR_MODE = 2,          // mode 10 or above
  PACK32_ERR_EOL_COUNT = 3,     // EolCount below 2
  PACK32_ERR_CODE_BUFFER = 6,   // lpCBuff null or lpCBuff + szCBuff past the address space
  PACK32_ERR_CODE_SIZE = 7,     // szCBuff 0
  PACK32_ERR_IMAGE_BUFFER = 8,  // lpIBuff null, odd, or its block past the address space
  PACK32_ERR_PITCH = 10,        // PitchIBuff 0, below ImageWidth or not a multiple of 16
  PACK32_ERR_WIDTH = 12,        // ImageWidth 0 (MR, MMR: or above 65533)
};

#pragma pack(push, 1)

// The codec record of CMPDLL and DECDLL.  Zero it before the start command.
struct PACK32STR {
  uint8_t Command;       // command on entry, status on return
  uint8_t CodingMethod;  // bits 0-6 the mode, bit 7 PACK32_BYTE_ALIGNED (MH encoder)
  uint8_t EolCount;      // end-of-page count, at least 2: EOLs, or flag bytes of the two-line code
  uint8_t KFactor;       // MR encoder: K, 1 to 255
  uint32_t Error;        // start-check code; decoders add 1 for every bad line
  uint8_t* lpCBuff;      // coded bytes: decoder input, encoder output
  uint32_t szCBuff;      // decoder: bytes at lpCBuff; encoder: room at lpCBuff
  uint32_t lenCBuff;     // encoder: bytes written into the current lpCBuff
  uint8_t* lpIBuff;      // first image line of the current block
  uint16_t PitchIBuff;   // distance between image lines in bits (multiple of 16)
  uint16_t HeightIBuff;  // lines in the current block
  uint16_t ImageWidth;   // pixels per line
  uint16_t PageLines;    // encoder: lines of the page; decoder: lines written so far
  uint16_t* lpWork1;     // MR and MMR: changing-element list of ImageWidth + 5 entries
  uint16_t* lpWork2;     // the second list
  uint8_t WorkArea[90];  // the coder's state between calls
};
static_assert(offsetof(PACK32STR, Error) == 4);
static_assert(offsetof(PACK32STR, lpCBuff) == 8);
static_assert(offsetof(PACK32STR, szCBuff) == 16);
static_assert(offsetof(PACK32STR, lenCBuff) == 20);
static_assert(offsetof(PACK32STR, lpIBuff) == 24);
static_assert(offsetof(PACK32STR, PitchIBuff) == 32);
static_assert(offsetof(PACK32STR, PageLines) == 38);
static_assert(offsetof(PACK32STR, lpWork1) == 40);
static_assert(offsetof(PACK32STR, WorkArea) == 56);
static_assert(sizeof(PACK32STR) == 146);

// The band rotation record with the work area that RECT2RTDLL fills.
struct RECT2RTSTR {
  RAW2ROTATESTR Rotate;
  uint8_t WorkArea[32];
};

// The record of RECT2ZMDLL.  Zero it before the start command.
struct RECT2ZMSTR {
  uint8_t Command;         // 0 start, 130 more source lines, 132 new destination buffer
  uint8_t ZoomOption;      // reduction: non-zero keeps thin black lines
  uint16_t ZoomPhase;      // reduction: starting phase of the vertical sampling
  uint8_t* lpSrcBuff;      // first source line of the current block
  uint16_t PitchSrcBuff;   // distance between source lines in bits
  uint16_t HeightSrcBuff;  // source lines in the current block
  uint16_t SrcWidth;
  uint16_t SrcHeight;
  uint8_t* lpDstBuff;      // first destination line of the current buffer
  uint16_t PitchDstBuff;   // distance between destination lines in bits
  uint16_t HeightDstBuff;  // destination lines of room in the current buffer
  uint16_t DstWidth;
  uint16_t DstHeight;
  uint16_t* lpLineCopy;  // (max(SrcWidth, DstWidth) + 15) / 16 words
  uint8_t WorkArea[62];  // the scaler's state between calls
};
static_assert(offsetof(RECT2ZMSTR, lpDstBuff) == 20);
static_assert(offsetof(RECT2ZMSTR, lpLineCopy) == 36);
static_assert(sizeof(RECT2ZMSTR) == 106);

#pragma pack(pop)

// The dialog entry; a window is its Qt widget.  DLLDialogBox shows the
// dialog "DLLDlg" of the calling program over `owner`: the program carries
// its template as the Qt resource ":/dialogs/DLLDlg", INI text whose
// [DLLDlg] section holds Caption and Text.  It is shown as an information
// box of the ui layer with one button that closes it (under a test script
// the script answers it).  The library carries no template: without one, or
// without a Qt application, nothing is shown.  DLLDialogBox returns 1 either
// way.  DLLDlgProc is a dialog procedure: on WM_COMMAND (<plat/message.h>)
// it ends the dialog `window` with result 1 and returns 1; other messages
// return 0.
class QWidget;

// Export ordinals: CMPDLL 2, DECDLL 3, RECT2ZMDLL 4, RECT2RTDLL 5,
// DLLDialogBox 6, DLLDlgProc 7.
NV_ENTRY uint32_t CMPDLL(PACK32STR* rec);
NV_ENTRY uint32_t DECDLL(PACK32STR* rec);
NV_ENTRY uint32_t RECT2ZMDLL(RECT2ZMSTR* rec);
NV_ENTRY uint32_t RECT2RTDLL(RECT2RTSTR* rec);
NV_ENTRY int32_t DLLDialogBox(QWidget* owner);
NV_ENTRY int32_t DLLDlgProc(QWidget* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
