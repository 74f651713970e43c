#pragma once
// The records the document manager's parts share through the application
// object: the start request, the clipboard list of documents, the list of
// attached files copied out of a document, and the pending undo.  The two
// lists are global memory blocks with fixed offsets, as the clipboard
// renderer and the drag-out thread read them.
#include <paperdesk/types.h>
#include <plat/global_memory.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paperdesk {

// The parsed start request (command line or a second start's hand-over).
struct CommandLine {
  static constexpr uint32_t kMaxFiles = 100000;
  enum Mode : uint8_t { Nothing = 0, Files = 1, Twain = 2, FinishConversion = 3 };
  uint8_t mode = Nothing;
  uint32_t fileCount = 0;
  std::vector<std::string> paths;  // the first fileCount are the request's
  std::string conversionStatusFile;
};

struct UndoInformation {
  bool valid = false;
  uint8_t kind = 0;  // 0 folder, 1 document, 2 dust box
  uint32_t operation = 0;
  void* data = nullptr;  // owned by the writer
};

// ClipboardInformation: a 12-byte header, then 284-byte entries.
struct ClipboardHeader {
  uint32_t prepared;
  uint8_t kind;  // 0 copy, 1 cut, 2 drag out
  uint8_t unused[3];
  uint32_t count;
};
struct ClipboardEntry {
  uint32_t copyMade;
  uint32_t reserved;
  FolderNo folder;
  DocumentNo document;
  char fileName[261];  // relative to the copy folder
  uint8_t pad[3];
  plat::memory::Global attachCopies;  // uint32 count, then 276-byte entries
};
static_assert(sizeof(ClipboardHeader) == 12);
static_assert(sizeof(ClipboardEntry) == 284);
static_assert(offsetof(ClipboardEntry, fileName) == 16);
static_assert(offsetof(ClipboardEntry, attachCopies) == 280);
inline constexpr size_t kAttachCopyEntryBytes = 276;

enum ClipboardKind : uint8_t { ClipboardCopy = 0, ClipboardCut = 1, ClipboardDragOut = 2 };

// The list ExtractAttachFiles fills: a count, then 600-byte entries.
struct ExtractedAttachFile {
  char originalName[300];
  char copyName[300];  // in the Temp path
};
static_assert(sizeof(ExtractedAttachFile) == 600);
static_assert(offsetof(ExtractedAttachFile, copyName) == 300);

inline ClipboardHeader* clipboardHeader(plat::memory::Global block) {
  return reinterpret_cast<ClipboardHeader*>(plat::memory::globalLock(block));
}
inline ClipboardEntry* clipboardEntries(plat::memory::Global block) {
  uint8_t* p = plat::memory::globalLock(block);
  return p ? reinterpret_cast<ClipboardEntry*>(p + sizeof(ClipboardHeader)) : nullptr;
}
inline ExtractedAttachFile* extractedEntries(plat::memory::Global block) {
  uint8_t* p = plat::memory::globalLock(block);
  return p ? reinterpret_cast<ExtractedAttachFile*>(p + sizeof(uint32_t)) : nullptr;
}

}  // namespace paperdesk
