#pragma once
// The copies of a page's attached files in the Temp path: made from the
// page into a list block (records.h: ExtractedAttachFile), looked up by
// entry and deleted again.
#include <paperdesk/records.h>

#include <cstdint>
#include <string>

namespace paperdesk {

class CPaperdeskApp;

class AppAttachCopies {
 public:
  explicit AppAttachCopies(const CPaperdeskApp& app);

  // Copies the attached files of a page out to the Temp path; `list` gets
  // a block of the copies' names.
  int ExtractAttachFiles(const std::string& imagePath, uint32_t page, plat::memory::Global& list) const;
  // Entry `index` of such a list: its original name and its copy's full
  // path; 1 while the copy exists.  The second deletes the copy.
  int GetExtractedAttachFile(plat::memory::Global list, uint32_t index, std::string* original,
                             std::string* copyPath) const;
  int DeleteExtractedAttachFile(plat::memory::Global list, uint32_t index) const;

 private:
  const CPaperdeskApp& app_;
};

}  // namespace paperdesk
