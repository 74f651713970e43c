#pragma once
// SheetKit: the fax page and cover-sheet helpers of the fax tools.  Fifteen
// plain entries turn documents and cover-sheet templates into fax TIFF pages,
// merge and check those files, write device job files, and answer a few small
// questions for the fax sender (free disk space, device capabilities, the
// send-file lock).
//
// Callers bind the entries by name at run time:
//   auto render = lib.function<decltype(&ImgPsfToTiff)>("ImgPsfToTiff");
// Texts and paths are zero-terminated UTF-8; a Windows path ("C:\Out\x.tif")
// maps into the suite root, a native path is used as it stands.  Arguments
// that the fax tools pass by reference are pointers to the caller's 32-bit
// variables.  Every entry answers a 32-bit result code.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

// Result codes shared by the entries.
enum : int32_t {
  IMG_OK = 0,
  IMG_LOCK_TIMEOUT = -100,  // the named lock was not obtained in time
  IMG_ERR_FILE = -700,      // a path is empty, or the file is missing or cannot be opened
  IMG_ERR_READ = -701,      // a file cannot be read or is not in the expected format
  IMG_ERR_WRITE = -702,     // a file cannot be created or written
  IMG_ERR_MEMORY = -703,    // memory cannot be had, or a bitmap transfer fell short
  IMG_ERR_DECODE = -704,    // a fax page cannot be decoded
  IMG_ERR_ENCODE = -705,    // a fax page cannot be coded
  IMG_ERR_IDENTITY = -707,  // the desktop user's identity cannot be taken on
  IMG_ERR_COMMENT = -708,   // the cover-sheet comment does not fit its frame
};

// ImgFineToStd conversion modes: target resolution (dots x lines per inch)
// and, for the modes ending in 1 and 2, the halving of fine pages (1 drops
// every second line, 2 ORs line pairs).
enum : int32_t {
  IMG_MODE_AS_SOURCE = 0,
  IMG_MODE_203x196 = 100,
  IMG_MODE_203x98_DROP = 101,
  IMG_MODE_203x98_OR = 102,
  IMG_MODE_407x391 = 200,
  IMG_MODE_407x196_DROP = 201,
  IMG_MODE_407x196_OR = 202,
  IMG_MODE_203x391 = 300,
  IMG_MODE_200x200 = 400,
  IMG_MODE_200x100_DROP = 401,
  IMG_MODE_200x100_OR = 402,
  IMG_MODE_400x400 = 500,
  IMG_MODE_400x200_DROP = 501,
  IMG_MODE_400x200_OR = 502,
  IMG_MODE_200x400 = 600,
};

// The particulars with which a cover sheet's recipient or sender frames are
// filled: twelve fixed-width texts of UTF-8, left-aligned and padded with
// blanks or zero bytes.  A field's width counts characters (name 32,
// company 64, ...), so that it holds a name of its width in any script:
// each has room for four bytes a character, and its text ends at its first
// zero byte or after its width in characters.  Field i fills frame i of its
// section.
inline constexpr size_t kCoverFieldCharacterBytes = 4;
#pragma pack(push, 1)
struct CoverFieldRecord {
  char name[32 * kCoverFieldCharacterBytes];
  char companyname[64 * kCoverFieldCharacterBytes];
  char address[64 * kCoverFieldCharacterBytes];
  char syozoku[32 * kCoverFieldCharacterBytes];    // department
  char yakusyoku[32 * kCoverFieldCharacterBytes];  // title
  char naisentel[64 * kCoverFieldCharacterBytes];  // extension telephone
  char gaisentel[64 * kCoverFieldCharacterBytes];  // outside telephone
  char naisenfax[64 * kCoverFieldCharacterBytes];  // extension fax
  char gaisenfax[64 * kCoverFieldCharacterBytes];  // outside fax
  char mailaddress[64 * kCoverFieldCharacterBytes];
  char countryno[4 * kCoverFieldCharacterBytes];  // "-1" is never drawn
  char keisyou[32 * kCoverFieldCharacterBytes];   // honorific (never drawn for the sender)
};
#pragma pack(pop)
static_assert(sizeof(CoverFieldRecord) == 580 * kCoverFieldCharacterBytes);

// --- Small questions ---------------------------------------------------------

