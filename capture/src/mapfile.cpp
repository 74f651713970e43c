#include "mapfile.h"

#include "logs.h"
#include "objects.h"

#include <plat/folders.h>

namespace capture {

int32_t GenCreateMapFile(uint32_t& file, uint32_t& mapping, std::string& path, uint64_t size) {
  TraceStep trace(2, "[Capdrvcmn]GenCreateMapFile", "マッピングファイル作成");
  file = mapping = 0;
  plat::file::File f;
  if (path.empty()) {
    std::string made;
    if (plat::file::createTemp(plat::folders::tempFolder(), "~Zel", made, f) != plat::file::Status::Ok) return -1;
    f.close();
    path = made;
  }
  if (f.open(path, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::Always, 0600) !=
      plat::file::Status::Ok) {
    return -2;
  }
  plat::ipc::FileMapping m;
  if (f.resize(size) != plat::file::Status::Ok ||
      plat::ipc::FileMapping::openFile(path, size, true, m) != plat::ipc::Result::Ok) {
    f.close();
    plat::file::remove(path);
    return -3;
  }
  file = hold(std::move(f));
  mapping = hold(std::move(m));
  return 0;
}

int32_t GenOpenMapFile(uint32_t& file, uint32_t& mapping, const std::string& path) {
  TraceStep trace(2, "[Converter]GenOpenMapFile", "マッピングファイルオープン");
  file = mapping = 0;
  plat::file::File f;
  if (f.open(path, plat::file::kRead, plat::file::kShareAll, plat::file::Create::OpenAlways) !=
      plat::file::Status::Ok) {
    return -2;
  }
  plat::ipc::FileMapping m;
  if (plat::ipc::FileMapping::openFile(path, 0, false, m) != plat::ipc::Result::Ok) return -3;
  file = hold(std::move(f));
  mapping = hold(std::move(m));
  return 0;
}

void GenCloseMapFile(uint32_t& file, uint32_t& mapping, const std::string& path, bool remove) {
  const std::string label = std::string(sourceTag()) + "GenCloseMapFile";
  TraceStep trace(2, label.c_str(), "マッピングファイルクローズ");
  if (mapping) dropObject(mapping);
  if (file) dropObject(file);
  mapping = file = 0;
  if (remove && !path.empty()) plat::file::remove(path);
}

uint32_t mapWholeView(uint32_t mapping, uint8_t*& data, size_t* size) {
  data = nullptr;
  auto* m = find<plat::ipc::FileMapping>(mapping);
  if (!m) return 0;
  plat::ipc::MappedView v;
  if (m->map(v) != plat::ipc::Result::Ok) return 0;
  data = v.data();
  if (size) *size = v.size();
  return hold(std::move(v));
}

uint8_t* viewData(uint32_t view) {
  auto* v = find<plat::ipc::MappedView>(view);
  return v ? v->data() : nullptr;
}

bool flushView(uint32_t view) {
  auto* v = find<plat::ipc::MappedView>(view);
  return v && v->flush() == plat::ipc::Result::Ok;
}

void unmapView(uint32_t& view) {
  if (view) dropObject(view);
  view = 0;
}

}  // namespace capture
