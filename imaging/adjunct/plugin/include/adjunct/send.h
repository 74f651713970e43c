#pragma once
// Sending documents to a sending place of the plug-in bar: the document
// record a host hands over, the attached-file entry of its page-0 list and
// the export.  The records hold memory blocks, so their offsets follow the
// memory-block descriptor of this build (II_MEMBLK_SIZE): use the size
// helpers below, never a number of bytes.
#include <plat/export.h>
#include <scribe/records.h>

#include <cstddef>
#include <cstdint>

// One document as a host hands it over: file information, page count, the
// page-0 block (document-level annotations; its thumbnail slot holds the
// attachment list) and one block a page, each holding an II_PGINFO.
struct ImageInformation {
  uint32_t dwReserved;
  uint32_t dwSize;  // IMAGEINFORMATION_SIZE(dwNumPages)
  II_FILEINFO FileInfo;
  uint8_t byPad[2];
  uint32_t dwNumPages;
  II_MEMBLK PgInfo[1];  // [0] page 0, [1..dwNumPages] the pages
};
static_assert(offsetof(ImageInformation, FileInfo) == 8);
static_assert(offsetof(ImageInformation, dwNumPages) == 1560);
inline constexpr uint32_t IMAGEINFORMATION_HEAD = offsetof(ImageInformation, PgInfo);
constexpr uint64_t IMAGEINFORMATION_SIZE(uint64_t pages) {
  return IMAGEINFORMATION_HEAD + II_MEMBLK_SIZE * (pages + 1);
}

// One attached file of a document.
#pragma pack(push, 1)
struct AttachFileEntry {
  uint32_t dwSize;  // ATTACHFILEENTRY_SIZE
  uint32_t dwPgNo;
  uint32_t dwValid;  // 1
  char szName[300];  // the name the file is shown under
  char szPath[300];  // where the file lies
};
#pragma pack(pop)
static_assert(sizeof(AttachFileEntry) == 612);
inline constexpr uint32_t ATTACHFILEENTRY_SIZE = 612;

// The attachment list in the page-0 block's thumbnail slot: one block per
// file, each holding an AttachFileEntry.
struct AttachFileList {
  uint32_t dwSize;  // ATTACHFILELIST_SIZE(dwNumFiles)
  uint32_t dwNumFiles;
  II_MEMBLK File[1];
};
inline constexpr uint32_t ATTACHFILELIST_HEAD = offsetof(AttachFileList, File);
static_assert(ATTACHFILELIST_HEAD == 8);
constexpr uint64_t ATTACHFILELIST_SIZE(uint64_t files) { return ATTACHFILELIST_HEAD + II_MEMBLK_SIZE * files; }

// Sends documents to the sending place at visible position n of the bar.
// 0 done; 1 done and the documents now hold the pages the place's program
// left (an entry may point to a new block, the old one freed, or be null:
// keep the stored document); 255 failed.  With no documents the place's
// program starts without a file.
NV_ENTRY uint8_t PlugInWndExecutePluginApplicatoin(uint32_t n, uint32_t dwNumDocs, ImageInformation** ppDocs);
