#pragma once
// The server's store of one session: one open file at a time, a database
// (".gwd": header and records) or a job log (".gwl": 500-byte entries),
// read anew for every operation.  Returned buffers come from new[] and go
// back through ClearArray.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <plat/file.h>

#include "gatedb/records.h"

namespace gatedb {

class CStoreBase {
 public:
  virtual ~CStoreBase() = default;
  virtual HRESULT GetInterfaceVersion(int& version) = 0;
  virtual HRESULT GetRecordByName(const char* names, uint32_t length, char** out, uint32_t& status, int32_t mode) = 0;
  virtual HRESULT GetRecordById(const char* ids, uint32_t length, char** out, uint32_t& status) = 0;
  virtual HRESULT GetHeader(char* header) = 0;
  virtual HRESULT SetHeader(const char* header) = 0;
  virtual HRESULT GetLog(char** out, int& length) = 0;
  virtual HRESULT AppendToLog(const char* entry) = 0;
  virtual HRESULT GetRecordList(char** out, uint32_t& status, uint32_t& length) = 0;
  virtual HRESULT SetRecordList(const char* records, uint32_t length) = 0;
  virtual HRESULT SetRecord(const char* records, uint32_t length, int keepCounter) = 0;
  virtual HRESULT AppendRecords(const char* records, uint32_t length) = 0;
  virtual HRESULT QueryDomain(const char* domain, char** out, uint32_t& status, int32_t mode) = 0;
  virtual HRESULT QueryCode(const char* key, char** out, uint32_t& status, int32_t mode) = 0;
  virtual HRESULT OpenDB(const char* path, int openExisting, int readOnly) = 0;
  virtual HRESULT CloseDB() = 0;
  virtual HRESULT ClearArray(char* buffer) = 0;
};

// OpenDB's answers besides E_FAIL.
inline constexpr HRESULT kOpened = 16;
inline constexpr HRESULT kOpenFailed = 9;

class CDBServerStore : public CStoreBase {
 public:
  CDBServerStore() = default;
  ~CDBServerStore() override;
  CDBServerStore(const CDBServerStore&) = delete;
  CDBServerStore& operator=(const CDBServerStore&) = delete;

  HRESULT GetInterfaceVersion(int& version) override;
  HRESULT GetRecordByName(const char* names, uint32_t length, char** out, uint32_t& status, int32_t mode) override;
  HRESULT GetRecordById(const char* ids, uint32_t length, char** out, uint32_t& status) override;
  HRESULT GetHeader(char* header) override;
  HRESULT SetHeader(const char* header) override;
  HRESULT GetLog(char** out, int& length) override;
  HRESULT AppendToLog(const char* entry) override;
  HRESULT GetRecordList(char** out, uint32_t& status, uint32_t& length) override;
  HRESULT SetRecordList(const char* records, uint32_t length) override;
  HRESULT SetRecord(const char* records, uint32_t length, int keepCounter) override;
  HRESULT AppendRecords(const char* records, uint32_t length) override;
  HRESULT QueryDomain(const char* domain, char** out, uint32_t& status, int32_t mode) override;
  HRESULT QueryCode(const char* key, char** out, uint32_t& status, int32_t mode) override;
  // `path` is a native path; the dispatcher maps and checks what a client
  // names before it comes here.
  HRESULT OpenDB(const char* path, int openExisting, int readOnly) override;
  HRESULT CloseDB() override;
  HRESULT ClearArray(char* buffer) override;
  // Destroys a store made with new.
  virtual void Disconnect();

  // Closes the open file, if any.
  void Close();
  bool IsOpen() const { return file_.isOpen(); }

 private:
  // The lookups' common start: every record, or none to match with `hr`
  // (and the status word, when given) set.
  struct Loaded {
    std::unique_ptr<char[]> records;
    uint32_t count = 0;
    HRESULT hr = S_OK;
    bool any = false;
  };
  Loaded recordsForLookup(uint32_t* status);
  HRESULT packMatches(const char* all, const std::vector<uint32_t>& listed, int32_t mode, char** out, uint32_t& status);
  // Writes `length` bytes at `end`, the file's length; a failed write
  // leaves the file at that length.
  HRESULT appendAt(uint64_t end, const char* data, size_t length);

  plat::file::File file_;
  std::string path_;
  unsigned access_ = 0;
};

}  // namespace gatedb
