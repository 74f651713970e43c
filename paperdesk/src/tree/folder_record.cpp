/*
 * Reads and writes a folder record's fields straight in the caller's buffer at fixed offsets,
 * numbers as little-endian words and texts as terminated fields. The object keeps only a pointer,
 * so the buffer must outlive it.
 */
#include "folder_record.h"

#include <plat/bytes.h>
#include <plat/text.h>

#include <cstring>

namespace paperdesk::tree {

namespace {
// The name ends at 20 + 256 = 276, where the directory starts; that ends at 537, short of the word
// at 540.
constexpr size_t kNameAt = 20, kNameSize = 256, kDirAt = 276, kDirSize = 261;
}

uint32_t FolderRecord::word(size_t at) const { return plat::bytes::le32(p_ + at); }
void FolderRecord::setWord(size_t at, uint32_t v) { plat::bytes::putLe32(p_ + at, v); }

std::string FolderRecord::name() const {
  return std::string(plat::text::terminatedText(reinterpret_cast<const char*>(p_ + kNameAt), kNameSize));
}
void FolderRecord::setName(std::string_view name) {
  plat::text::putTerminated(reinterpret_cast<char*>(p_ + kNameAt), kNameSize, name);
}
std::string FolderRecord::directory() const {
  return std::string(plat::text::terminatedText(reinterpret_cast<const char*>(p_ + kDirAt), kDirSize));
}
void FolderRecord::setDirectory(std::string_view path) {
  plat::text::putTerminated(reinterpret_cast<char*>(p_ + kDirAt), kDirSize, path);
}

void FolderRecord::create(FolderNo no, FolderNo parent, uint32_t level, uint32_t stateWord, std::string_view name,
                          std::string_view directory) {
  // Must come first: it clears what a reused buffer held, including the expanded flag, tree item
  // and view values, which are not set below.
  std::memset(p_, 0, kFolderRecordSize);
  setWord(0, stateWord);
  setWord(4, no);
  setWord(8, parent);
  setWord(12, level);
  setName(name);
  setDirectory(directory);
}

}  // namespace paperdesk::tree
