// Shareable memory blocks: one file per block in the exchange's folder,
// named by the block's handle, so that any process can read and free it.
#include <plat/bytes.h>
#include <plat/dde.h>
#include <plat/file.h>
#include <plat/path.h>

#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace plat::dde {

namespace {

// "" without a suite root: then no block is made, read or freed.
std::string blockFolder() {
  const std::string dde = detail::ddeFolder();
  if (dde.empty()) return "";
  const std::string folder = plat::path::join(dde, "blocks");
  plat::path::ensureFolder(folder);
  return folder;
}

std::string blockPath(HGLOBAL block) {
  const std::string folder = blockFolder();
  if (folder.empty()) return "";
  char name[32];
  std::snprintf(name, sizeof name, "m%08X.tmp", block);
  return plat::path::join(folder, name);
}

}  // namespace

HGLOBAL globalAlloc(size_t size) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path;
    plat::file::File f;
    const std::string folder = blockFolder();
    if (folder.empty() || plat::file::createTemp(folder, "m", path, f) != plat::file::Status::Ok) return 0;
    const std::string name = plat::path::fileNameOf(path);
    const HGLOBAL handle = static_cast<HGLOBAL>(std::strtoul(name.substr(1, 8).c_str(), nullptr, 16));
    if (handle == 0) {
      f.close();
      std::remove(path.c_str());
      continue;
    }
    if (size > 0 && ::ftruncate(f.fd(), static_cast<off_t>(size)) != 0) {
      f.close();
      std::remove(path.c_str());
      return 0;
    }
    return handle;
  }
  return 0;
}

size_t globalSize(HGLOBAL block) {
  struct stat st{};
  if (block == 0 || ::stat(blockPath(block).c_str(), &st) != 0) return 0;
  return static_cast<size_t>(st.st_size);
}

bool globalWrite(HGLOBAL block, const void* data, size_t size, size_t offset) {
  if (block == 0) return false;
  plat::file::File f;
  if (f.open(blockPath(block), plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::OpenExisting) !=
      plat::file::Status::Ok) {
    return false;
  }
  struct stat st{};
  if (::fstat(f.fd(), &st) != 0) return false;
  const size_t total = static_cast<size_t>(st.st_size);
  if (offset > total) return false;
  const size_t n = std::min(size, total - offset);
  return ::pwrite(f.fd(), data, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

bool globalRead(HGLOBAL block, std::vector<uint8_t>& out, size_t most) {
  return block != 0 && plat::file::readWhole(blockPath(block), out, most) == plat::file::Status::Ok;
}

bool globalText(HGLOBAL block, std::string& out, size_t most) {
  std::vector<uint8_t> bytes;
  const bool read = globalRead(block, bytes, most);
  out.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
  return read;
}

std::string globalText(HGLOBAL block) {
  std::string text;
  globalText(block, text, SIZE_MAX);
  return text;
}

bool globalFree(HGLOBAL block) { return block != 0 && std::remove(blockPath(block).c_str()) == 0; }

}  // namespace plat::dde

namespace plat::dde {

HGLOBAL dataBlock(uint16_t flags, uint16_t format, std::span<const uint8_t> bytes) {
  const HGLOBAL block = globalAlloc(4 + bytes.size());
  if (!block) return 0;
  uint8_t head[4];
  plat::bytes::putLe16(head, flags);
  plat::bytes::putLe16(head + 2, format);
  if (!globalWrite(block, head, 4) || (!bytes.empty() && !globalWrite(block, bytes.data(), bytes.size(), 4))) {
    globalFree(block);
    return 0;
  }
  return block;
}

std::optional<DataBlock> readDataBlock(HGLOBAL block, size_t most) {
  std::vector<uint8_t> raw;
  if (!globalRead(block, raw, most) || raw.size() < 4) return std::nullopt;
  DataBlock d;
  d.flags = plat::bytes::le16(raw.data());
  d.format = plat::bytes::le16(raw.data() + 2);
  d.bytes.assign(raw.begin() + 4, raw.end());
  return d;
}

}  // namespace plat::dde
