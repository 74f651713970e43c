#pragma once
// FxPages: TIFF and TIFF-FX files, read and written page by page.  The library
// walks the directory chain, looks tags up, locates strips and moves coded
// bytes in and out unchanged; coding and decoding belong to the codec library.
//
// Every function but TIFOpen returns a 16-bit result code (TIF_OK on
// success); TIFOpen hands back the handle and its code through `result`.
// Integer arguments are 32-bit; where a value is 16-bit only its low 16 bits
// count.  Callers usually bind these entries by name at run time:
//   auto open = lib.function<decltype(&TIFOpen)>("TIFOpen");
#include <plat/export.h>

#include <cstdint>

// The open file.  Callers treat it as opaque.
struct TIFHANDLE;

// Attributes of one page, as TIFGetPageAttr copies them out of the page table.
#pragma pack(push, 1)
struct TIFPAGEATTR {
  uint32_t ifdOffset;
  uint32_t width;         // ImageWidth
  uint32_t length;        // ImageLength
  uint16_t xResolution;   // XResolution, integer quotient (0 for a zero denominator)
  uint16_t yResolution;   // YResolution, likewise
  uint16_t strips;        // number of StripByteCounts values
  uint16_t compression;   // Compression
  uint8_t codingOptions;  // low byte of T4Options (compression 3) or T6Options (4), else 0;
                          // a page without the options tag reads 0, TIFF's default
  uint8_t fillOrder;      // FillOrder, 255 when the page has none
  uint8_t photometric;    // PhotometricInterpretation, 255 when the page has none
};
#pragma pack(pop)
static_assert(sizeof(TIFPAGEATTR) == 23);

// Result codes.
inline constexpr uint16_t TIF_OK = 0;
inline constexpr uint16_t TIF_ERR_OPEN = 1;    // the file cannot be opened for reading
inline constexpr uint16_t TIF_ERR_FORMAT = 3;  // not a TIFF file
inline constexpr uint16_t TIF_ERR_READ = 4;    // a read failed or came back short (also data past the end of the file)
inline constexpr uint16_t TIF_ERR_WRITE = 5;   // the file cannot be created, or a write failed
inline constexpr uint16_t TIF_ERR_STATE = 6;   // wrong state for the call, or an argument without a valid value
inline constexpr uint16_t TIF_ERR_MEMORY = 7;
inline constexpr uint16_t TIF_ERR_SEEK = 8;        // also: strip index out of range, strip tables missing or unequal
inline constexpr uint16_t TIF_ERR_NO_TAG = 9;      // the tag is not in the current directory
inline constexpr uint16_t TIF_ERR_TAG = 10;        // tag not handled, type or count not convertible, text too long
inline constexpr uint16_t TIF_ERR_NO_IFD = 11;     // no further directory, or a page index beyond the last page
inline constexpr uint16_t TIF_ERR_CLOSE = 12;      // closing, temporarily closing or reopening failed
inline constexpr uint16_t TIF_ERR_PAGE_BACK = 13;  // TIFPageBack is not possible

// TIFOpen modes, write kinds and byte orders.
inline constexpr uint16_t TIF_MODE_READ = 1;
inline constexpr uint16_t TIF_MODE_WRITE = 2;
inline constexpr uint16_t TIF_KIND_FAX = 1;      // plain fax TIFF: 16 tags, 204 x 198 dpi, FillOrder 2
inline constexpr uint16_t TIF_KIND_FX = 2;       // MH, MR or MMR pages with texts: 20 tags, 400 x 400 dpi, FillOrder 1
inline constexpr uint16_t TIF_KIND_FX_JBIG = 3;  // JBIG pages: 19 tags, Compression 9, no options tag
inline constexpr uint16_t TIF_LITTLE_ENDIAN = 0x4949;  // "II"
inline constexpr uint16_t TIF_BIG_ENDIAN = 0x4D4D;     // "MM"

// Phases of TIFReadRawCont and TIFWriteRawCont.
inline constexpr uint16_t TIF_PHASE_START = 0;
inline constexpr uint16_t TIF_PHASE_CONTINUE = 1;
inline constexpr uint16_t TIF_PHASE_END = 2;

// Texts: TIFSetField takes at most TIF_TEXT_MAX characters; TIFGetField
// stores a text with its terminating zero and needs TIF_TEXT_ROOM bytes of
// room (a longer text gives TIF_ERR_TAG).
inline constexpr uint32_t TIF_TEXT_MAX = 31;
inline constexpr uint32_t TIF_TEXT_ROOM = 256;

// --- Opening and closing --------------------------------------------------

// Opens `fileName` (native, or a Windows path mapped into the suite root).
// Mode 1 reads: the first page is current.  Mode 2 creates (empties) the file
// for writing with the given write kind and byte order.
NV_ENTRY TIFHANDLE* TIFOpen(const char* fileName, uint32_t mode, uint32_t writeKind, uint32_t byteOrder,
                            uint16_t* result);
