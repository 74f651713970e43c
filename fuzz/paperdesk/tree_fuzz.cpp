// The folder list readers over any bytes: no read past the input, and every
// sub-folder name they keep stays a plain directory name.
#include "folder_files.h"

#include <plat/path.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  using namespace paperdesk::tree;
  if (auto d = decodeDesktop(bytes); d && 28 + 4 * d->folders.size() > size) std::abort();
  if (auto s = decodeShareList(bytes); s && 8 + 4 * s->folders.size() > size) std::abort();
  for (const auto& name : decodeSubFolders(bytes))
    if (!plat::path::isPlainFileName(name) || name.size() > kSubFolderNameSize) std::abort();
  return 0;
}
