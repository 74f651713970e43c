#pragma once
// The sending of pages to a sending place: the send list, the page
// conversion and the read-back of pages that the place's program changed.
#include <adjunct/send.h>
#include <plat/process.h>
#include <retouch/ic_types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace adjunct::pluginbar {
struct PluginApplication;
}

namespace adjunct::plugin {

// The start record of a program, as the entry stores it.
#pragma pack(push, 1)
struct SendStartupInfo {
  uint32_t cb;  // its own size
  uint32_t reserved[10];
  uint32_t dwFlags;      // STARTF_USESHOWWINDOW
  uint16_t wShowWindow;  // SW_SHOWNORMAL
  uint16_t cbReserved2;
  uint32_t rest[4];
};
struct SendProcessInfo {
  uint32_t hProcess;
  uint32_t hThread;
  uint32_t dwProcessId;
  uint32_t dwThreadId;
};

// One entry of the send list: a page and the file that holds it.
struct SendFileEntry {
  uint32_t dwSend;   // 1: the entry's own file goes to the place
  uint32_t dwDocNo;  // document position, from 1
  uint32_t dwPgNo;   // the page's own number
  char szFileName[300];
  uint32_t dwFilePgNo;    // position in its file, from 1
  uint32_t dwFileNumPgs;  // pages the file is opened for
  uint32_t dwCreated;     // 1: its program was started
  uint32_t dwExitCode;    // STILL_ACTIVE while it runs
  SendStartupInfo siStartup;
  SendProcessInfo piProcess;
};
#pragma pack(pop)
static_assert(sizeof(SendStartupInfo) == 68);
static_assert(sizeof(SendProcessInfo) == 16);
static_assert(offsetof(SendFileEntry, szFileName) == 12);
static_assert(offsetof(SendFileEntry, dwFilePgNo) == 312);
static_assert(offsetof(SendFileEntry, siStartup) == 328);
static_assert(sizeof(SendFileEntry) == 412);

inline constexpr uint32_t kStartfUseShowWindow = 0x1;
inline constexpr uint16_t kSwShowNormal = 1;
inline constexpr uint32_t kStillActive = plat::process::STILL_ACTIVE;
inline constexpr uint8_t kUpdateOn = 1;

// How long a started program may take to become ready for input before
// the send goes on; programs that never report idle (most programs not of
// this suite) would otherwise hold the send for ever.
extern uint32_t inputIdleLimitMs;

// Removes the files handed to programs that ran on after their send and
// have ended since (at each send and at the library's end).
void RemoveFilesOfEndedPrograms();

// The format codes whose files hold all pages of a document.
bool multiPageFormat(uint8_t format);

// The page block k (0 the page-0 information) of a document, when it can be
// reached; k past the document's pages gives null.
II_PGINFO* pageInfoOf(ImageInformation* doc, uint32_t k);
// The number of page blocks the document's size leaves room for.
uint32_t pageCountOf(const ImageInformation* doc);
// The page image of a page block, when its header is sound.
II_PGIMGINFO* pageImageOf(II_PGINFO* page);

// The sending place at table slot `index`, or null.
const pluginbar::PluginApplication* applicationAt(uint32_t index);

// A name from a document or an attached file made safe as one file name:
// path separators, control characters and ".." are replaced.
std::string safeFileName(const std::string& name);

// Builds the send list; 0 entries for a printer type or a bad index.
uint32_t BuildSendFileList(uint32_t index, uint32_t numDocs, ImageInformation** docs, std::vector<SendFileEntry>& list);
// Writes one page into its entry's file; 1 when it is there.
uint32_t WriteSendPage(uint32_t index, SendFileEntry& entry, ImageInformation* doc, II_PGINFO* page, II_PGINFO* page0,
                       uint32_t baseRes);
// Replaces the sent pages by what the program left in their files.
uint32_t ReadBackSentPages(uint32_t index, uint32_t numDocs, ImageInformation** docs, uint32_t count,
                           SendFileEntry* list);
// Prints the documents on a printer-type place; 1 when every page was
// handed to the print routine.
uint32_t PrintOnPluginPrinter(uint32_t index, uint32_t numDocs, ImageInformation** docs);

// The image steps of the conversion: each puts a new block in place of
// *page (freeing the old) when it changes the image; 1 done or nothing to
// do, 0 failed.
uint32_t EliminateSendNoise(uint32_t index, II_PGIMGINFO** page);
uint32_t CorrectSendSlant(uint32_t index, II_PGIMGINFO** page);
uint32_t ConvertSendImageType(uint32_t index, II_PGIMGINFO** page);
uint32_t ConvertSendResolution(uint32_t index, II_PGIMGINFO** page);
uint32_t StickSendAnnotation(uint32_t index, II_PGIMGINFO** page, uint32_t pageNo, II_ANNOINFO* annotation);

// 1 when the place's files keep annotations as annotations (an image
// information file, or the Original format without burning or a
// resolution change).
uint8_t infoFileFlag(const pluginbar::PluginApplication& app);

// The TIFF-FX resolution code of a target resolution.
uint8_t tiffFxResolutionCode(int32_t hRes, int32_t vRes);

// Typed entries of the bound image file library.
struct ScribeCalls {
  uint32_t (*init)(void*, const char*);
  uint32_t (*exit)();
  int8_t (*open)(ScribeOpenParam*);
  uint32_t (*write)(int8_t, ScribeAccessParam*);
  uint32_t (*read)(int8_t, ScribeAccessParam*);
  uint32_t (*close)(int8_t);
  uint32_t (*remove)(int8_t);
  uint32_t (*info)(ScribeInfoRequest*);
  uint32_t (*attach)(const char*, uint32_t, const char*, const char*);
  uint32_t (*attachCount)(const char*, uint32_t);
  uint32_t (*attachName)(const char*, uint32_t, uint32_t, char*, uint32_t*);
  uint32_t (*attachGet)(const char*, uint32_t, uint32_t, const char*);
};
ScribeCalls scribeCalls();

// Keeps the image file library started for a scope, with a hidden owner
// window; ends it only when this scope started it.
class ScribeSession {
 public:
  ScribeSession();
  ~ScribeSession();
  ScribeSession(const ScribeSession&) = delete;
  ScribeSession& operator=(const ScribeSession&) = delete;
  bool ok() const { return ok_; }

 private:
  struct Impl;
  Impl* impl_ = nullptr;
  bool ok_ = false;
};

// Descriptors of a page image block.
IC_IMAGE imageOf(II_PGIMGINFO* page);
IC_PALETTE paletteOf(const II_PGIMGINFO* page);

}  // namespace adjunct::plugin