// Gives the operating-system file back and regains it; the handle lives on.
// keep != 0 keeps the page table of a reading handle.
NV_ENTRY uint16_t TIFTempClose(TIFHANDLE* h, uint32_t keep);
NV_ENTRY uint16_t TIFReOpen(TIFHANDLE* h);
// Releases the handle.  For a written file it ends the directory chain and
// reports the file's size and its number of pages (either output may be null).
NV_ENTRY uint16_t TIFClose(TIFHANDLE* h, uint32_t* fileSize, uint16_t* pageCount);

// --- Reading ----------------------------------------------------------------

// Reads the next directory of the chain; `first` restarts the page count.
// A chain that comes back to a directory it passed ends there, so a damaged
// file counts each page once and never loops.
NV_ENTRY uint16_t TIFIfdRead(TIFHANDLE* h, uint32_t first);
NV_ENTRY uint16_t TIFReadDirectory(TIFHANDLE* h);
NV_ENTRY uint16_t TIFGetTotalPage(TIFHANDLE* h, uint16_t* pageCount);
NV_ENTRY uint16_t TIFGetPageAttr(TIFHANDLE* h, uint32_t page, TIFPAGEATTR* attr);
NV_ENTRY uint16_t TIFPageSeek(TIFHANDLE* h, uint32_t page);

// Looks a tag of the current page up.  The tag alone decides what is stored:
//   ImageWidth, ImageLength, RowsPerStrip, StripOffsets, StripByteCounts,
//   NewSubfileType, T4Options, T6Options and every tag not named here:
//       uint32_t (a SHORT value widened; for StripOffsets and StripByteCounts
//       with several LONG values, the file offset of the array)
//   SubfileType (255), BitsPerSample (258), Compression (259),
//   PhotometricInterpretation (262), Threshholding (263), CellWidth (264),
//   CellLength (265), FillOrder (266), Orientation (274), SamplesPerPixel
//   (277), MinSampleValue (280), MaxSampleValue (281), PlanarConfiguration
//   (284), GrayResponseUnit (290), ResolutionUnit (296), Predictor (317),
//   CleanFaxData (327), InkSet (332), NumberOfInks (334), SampleFormat (339):
//       uint16_t (a LONG value up to 65535 narrowed)
//   PageNumber, HalftoneHints, YCbCrSubSampling: uint16_t[2]
//   XResolution, YResolution, XPosition, YPosition: uint32_t[2] (numerator, denominator)
//   DocumentName, ImageDescription, Make, Model, PageName, Software,
//   DateTime, Artist, HostComputer: a zero-terminated text, TIF_TEXT_ROOM bytes
// A stored type or count that does not fit the tag's form gives TIF_ERR_TAG.
NV_ENTRY uint16_t TIFGetField(TIFHANDLE* h, int32_t tag, void* value);

// Strip tables of the current page (pages with several strips).
NV_ENTRY uint16_t TIFStripRead(TIFHANDLE* h);
NV_ENTRY uint16_t TIFStripGet(TIFHANDLE* h, uint32_t strip, uint32_t* offset, uint32_t* byteCount);
NV_ENTRY uint16_t TIFStripSeek(TIFHANDLE* h, uint32_t strip);
// The current strip's coded bytes in one piece (the buffer holds the whole
// strip) or in pieces: phase 0 starts the strip and delivers the first piece,
// phase 1 the next ones, until 0 bytes come back.
NV_ENTRY uint16_t TIFReadRaw(TIFHANDLE* h, void* buffer);
NV_ENTRY uint16_t TIFReadRawCont(TIFHANDLE* h, uint32_t phase, void* buffer, uint32_t bufferSize, uint32_t* delivered);

// --- Writing ----------------------------------------------------------------

// Sets a tag of the next page (TIFSetField) or of the last page written
// (TIFResetField); the value is in host order, in the form TIFGetField gives.
NV_ENTRY uint16_t TIFSetField(TIFHANDLE* h, int32_t tag, const void* value);
NV_ENTRY uint16_t TIFResetField(TIFHANDLE* h, int32_t tag, const void* value);
// Appends a page of coded bytes as one strip, in one call or in pieces
// (phase 0 once, phase 1 any number of times, phase 2 once).
NV_ENTRY uint16_t TIFWriteRaw(TIFHANDLE* h, const void* data, uint32_t byteCount);
NV_ENTRY uint16_t TIFWriteRawCont(TIFHANDLE* h, uint32_t phase, const void* data, uint32_t byteCount);
// Steps back over the last page so that the next page written replaces it.
NV_ENTRY uint16_t TIFPageBack(TIFHANDLE* h);
