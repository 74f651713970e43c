#pragma once
// The page records of the image libraries: page image and thumbnail
// information, file information, the annotation tree and the memory block
// that carries every record that can grow.  They are a binary interface
// between separately loaded libraries (Scribe5, Adjunct, the document
// manager, the viewer library, the capture printer), so every library
// includes this one header.
//
// Records without pointers are packed and byte-exact; their sizes are
// asserted.  II_MEMBLK and the records that hold memory blocks keep their
// field order with native handles and pointers, so their sizes are those of
// this build: use the size constants below, never a number of bytes.
#include <plat/large_block.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

// --- Global memory -----------------------------------------------------------
//
// Global memory is the process's zeroed allocation: a block allocated by one
// library is freed by whichever library ends up owning it.  A block never has
// size 0 (a request for 0 bytes gets a minimal block), and its size query
// answers at least the size that was asked for.  Page-sized blocks are laid
// on huge pages (plat/large_block.h); all are C heap blocks.

inline void* iiGlobalAlloc(uint64_t size) {
  if (size > SIZE_MAX / 2) return nullptr;
  return plat::memory::allocateZeroedBlock(static_cast<size_t>(size));
}
inline void iiGlobalFree(void* block) { std::free(block); }
inline uint64_t iiGlobalSize(void* block) { return block ? malloc_usable_size(block) : 0; }

// --- Memory blocks -----------------------------------------------------------

// Kinds of memory block.
inline constexpr uint32_t II_MEMBLK_EMPTY = 0;    // no data
inline constexpr uint32_t II_MEMBLK_FILE = 1;     // a file mapped into memory when first touched
inline constexpr uint32_t II_MEMBLK_GLOBAL = 3;   // global memory
inline constexpr uint32_t II_MEMBLK_PAGEREF = 5;  // the document manager's page-file reference

inline constexpr size_t II_PATH_SIZE = 300;

// The descriptor of a memory block.  Kind 1: hFile is the open backing file
// and hMapping the mapping of the whole file (both null when none), lpData
// the mapped view; szPath names the file and is set by whoever sets the
// block up.  Kind 3: hGlobal is the global block and lpData the same
// pointer once touched.  The handles belong to the memory-block operations
// (scribe/memblk.h); callers only compare them with null.
struct II_MEMBLK {
  uint32_t dwSize;  // II_MEMBLK_SIZE
  uint32_t dwKind;
  void* hFile;
  void* hMapping;
  void* hGlobal;
  void* lpData;
  char szPath[II_PATH_SIZE];
};
inline constexpr uint32_t II_MEMBLK_SIZE = sizeof(II_MEMBLK);

// --- Page image and thumbnail ------------------------------------------------

#pragma pack(push, 1)

// The page image information; the image bytes follow from byBits.
struct II_PGIMGINFO {
  uint32_t dwSize;     // II_PGIMGINFO_SIZE alone, II_PGIMGINFO_BLOCK(bytes) with the bytes
  uint32_t dwImgType;  // ImgType 0-6
  uint32_t dwBpp;      // 1, 4, 8 or 24 by the type
  uint32_t dwXRes;     // dots per inch, 72 when the file gives none
  uint32_t dwYRes;
  uint32_t dwNumHPxl;      // width in pixels
  uint32_t dwNumVPxl;      // height in pixels
  uint16_t wNumColors;     // palette entries in use, 0-256
  uint8_t byPalette[768];  // red, green, blue; unused entries zero
  uint8_t byPad[2];
  uint32_t dwChannelOrder;  // 1: 24-bit pixels blue, green, red; 0: red, green, blue
  uint32_t dwBottomUp;      // 1: the first line of byBits is the bottom line
  uint32_t dwImgSize;       // dwLineBytes * dwNumLines
  uint32_t dwLineBytes;
  uint32_t dwNumLines;
  uint8_t byBits[4];
};
static_assert(sizeof(II_PGIMGINFO) == 824);
static_assert(offsetof(II_PGIMGINFO, byPalette) == 30);
static_assert(offsetof(II_PGIMGINFO, dwChannelOrder) == 800);
static_assert(offsetof(II_PGIMGINFO, byBits) == 820);
inline constexpr uint32_t II_PGIMGINFO_SIZE = 824;
inline constexpr uint32_t II_PGIMGINFO_BITS = 820;
// A page image information block with `imageBytes` bytes behind it.
constexpr uint64_t II_PGIMGINFO_BLOCK(uint64_t imageBytes) { return 823 + imageBytes; }

