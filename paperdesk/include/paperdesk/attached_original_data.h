#pragma once
// The attached original data of one document, part of its tile
// (CFdrDocCtrl): the entries of its attachment list (AttachmentListAccess)
// and the copies of the attached files stored beside the list as
// "<list stem>_<position+1>", with five digits at least and the extension
// of the display name.  Pages count from 1, page 0 is the document;
// `index` counts the page's entries from 0 in list order.
#include <cstdint>
#include <string>

namespace paperdesk {

class CFdrDocCtrl;
struct DocumentInformation;
struct OriginalDataEntry;
struct OriginalDataInformation;

class AttachedOriginalData {
 public:
  explicit AttachedOriginalData(CFdrDocCtrl& tile) : tile_(tile) {}
  AttachedOriginalData(const AttachedOriginalData&) = delete;
  AttachedOriginalData& operator=(const AttachedOriginalData&) = delete;

  int AttachOriginalData(uint32_t page, const char* displayName, const std::string& source, bool write);
  // Removes every attachment of the page; 1 when it had some.
  int AttachOriginalData(uint32_t page, bool write);
  // Copies `source` in as the entry after the last of `list` (the tile's
  // locked list, which must have room).
  int ImportOriginalDataFile(const std::string& source, uint32_t page, OriginalDataInformation* list,
                             const char* displayName);
  int GetNumberOfOriginalData(uint32_t page, uint32_t* total = nullptr);
  int GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index);
  int GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index);
  int DeleteOriginalData(uint32_t page, uint32_t index);
  // The shell's icon of the stored file (16 or, with `large`, 32 pixels;
  // plat::ui::icons, the caller destroys it); 0 when there is none.
  uint32_t GetIconOfOriginalData(uint32_t page, uint32_t index, bool large);
  // The stored file of `entry` at list position `number` - 1.
  int GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t number);

 private:
  // The list position of the page's index-th entry, or -1.
  long findOriginalData(OriginalDataInformation* list, uint32_t page, uint32_t index) const;
  // The tile's list while the document is of type 1; released by `release`.
  OriginalDataInformation* lockAttachments(bool reread, DocumentInformation*& record);
  void releaseAttachments(OriginalDataInformation* list, DocumentInformation* record, bool write);

  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
