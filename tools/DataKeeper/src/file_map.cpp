#include "datakeeper/file_map.h"

#include "datakeeper/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace datakeeper {

namespace {
constexpr uint32_t kFileMapHeadSize = 4;
}  // namespace

FileMap::FileMap(const char* path, uint32_t mappingSize)
    : m_strPath(path ? path : ""), m_bHasPath(path != nullptr && *path != '\0'), m_dwMappingSize(mappingSize) {}

FileMap::~FileMap() { Close(false); }

void FileMap::WriteHead(uint32_t offset) { std::memcpy(m_pbyHead, &offset, sizeof offset); }

int FileMap::Open() {
  namespace pf = plat::file;
  if (IsOpen()) return 1;
  if (!m_bHasPath) {
    DkTrace("FileMap::Open: no path\n");
    return 0;
  }
  if (m_dwMappingSize <= kFileMapHeadSize) {
    DkTrace("FileMap::Open: mapping size %u leaves no data area\n", m_dwMappingSize);
    return 0;
  }
  pf::Status s = m_File.open(m_strPath, pf::kReadWrite, pf::kShareAll, pf::Create::OpenExisting);
  uint64_t size = 0;
  if (s == pf::Status::Ok) {
    m_dwCreated = 0;
    if ((s = m_File.size(size)) != pf::Status::Ok) {
      DkTrace("CreateFile Failed. Path = %s, %d\n", m_strPath.c_str(), errno);
      m_File.close();
      return 0;
    }
  } else if (s == pf::Status::NotFound) {
    s = m_File.open(m_strPath, pf::kReadWrite, pf::kShareAll, pf::Create::New);
    m_dwCreated = 1;
  }
  if (s != pf::Status::Ok) {
    DkTrace("CreateFile Failed. Path = %s, %d\n", m_strPath.c_str(), errno);
    m_File.close();
    return 0;
  }
  // A file written with a larger mapping keeps only what lies in this area.
  uint64_t dataArea = m_dwMappingSize - kFileMapHeadSize;
  m_dwUsedLength = size > kFileMapHeadSize ? static_cast<uint32_t>(std::min<uint64_t>(size - kFileMapHeadSize, dataArea)) : 0;
  if ((s = m_File.resize(m_dwMappingSize)) != pf::Status::Ok) {
    DkTrace("CreateFileMapping failed! %d\n", errno);
    m_File.close();
    return 0;
  }
  if ((s = m_View.map(m_File, true)) != pf::Status::Ok || m_View.size() != m_dwMappingSize) {
    DkTrace("MapViewOfFile filed! %d\n", errno);
    m_View.unmap();
    m_File.resize(kFileMapHeadSize + m_dwUsedLength);
    m_File.close();
    return 0;
  }
  m_pbyHead = m_View.data();
  m_pbyDataStart = m_pbyHead + kFileMapHeadSize;
  m_pbyDataLimit = m_pbyHead + m_dwMappingSize;
  uint32_t head = 0;
  std::memcpy(&head, m_pbyHead, sizeof head);
  // A new file, or a head at or beyond the end of this area, starts again
  // at the beginning.  A head past the used length (a file cut short) too.
  if (!m_dwCreated && head < dataArea && head <= m_dwUsedLength) {
    m_pbyWritePos = m_pbyDataStart + head;
  } else {
    m_pbyWritePos = m_pbyDataStart;
    WriteHead(0);
  }
  return 1;
}

void FileMap::Append(const void* bytes, size_t length) {
  if (!bytes || length == 0) return;
  if (!IsOpen() && !Open()) return;
  size_t area = static_cast<size_t>(m_pbyDataLimit - m_pbyDataStart);
  if (length > area) {
    DkTrace("FileMap::Append: a record of %zu bytes is longer than the data area (%zu)\n", length, area);
    return;
  }
  if (length <= static_cast<size_t>(m_pbyDataLimit - m_pbyWritePos)) {
    std::memcpy(m_pbyWritePos, bytes, length);
    m_pbyWritePos += length;
    if (m_pbyWritePos == m_pbyDataLimit) {
      m_dwUsedLength = static_cast<uint32_t>(area);
      m_pbyWritePos = m_pbyDataStart;
    }
  } else {
    // The bytes behind the write position belong to an older turn: give
    // them up and start again at the beginning.
    m_dwUsedLength = DataOffset(m_pbyWritePos);
    std::memcpy(m_pbyDataStart, bytes, length);
    m_pbyWritePos = m_pbyDataStart + length;
  }
  uint32_t offset = DataOffset(m_pbyWritePos);
  WriteHead(offset);
  if (offset > m_dwUsedLength) m_dwUsedLength = offset;
}

void FileMap::Flush() { Close(true); }

void FileMap::Close(bool flush) {
  if (!m_File.isOpen()) return;
  if (m_View.data()) {
    if (flush && m_View.flush() != plat::file::Status::Ok) DkTrace("FlushViewOfFile failed! %d\n", errno);
    m_View.unmap();
  }
  m_pbyHead = m_pbyDataStart = m_pbyWritePos = m_pbyDataLimit = nullptr;
  if (m_File.resize(kFileMapHeadSize + static_cast<uint64_t>(m_dwUsedLength)) != plat::file::Status::Ok)
    DkTrace("SetEndOfFile failed! %d\n", errno);
  m_File.close();
}

}  // namespace datakeeper