// The thumbnail information: the page image information without the two
// resolutions.
struct II_TMBINFO {
  uint32_t dwSize;  // II_TMBINFO_SIZE alone, II_TMBINFO_BLOCK(bytes) with the bytes
  uint32_t dwImgType;
  uint32_t dwBpp;
  uint32_t dwNumHPxl;  // on a request: the box the thumbnail must fit
  uint32_t dwNumVPxl;
  uint16_t wNumColors;
  uint8_t byPalette[768];
  uint8_t byPad[2];
  uint32_t dwChannelOrder;
  uint32_t dwBottomUp;
  uint32_t dwImgSize;
  uint32_t dwLineBytes;  // a multiple of 4
  uint32_t dwNumLines;
  uint8_t byBits[4];
};
static_assert(sizeof(II_TMBINFO) == 816);
static_assert(offsetof(II_TMBINFO, dwChannelOrder) == 792);
static_assert(offsetof(II_TMBINFO, byBits) == 812);
inline constexpr uint32_t II_TMBINFO_SIZE = 816;
inline constexpr uint32_t II_TMBINFO_BITS = 812;
constexpr uint64_t II_TMBINFO_BLOCK(uint64_t imageBytes) { return 815 + imageBytes; }

// The file information of a document; always embedded in a larger record.
// Texts are NUL-terminated and keep at most 255 (the note 511) bytes.
struct II_FILEINFO {
  char szTitle[256];
  uint16_t wYear, wMonth, wDay, wHour, wMinute, wSecond, wMilliseconds;  // creation, local time
  char szCreator[256];
  char szAuthor[256];
  char szOrgFileName[256];
  char szNote[512];
};
static_assert(sizeof(II_FILEINFO) == 1550);
static_assert(offsetof(II_FILEINFO, szCreator) == 270);
static_assert(offsetof(II_FILEINFO, szNote) == 1038);
inline constexpr uint32_t II_FILEINFO_SIZE = 1550;

#pragma pack(pop)

// The page information bundle: page number and the three blocks of a page.
struct II_PGINFO {
  uint32_t dwSize;  // II_PGINFO_SIZE
  uint32_t dwPgNo;  // from 1
  II_MEMBLK PgImg;  // II_PGIMGINFO and its bytes; kind 0 without an image
  II_MEMBLK Anno;   // II_ANNOINFO; kind 0 without annotation
  II_MEMBLK Tmb;    // II_TMBINFO and its bytes; kind 0 without a thumbnail
};
inline constexpr uint32_t II_PGINFO_SIZE = sizeof(II_PGINFO);

// --- Annotation --------------------------------------------------------------
//
// A tree of memory blocks three levels deep: the annotation information
// lists areas, each area lists items, each item lists its parts.  Every list
// is an array of II_MEMBLK slots at the end of its record; a slot of kind 0,
// or one whose data pointer cannot be had, is skipped by every reader.

// The annotation information of a page.
struct II_ANNOINFO {
  uint32_t dwSize;  // II_ANNOINFO_SIZE(dwNumAreas); the empty form has one empty slot
  uint32_t dwNumAreas;
  II_MEMBLK Area[1];  // dwNumAreas slots, each holding an II_ANNOAREA
};
inline constexpr uint32_t II_ANNOINFO_HEAD = offsetof(II_ANNOINFO, Area);
constexpr uint64_t II_ANNOINFO_SIZE(uint64_t areas) { return II_ANNOINFO_HEAD + II_MEMBLK_SIZE * areas; }
inline constexpr uint32_t II_ANNOINFO_EMPTY = sizeof(II_ANNOINFO);
static_assert(II_ANNOINFO_EMPTY == II_ANNOINFO_SIZE(1));

// Area kinds: kind 2 counts lY from the bottom edge of the page.
inline constexpr uint32_t II_AREA_FROM_BOTTOM = 2;

