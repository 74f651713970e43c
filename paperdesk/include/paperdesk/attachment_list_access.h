#pragma once
// The counted access to one document's attachment list, part of its tile
// (CFdrDocCtrl).  The list is accessed like the DocumentInformation record:
// mapped in a Desktop folder, a private copy in a shared one, written back
// when the last access ends.  A list whose length does not hold its count,
// or of another document, is refused and kept.
#include <plat/file.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paperdesk {

class CFdrDocCtrl;
struct OriginalDataInformation;

class AttachmentListAccess {
 public:
  explicit AttachmentListAccess(CFdrDocCtrl& tile) : tile_(tile) {}
  AttachmentListAccess(const AttachmentListAccess&) = delete;
  AttachmentListAccess& operator=(const AttachmentListAccess&) = delete;

  // The list, or none; each list given is paired with one Unlock.
  OriginalDataInformation* Lock(bool reread);
  int Unlock(bool write);
  // A new list with room for `entries` (its first access), or none.
  OriginalDataInformation* Create(uint32_t entries);
  int Open(bool reread);
  int Close(bool write);
  int Delete();
  int count() const { return count_; }
  // The list the access holds, and the entries it has room for.
  OriginalDataInformation* held();
  size_t capacity() const;
  std::string listPath();

 private:
  enum class Mode { Mapped, Copy };
  // The header and N entries of a list of this document whose length
  // holds them; `size` gets the file's length.
  bool readFile(const plat::file::File& f, std::vector<uint8_t>& out, uint64_t& size);

  CFdrDocCtrl& tile_;
  int count_ = 0;
  Mode mode_ = Mode::Mapped;
  plat::file::File file_;
  plat::file::Mapping view_;
  std::vector<uint8_t> copy_;
};

}  // namespace paperdesk
