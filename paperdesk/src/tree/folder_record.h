#pragma once
// FolderInformation: the 560-byte record of one folder, read and written in
// place over its mapped view (every assignment is the write).
#include "folder_files.h"

#include <span>
#include <string>

namespace paperdesk::tree {

class FolderRecord {
 public:
  explicit FolderRecord(std::span<uint8_t, kFolderRecordSize> bytes) : p_(bytes.data()) {}

  bool available() const { return word(0) & 0xFFFF; }
  bool readOnly() const { return word(0) >> 16; }
  void setState(bool available, bool readOnly) { setWord(0, (readOnly ? 0x10000u : 0) | (available ? 1u : 0)); }
  FolderNo number() const { return word(4); }
  FolderNo parent() const { return word(8); }
  void setParent(FolderNo no) { setWord(8, no); }
  uint32_t level() const { return word(12); }
  void setLevel(uint32_t level) { setWord(12, level); }
  uint32_t stateWord() const { return word(0); }
  bool expanded() const { return word(16) != 0; }
  void setExpanded(bool on) { setWord(16, on ? 1 : 0); }
  std::string name() const;
  void setName(std::string_view name);
  std::string directory() const;
  void setDirectory(std::string_view path);
  uint32_t treeItem() const { return word(540); }
  void setTreeItem(uint32_t item) { setWord(540, item); }
  int32_t viewValue(size_t i) const { return static_cast<int32_t>(word(544 + 4 * i)); }  // ox, oy, ex, ey
  void setViewValue(size_t i, int32_t v) { setWord(544 + 4 * i, static_cast<uint32_t>(v)); }

  // Fills a new record: state, numbers, level, name and directory; the rest zero.
  void create(FolderNo no, FolderNo parent, uint32_t level, uint32_t stateWord, std::string_view name,
              std::string_view directory);

 private:
  uint32_t word(size_t at) const;
  void setWord(size_t at, uint32_t v);
  uint8_t* p_;
};

}  // namespace paperdesk::tree