struct II_ANNOAREA {
  uint32_t dwSize;  // II_ANNOAREA_SIZE(dwNumItems); 1 slot when empty
  uint32_t dwAreaKind;
  int32_t lX;
  int32_t lY;
  int32_t lWidth;
  int32_t lHeight;
  uint32_t dwNumItems;
  II_MEMBLK Item[1];  // each holding an II_ANNOITEM
};
inline constexpr uint32_t II_ANNOAREA_HEAD = offsetof(II_ANNOAREA, Item);
constexpr uint64_t II_ANNOAREA_SIZE(uint64_t items) { return II_ANNOAREA_HEAD + II_MEMBLK_SIZE * items; }
inline constexpr uint32_t II_ANNOAREA_EMPTY = sizeof(II_ANNOAREA);
static_assert(II_ANNOAREA_EMPTY == II_ANNOAREA_SIZE(1));

// Item kinds.
enum : uint32_t {
  II_ITEM_TEXT = 1,
  II_ITEM_LINE = 2,
  II_ITEM_RECT = 3,
  II_ITEM_CIRCLE = 4,
  II_ITEM_WHITE = 5,
  II_ITEM_BLACK = 6,
  II_ITEM_TAG = 7,
  II_ITEM_MARKER = 8,
  II_ITEM_STAMP = 9,
  II_ITEM_DATE = 10,
  II_ITEM_PAGENO = 11,
  II_ITEM_BOOKMARK = 12,
  II_ITEM_ACTIVE = 13,
};

struct II_ANNOITEM {
  uint32_t dwSize;  // II_ANNOITEM_SIZE(dwNumParts)
  uint32_t dwAttr1;
  uint32_t dwAttr2;
  uint32_t dwLayer;  // drawn from the highest layer down
  char szItemText[256];
  uint32_t dwItemKind;
  uint32_t dwRotation;  // quarter turns 0-3
  int32_t lX;           // relative to the area
  int32_t lY;
  int32_t lWidth;
  int32_t lHeight;
  uint32_t dwNumParts;
  II_MEMBLK Part[1];  // text, figure, stamp, embedded file; kind 0 when absent
};
inline constexpr uint32_t II_ANNOITEM_HEAD = offsetof(II_ANNOITEM, Part);
constexpr uint64_t II_ANNOITEM_SIZE(uint64_t parts) { return II_ANNOITEM_HEAD + II_MEMBLK_SIZE * parts; }
// The viewer library builds items with four part slots.
inline constexpr uint32_t II_ANNOITEM_PARTS = 4;

// Part kinds: 1 figure, 2 stamp, 3 embedded file, 0 and 4-11 text.
enum : uint32_t {
  II_PART_TEXT = 0,
  II_PART_FIGURE = 1,
  II_PART_STAMP = 2,
  II_PART_FILE = 3,
};
constexpr bool iiIsTextPart(uint32_t partKind) { return partKind == 0 || (partKind >= 4 && partKind <= 11); }

#pragma pack(push, 1)

// Every part begins with its size and kind.
struct II_ANNOPART {
  uint32_t dwSize;
  uint32_t dwPartKind;
};
static_assert(sizeof(II_ANNOPART) == 8);

// A text part; the text follows from szText.
struct II_ANNOTEXT {
  uint32_t dwSize;      // II_ANNOTEXT_SIZE(dwTextLen)
  uint32_t dwPartKind;  // 0 or 4-11: left for 0, 6, 9; centred for 4, 7, 10; right for 5, 8, 11
  int32_t lX;
  int32_t lY;
  int32_t lWidth;
  int32_t lHeight;
  int32_t lfHeight;  // as in a LOGFONT
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char szFaceName[256];
  uint8_t byTextColor[3];
  uint8_t byBackColor[3];
  uint8_t byPad[2];
  uint32_t dwTextLen;  // bytes of text; 0 draws nothing
  char szText[4];      // NUL-terminated
};
static_assert(sizeof(II_ANNOTEXT) == 324);
static_assert(offsetof(II_ANNOTEXT, szFaceName) == 52);
static_assert(offsetof(II_ANNOTEXT, byTextColor) == 308);
static_assert(offsetof(II_ANNOTEXT, dwTextLen) == 316);
static_assert(offsetof(II_ANNOTEXT, szText) == 320);
inline constexpr uint32_t II_ANNOTEXT_TEXT = 320;
constexpr uint64_t II_ANNOTEXT_SIZE(uint64_t textLen) { return 324 + textLen; }

