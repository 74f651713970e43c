#pragma once
// A log file of fixed maximum size, written through a mapping of the whole
// area and wrapping around when full, so that the newest records are kept
// and the file never grows beyond its area.
//
// File format (little-endian): a 32-bit head at offset 0 holding the next
// write offset relative to offset 4, then the records one after another,
// without separators or lengths.  A record that does not fit behind the last
// one goes to offset 4 instead; records never straddle the end.  While open
// the file is as long as the mapping; closed, it is as long as the head plus
// the used length (the high-water mark of the data area).
#include <plat/file.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace datakeeper {

// The service's trace log and its mapping size.
inline constexpr const char* kTraceLogName = "MfpTrace.log";
inline constexpr uint32_t kTraceLogMappingSize = 2000000;

class FileMap {
 public:
  FileMap(const char* path, uint32_t mappingSize);
  virtual ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // Opens (or creates) the file and maps its whole area.  1 or 0 (traced).
  int Open();
  // Writes one record, opening the file first; a record that cannot be
  // written (the open fails, or it is longer than the data area) is dropped
  // with a trace and the next Append tries again.
  void Append(const void* bytes, size_t length);
  // Writes the view back, closes it and cuts the file to the head plus the
  // used length; the next Append opens it again.
  void Flush();

  bool IsOpen() const { return m_pbyWritePos != nullptr; }
  bool Created() const { return m_dwCreated != 0; }
  uint32_t UsedLength() const { return m_dwUsedLength; }

 private:
  void Close(bool flush);
  uint32_t DataOffset(const uint8_t* p) const { return static_cast<uint32_t>(p - m_pbyDataStart); }
  void WriteHead(uint32_t offset);

  std::string m_strPath;
  bool m_bHasPath;
  uint32_t m_dwMappingSize;
  uint32_t m_dwCreated = 0;
  plat::file::File m_File;
  plat::file::Mapping m_View;
  uint8_t* m_pbyHead = nullptr;
  uint8_t* m_pbyDataStart = nullptr;
  uint8_t* m_pbyWritePos = nullptr;
  uint8_t* m_pbyDataLimit = nullptr;
  uint32_t m_dwUsedLength = 0;
};

}  // namespace datakeeper
