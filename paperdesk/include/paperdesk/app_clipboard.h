#pragma once
// The clipboard list: the block of documents Cut or Copy put on the
// clipboard (each entry's folder, document and attached-file copies),
// freed when another takes its place, and the cut marks it puts on the
// current folder's documents.
#include <paperdesk/records.h>

#include <cstdint>

namespace paperdesk {

class CPaperdeskApp;

class AppClipboard {
 public:
  explicit AppClipboard(CPaperdeskApp& app);

  plat::memory::Global AllocClipboardInformation(uint32_t entries);
  plat::memory::Global GetClipboardInformation() const { return block_; }
  int SetClipboardInformation(plat::memory::Global block);
  int FreeOfClipboardInformation(bool deleteFiles, bool cutOnly);
  int ReflectClipboardCutStatus();
  // The list gone without a word (at the end of the program).
  void forget() { block_ = 0; }

 private:
  CPaperdeskApp& app_;
  plat::memory::Global block_ = 0;
};

}  // namespace paperdesk