// A figure part.
struct II_ANNOFIG {
  uint32_t dwSize;      // II_ANNOFIG_SIZE
  uint32_t dwPartKind;  // 1
  int32_t lX;           // start within the item
  int32_t lY;
  int32_t lWidth;   // negative when the figure runs left
  int32_t lHeight;  // negative when it runs up
  int32_t lLineWidth;
  int32_t lStyle;
  uint8_t byLineColor[3];
  uint8_t byPad1;
  uint32_t dwArrow;        // bits 0-3 shape, 4-7 arrow heads, 8-19 and 20-31 the head dimensions
  uint8_t byFillColor[3];  // white: no fill
  uint8_t byPad2;
};
static_assert(sizeof(II_ANNOFIG) == 44);
static_assert(offsetof(II_ANNOFIG, dwArrow) == 36);
inline constexpr uint32_t II_ANNOFIG_SIZE = 44;

// A stamp part: a 28-byte head, then the page image information fields from
// dwImgType on, so that every II_PGIMGINFO offset from 4 up lies 28 further.
struct II_ANNOSTAMP {
  uint32_t dwSize;      // II_ANNOSTAMP_SIZE(dwImgSize)
  uint32_t dwPartKind;  // 2
  int32_t lX;
  int32_t lY;
  int32_t lWidth;  // drawn size
  int32_t lHeight;
  uint8_t byTransColor[3];
  uint8_t byPad1;
  uint32_t dwTransFlag;
  uint32_t dwImgType;  // the low 16 bits are the ImgType
  uint32_t dwBpp;
  uint32_t dwXRes;  // zero when unknown
  uint32_t dwYRes;
  uint32_t dwNumHPxl;
  uint32_t dwNumVPxl;
  uint16_t wNumColors;
  uint8_t byPalette[768];
  uint8_t byPad2[2];
  uint32_t dwChannelOrder;
  uint32_t dwBottomUp;
  uint32_t dwImgSize;
  uint32_t dwLineBytes;
  uint32_t dwNumLines;
  uint8_t byBits[3];
};
static_assert(sizeof(II_ANNOSTAMP) == 851);
static_assert(offsetof(II_ANNOSTAMP, dwImgType) == 32);
static_assert(offsetof(II_ANNOSTAMP, byPalette) == 58);
static_assert(offsetof(II_ANNOSTAMP, dwChannelOrder) == 828);
static_assert(offsetof(II_ANNOSTAMP, byBits) == 848);
inline constexpr uint32_t II_ANNOSTAMP_BITS = 848;
constexpr uint64_t II_ANNOSTAMP_SIZE(uint64_t imageBytes) { return 851 + imageBytes; }

// An embedded-file part; the file's bytes follow from byData.
struct II_ANNOFILE {
  uint32_t dwSize;      // II_ANNOFILE_SIZE(dwDataLen)
  uint32_t dwPartKind;  // 3
  char szName[256];     // display name
  char szFileName[300];
  uint32_t dwDataLen;
  uint8_t byData[4];
};
static_assert(sizeof(II_ANNOFILE) == 572);
static_assert(offsetof(II_ANNOFILE, szFileName) == 264);
static_assert(offsetof(II_ANNOFILE, dwDataLen) == 564);
inline constexpr uint32_t II_ANNOFILE_DATA = 568;
constexpr uint64_t II_ANNOFILE_SIZE(uint64_t dataLen) { return 572 + dataLen; }

#pragma pack(pop)

// --- Parameter records of the image file library's exports ------------------

// Access types, access flags, request flags and format codes.
inline constexpr uint8_t FIAT_READ = 1;
inline constexpr uint8_t FIAT_WRITE = 2;

inline constexpr uint8_t FIPA_PGIMGSBLK = 0x01;  // first block of a page image
inline constexpr uint8_t FIPA_PGIMGCBLK = 0x02;  // a continuation block
inline constexpr uint8_t FIPA_PGIMGEBLK = 0x04;  // the last block
inline constexpr uint8_t FIPA_ANNO = 0x10;
inline constexpr uint8_t FIPA_TMBIMG = 0x20;
inline constexpr uint8_t FIPA_PGIMG = FIPA_PGIMGSBLK | FIPA_PGIMGCBLK | FIPA_PGIMGEBLK;