// Empties "F:\Telvora\DATA\DevPhone.csv" (when its folder exists) and writes
// a fixed 16-byte text into it.  Always 0.
NV_ENTRY int32_t GetDevicePhoneBook();
// 0 when the drive of `rootPath` has more free bytes than *limit times the
// unit (*unit 1 bytes, 2 thousands, 3 millions; any other unit or a limit of
// 0 gives 0), -1 when it has not, else the system error number of the query
// (3: the path was not found).
NV_ENTRY int32_t GetSystemFreeSpace(const char* rootPath, int32_t* limit, int32_t* unit);
// 1 when "SndLogbook.mdb" exists in the folder (given with its trailing
// separator: the name is appended as it stands), else 0.
NV_ENTRY int32_t System_IsDirectory(const char* folder);
// Takes the named lock shared between processes, waiting at most *timeoutMs:
// a lock handle (above 0) for ImgReleaseObject, IMG_LOCK_TIMEOUT, or 0 when
// the lock cannot be created.  A lock left by a process that ended is taken.
NV_ENTRY int32_t ImgCreateObject(const char* lockName, int32_t* timeoutMs);
// Releases the lock and closes its handle: 1, or 0 for a handle this thread
// does not hold.
NV_ENTRY int32_t ImgReleaseObject(int32_t* lockHandle);
// Keeps the current folder as the install folder (relative picture paths of
// cover sheets are also looked for there); answers its length in bytes.
NV_ENTRY int32_t ImgGetInstallDirectory();
// Reads the device's capability table: flags[0..3] standard, fine,
// semi-super-fine and super-fine resolution, flags[4..6] the three paper
// choices, each 1 or 0.  1, or IMG_ERR_FILE (all flags 0).
NV_ENTRY int32_t ImgGetDevcStatus(const char* tablePath, int16_t* flags);

// --- Fax TIFF files --------------------------------------------------------

// Sets *pages to the length of the page chain.  IMG_OK or IMG_ERR_FILE,
// IMG_ERR_READ, IMG_ERR_MEMORY (the count is then left alone).
NV_ENTRY int32_t ImgTiffPageGet(const char* tiffPath, int32_t* pages);
// 1 when every page is a one-dimensionally coded bilevel page the sender can
// send, 0 when one is not (or the file has none), IMG_ERR_FILE when missing.
NV_ENTRY int32_t ImgTiffCheck(const char* tiffPath);
// Appends every page of `source` to `destination`.  Start with *linkPosition
// and *pageCounter at 0 for a new destination (which is then replaced) and
// pass the values one call leaves to the next call for the same destination.
// IMG_OK, IMG_ERR_READ (source), IMG_ERR_WRITE (destination; it is then left
// as it was).
NV_ENTRY int32_t ImgTiffMerge(const char* source, const char* destination, int32_t* linkPosition, int32_t* pageCounter);
// Converts every page of `source` to the resolution and standard fax width of
// `mode` into a new MH-coded `destination`.
NV_ENTRY int32_t ImgFineToStd(const char* source, const char* destination, int32_t mode);

// --- Cover sheets ------------------------------------------------------------

// Renders the cover-sheet template `psfPath` with the particulars, comment
// and subject into a one-page fax TIFF at `tiffPath`.  `recipient`,
// `comment` and `subject` may be null.  With *fitCheck 1 a comment that does
// not fit its frame gives IMG_ERR_COMMENT and no file.
NV_ENTRY int32_t ImgPsfToTiff(const char* psfPath, const char* tiffPath, const CoverFieldRecord* recipient,
                              const CoverFieldRecord* sender, const char* comment, const char* subject,
                              int32_t* fitCheck);
// IMG_OK when the comment fits the template's comment frame, IMG_ERR_COMMENT
// when it does not, IMG_ERR_FILE for an empty template path.
NV_ENTRY int32_t ImgCmmtChk(const char* psfPath, const char* comment);

// --- Device job files ----------------------------------------------------------

// Queues a code text for the header of the next job file.  1, or 0 when 255
// texts are queued already.
NV_ENTRY int32_t SetFaxAndRqtncode(const char* code);
// Writes the device job file of every page of the TIFF: the same path with
// ".tif" replaced by ".rqt".  1, or 0 when nothing or not all was written.
NV_ENTRY int32_t ImgReadTiffTag(const char* tiffPath, int32_t unused);
