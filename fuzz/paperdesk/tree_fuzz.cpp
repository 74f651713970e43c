// The folder tree's readers over any bytes: the list decoders read nothing
// past the input, the sub-folder list and the record read from a file keep
// only plain directory names and never fault, and every name they keep
// stays a plain directory name.
#include "folder_files.h"
#include "record_files.h"

#include <plat/path.h>

#include <cstdlib>
#include <fstream>

namespace {

// A folder of the target's suite root for the files.
const std::string& scratch() {
  static const std::string dir = [] {
    const std::string d = plat::path::join(plat::path::suiteRoot(), "tree_fuzz");
    plat::path::ensureFolder(d);
    return d;
  }();
  return dir;
}

void writeAs(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  using namespace paperdesk::tree;
  if (auto d = decodeDesktop(bytes); d && 28 + 4 * d->folders.size() > size) std::abort();
  if (auto s = decodeShareList(bytes); s && 8 + 4 * s->folders.size() > size) std::abort();
  for (const auto& name : decodeSubFolders(bytes))
    if (!plat::path::isPlainFileName(name) || name.size() > kSubFolderNameSize) std::abort();

  // The same bytes as a shared directory's list and as a record file.
  writeAs(joinPath(scratch(), kSubFolderListName), data, size);
  SubFolderList list;
  if (list.open(scratch(), true) == plat::file::Status::Ok) {
    if (list.entries().size() > (size < 4 ? 0 : (size - 4) / kSubFolderNameSize)) std::abort();
    for (const auto& name : list.names())
      if (!plat::path::isPlainFileName(name)) std::abort();
  }
  list.close();
  const std::string record = joinPath(scratch(), "shrfdr1.cfg");
  writeAs(record, data, size);
  RecordFile r;
  if (r.open(record) == plat::file::Status::Ok) {
    const FolderRecord rec = r.record();
    if (rec.name().size() > 255 || rec.directory().size() > 260 || rec.treeItem() != 0) std::abort();
  }
  return 0;
}