inline constexpr uint8_t FIRQ_FILE = 0x01;
inline constexpr uint8_t FIRQ_PGIMGINFO = 0x02;
inline constexpr uint8_t FIRQ_ANNO = 0x04;
inline constexpr uint8_t FIRQ_TMBIMG = 0x08;
inline constexpr uint8_t FIRQ_PGFILE = 0x10;

enum : uint8_t {
  CFILEFRM_RQTN = 1,
  CFILEFRM_BMP = 2,
  CFILEFRM_TIFF = 3,
  CFILEFRM_TIFFMLTPG = 4,
  CFILEFRM_FxPages = 5,
  CFILEFRM_FxPagesMLTPG = 6,
  CFILEFRM_JPEG = 7,
  CFILEFRM_PNG = 8,
  CFILEFRM_PDF = 9,
};

// Results of ScribeOpenFile (and the dialogs), signed bytes.
inline constexpr int8_t FIER_NOTFOUND = -1;
inline constexpr int8_t FIER_FILE = -2;
inline constexpr int8_t FIER_FILENAME = -3;
inline constexpr int8_t FIER_NOTSUPPORT = -4;
inline constexpr int8_t FIER_FORMAT = -5;
inline constexpr int8_t FIER_PARAMETER = -6;
inline constexpr int8_t FIER_ENTRYOVER = -7;
inline constexpr int8_t FIER_LOWMEMORY = -8;
inline constexpr int8_t FIER_MEMORY = -9;
inline constexpr int8_t FIER_CANCEL = -10;
inline constexpr int8_t FIER_ERROR = -11;

#pragma pack(push, 1)

// The open record, kept by the library as the entry's copy.
struct ScribeOpenParam {
  uint8_t byAType;       // FIAT_READ or FIAT_WRITE
  char szFileName[300];  // with byPgFileMode 1 the base of the page-file names
  uint8_t byPgFileForm;  // CFILEFRM_ code
  uint8_t byCmpForm;     // compression code
  uint8_t byQuality;     // 2-255, 2 best; 0 none
  uint32_t dwPgNo;       // from 1; 0 the file as a whole
  uint32_t dwNumPgs;
  II_PGIMGINFO PgImgInfo;
  II_TMBINFO TmbInfo;
  uint8_t byPgFileMode;  // 1: one file per page
  uint8_t byAnnoMode;    // 1: image information file; 2: annotations drawn into the pages
  uint8_t byPad[2];
};
static_assert(sizeof(ScribeOpenParam) == 1956);
static_assert(offsetof(ScribeOpenParam, PgImgInfo) == 312);
static_assert(offsetof(ScribeOpenParam, TmbInfo) == 1136);
static_assert(offsetof(ScribeOpenParam, byPgFileMode) == 1952);
inline constexpr uint32_t SCRIBE_OPENPARAM_SIZE = 1956;

// One format as the queries and the file dialogs describe it.
struct ScribeFormatEntry {
  uint8_t byPgFileForm;
  char szFormatName[256];
  char szExtension[256];  // without the dot
  uint8_t byDefaultComp;
  uint8_t byPad[2];
  uint32_t dwCompMask;
};
static_assert(sizeof(ScribeFormatEntry) == 520);

inline constexpr uint32_t SCRIBE_MAX_FORMATS = 9;
struct ScribeFormatList {
  uint32_t dwNumFormats;
  ScribeFormatEntry aFormat[SCRIBE_MAX_FORMATS];
};
static_assert(sizeof(ScribeFormatList) == 4684);

inline constexpr uint32_t SCRIBE_MAX_CHOICES = 30;
struct ScribeChoiceList {
  uint32_t dwNumChoices;
  uint8_t byCode[SCRIBE_MAX_CHOICES];
  char szChoiceName[SCRIBE_MAX_CHOICES][256];
};
static_assert(sizeof(ScribeChoiceList) == 7714);
static_assert(offsetof(ScribeChoiceList, szChoiceName) == 34);

// The requests of the open and save dialogs.
struct ScribeOpenDlgParam {
  uint32_t hwndOwner;  // 0: the window given to ScribeInit
  char szTitle[256];
  uint32_t dwMaxFiles;
  uint32_t dwNumFiles;  // out
  uint8_t byOpenFlags;
  uint8_t byPad[3];
};
static_assert(sizeof(ScribeOpenDlgParam) == 272);

