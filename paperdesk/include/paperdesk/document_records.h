#pragma once
// The record files of a document in its folder's directory: the
// DocumentInformation record (460 bytes; 464 after a shared folder's
// write-back), the OpenInformation record that names a computer and user
// (the document and attachment-list open records, the folder's handling
// lock), and the names of a document's files.  Little-endian, no headers.
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace paperdesk {

enum FolderKind : uint8_t { DesktopFolder = 0, SharedFolder = 1 };

struct DocumentInformation {
  uint32_t status;  // 1 usable, 0 not
  uint32_t type;    // 0 image document, 1 with attached original data
  uint32_t selectionNo;
  int32_t left, top;
  uint32_t width, height;
  DocumentNo documentNo;  // equals the number in the file name
  char name[256];
  uint32_t currentPage;  // 1-based; 0 without pages
  uint32_t pageCount;
  uint32_t dataSize;
  uint32_t currentPageImageType;  // the image-type bit of the current page
  uint32_t imageTypes;            // bit n while a page has image type n
  uint32_t pagesPerImageType[7];
  uint8_t reserved[100];
  DocumentDate updateDate;
  uint8_t padding[2];
  uint32_t thumbnailWidth, thumbnailHeight;
};
static_assert(sizeof(DocumentInformation) == 460);
static_assert(offsetof(DocumentInformation, documentNo) == 28);
static_assert(offsetof(DocumentInformation, name) == 32);
static_assert(offsetof(DocumentInformation, currentPage) == 288);
static_assert(offsetof(DocumentInformation, pagesPerImageType) == 308);
static_assert(offsetof(DocumentInformation, updateDate) == 436);
static_assert(offsetof(DocumentInformation, thumbnailWidth) == 452);
inline constexpr size_t kDocumentInformationBytes = 460;
inline constexpr size_t kDocumentInformationLongBytes = 464;  // after a shared write-back

// A computer and user, each NUL-terminated and compared byte for byte.
struct OpenInformation {
  char computer[16];
  char user[257];
};
static_assert(sizeof(OpenInformation) == 273);

// This computer and user as a record; false when a name cannot be had.
// Names longer than the fields are cut at their length less one, alike
// on every computer, so that records compare equal.
bool SetOpenInformation(OpenInformation& out);
// The record names the same computer and user.
bool SameOpenInformation(const OpenInformation& a, const OpenInformation& b);

// Naming generations of the record and image file names.
inline constexpr uint32_t kCurrentNaming = 0x10001;
inline constexpr uint32_t kOldNaming = 0x10000;  // doc<F><D>, before the folder kinds

// The stem of a document's files: "<prefix><F>'s<D>" in a Desktop folder,
// "<prefix><D>" in a shared one, "<prefix><F><D>" in the old naming.
std::string documentFileStem(const char* prefix, FolderKind kind, FolderNo folder, DocumentNo document,
                             uint32_t naming = kCurrentNaming);
// `name` inside `folder`, with a separator between them unless the folder
// ends in one.
std::string inFolder(const std::string& folder, const std::string& name);

}  // namespace paperdesk