struct ScribeSaveDlgParam {
  uint32_t hwndOwner;
  char szTitle[256];
  uint32_t dwNumPages;
  // 1: ask before replacing an existing file; the file stays, for the
  // caller's writer to replace once the new one is whole.  Any other value:
  // no question.
  uint8_t byUpdateCheck;
  uint8_t byPad[3];
};
static_assert(sizeof(ScribeSaveDlgParam) == 268);

#pragma pack(pop)

// The bytes behind a record's fixed part.  The records declare only the
// first of them, so code that walks the bytes takes them through these.
inline uint8_t* iiPageBits(II_PGIMGINFO* p) { return reinterpret_cast<uint8_t*>(p) + II_PGIMGINFO_BITS; }
inline uint8_t* iiThumbBits(II_TMBINFO* t) { return reinterpret_cast<uint8_t*>(t) + II_TMBINFO_BITS; }
inline uint8_t* iiStampBits(II_ANNOSTAMP* s) { return reinterpret_cast<uint8_t*>(s) + II_ANNOSTAMP_BITS; }
inline char* iiText(II_ANNOTEXT* t) { return reinterpret_cast<char*>(t) + II_ANNOTEXT_TEXT; }

// The records that hold memory blocks keep their field order with native
// alignment.

// The record of the read and write exports.
struct ScribeAccessParam {
  uint8_t byAcsFlg;  // FIPA_ flags
  uint8_t byPad1[3];
  uint32_t dwStartLine;  // first line of the block, 0 the top line
  uint32_t dwEndLine;    // last line of the block
  II_FILEINFO FileInfo;
  uint8_t byPad2[2];
  II_MEMBLK PgImg;  // II_PGIMGINFO of the whole page and its bytes
  II_MEMBLK Tmb;    // II_TMBINFO and its bytes
  II_MEMBLK Anno;   // II_ANNOINFO
};
static_assert(offsetof(ScribeAccessParam, FileInfo) == 12);
inline constexpr uint32_t SCRIBE_ACCESSPARAM_SIZE = sizeof(ScribeAccessParam);

// The record of ScribeExWriteFile: one page of an Original document from a
// finished page file.
struct ScribeExWriteParam {
  char szFileName[300];
  uint8_t byCmpForm;
  char szTitle[256];
  uint8_t byPad1;
  uint16_t wYear, wMonth, wDay, wHour, wMinute, wSecond, wMilliseconds;
  char szCreator[256];
  char szAuthor[256];
  char szOrgFileName[256];
  char szNote[512];
  uint32_t dwPgNo;
  uint32_t dwNumPgs;
  char szPgFile[300];
  uint8_t byPgFileMode;
  uint8_t byPad2[3];
  uint32_t dwPgFileNo;
  II_MEMBLK Tmb;
  II_MEMBLK Anno;
};
static_assert(offsetof(ScribeExWriteParam, wYear) == 558);
static_assert(offsetof(ScribeExWriteParam, szNote) == 1340);
static_assert(offsetof(ScribeExWriteParam, dwPgNo) == 1852);
static_assert(offsetof(ScribeExWriteParam, dwPgFileNo) == 2164);
inline constexpr uint32_t SCRIBE_EXWRITEPARAM_SIZE = sizeof(ScribeExWriteParam);

// The record of ScribeGetInformation.
struct ScribeInfoRequest {
  uint8_t byReq;  // FIRQ_ flags
  char szFileName[300];
  uint8_t byPad1[3];
  uint32_t dwPgNo;
  uint32_t dwNumPgs;  // returned
  uint8_t byPgFileMode;
  uint8_t byPgFileForm;  // returned
  uint8_t byCmpForm;     // returned
  uint8_t byPad2;
  II_FILEINFO FileInfo;  // returned for FIRQ_FILE
  uint8_t byPad3[2];
  II_MEMBLK PgImg;  // FIRQ_PGIMGINFO
  II_MEMBLK Tmb;    // FIRQ_TMBIMG
  II_MEMBLK Anno;   // FIRQ_ANNO
};
static_assert(offsetof(ScribeInfoRequest, dwPgNo) == 304);
static_assert(offsetof(ScribeInfoRequest, FileInfo) == 316);
inline constexpr uint32_t SCRIBE_INFOREQUEST_SIZE = sizeof(ScribeInfoRequest);
