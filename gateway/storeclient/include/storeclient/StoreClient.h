#pragma once
// The client library of the gateway database server: the store interface
// over the wire (`CStoreClient`), the gateway address of a fax number
// (`FaxDestinationAddress`), the job-log entry (`FaxJob`), the test of a
// finished page file (`TelvoraFile`), and the plain entries: the settings
// reader (ordinal 2), `DWordToStr` and `GetStringLength`.
//
// The classes are exported by visibility; programs link the library at
// build time.  The settings reader is also bound by ordinal.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gatedb/records.h"
#include "gatedb/client_key.h"
#include "gatedb/store.h"

namespace storeclient {

using gatedb::HRESULT;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// An operation of a client that is not connected.
inline constexpr HRESULT E_NOTCONNECTED = gatedb::E_HANDLE;

// The send client's key and the client's connection settings below it.
inline constexpr const char* kGatewayKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000";
using gatedb::kClientKey;

// How the client reaches a server: "RequestPort" and "ReplyPort" (5001,
// 5002), "Timeout" (milliseconds, 10000) and "SharedSecret", the secret of
// the session challenge.  Without a secret of its own the client takes the
// server's of this machine (a server on the same suite root).
struct ConnectionSettings {
  uint16_t requestPort = 5001;
  uint16_t replyPort = 5002;
  int timeoutMs = 10000;
  std::string secret;
};
PLAT_EXPORT ConnectionSettings readConnectionSettings();

}  // namespace storeclient

// The 24 operations of the gateway database over one server session: the
// sixteen of the store, then Disconnect, Connect and the header fields.
// Every operation but Disconnect answers 0 or a positive code on success
// and a negative status on failure.  Buffers handed out come from new[] and
// go back through ClearArray.  One object serves one thread.
class PLAT_EXPORT CStoreClient : public gatedb::CStoreBase {
 public:
  CStoreClient();
  ~CStoreClient() override;
  CStoreClient(const CStoreClient&) = delete;
  CStoreClient& operator=(const CStoreClient&) = delete;

  gatedb::HRESULT GetInterfaceVersion(int& version) override;
  gatedb::HRESULT GetRecordByName(const char* names, uint32_t length, char** out, uint32_t& status,
                                  int32_t mode) override;
  gatedb::HRESULT GetRecordById(const char* ids, uint32_t length, char** out, uint32_t& status) override;
  gatedb::HRESULT GetHeader(char* header) override;
  gatedb::HRESULT SetHeader(const char* header) override;
  gatedb::HRESULT GetLog(char** out, int& length) override;
  gatedb::HRESULT AppendToLog(const char* entry) override;
  // `status` receives the status word, `length` the byte count of the list.
  gatedb::HRESULT GetRecordList(char** out, uint32_t& status, uint32_t& length) override;
  gatedb::HRESULT SetRecordList(const char* records, uint32_t length) override;
  // The server keeps the stored usage counters whatever `keepCounter` says.
  gatedb::HRESULT SetRecord(const char* records, uint32_t length, int keepCounter) override;
  gatedb::HRESULT AppendRecords(const char* records, uint32_t length) override;
  gatedb::HRESULT QueryDomain(const char* domain, char** out, uint32_t& status, int32_t mode) override;
  gatedb::HRESULT QueryCode(const char* key, char** out, uint32_t& status, int32_t mode) override;
  // openExisting 1, readOnly 0: open for reading and writing; openExisting
  // 0: create (an existing file is emptied); both 1: open read-only.
  // Answers the server's 16 (opened) or 9 (not opened).
  gatedb::HRESULT OpenDB(const char* path, int openExisting, int readOnly) override;
  // Closes the session's file.
  gatedb::HRESULT CloseDB() override;
  gatedb::HRESULT ClearArray(char* buffer) override;

  // Ends the session; the server closes its file.
  virtual void Disconnect();
  // Hand-shake and challenge with the server on `host` (`fallbackHost` is
  // tried when `host` is empty or cannot be reached).
  virtual gatedb::HRESULT Connect(const char* host, const char* fallbackHost);
  virtual gatedb::HRESULT GetDBVersion(int& version);
  virtual gatedb::HRESULT GetRecordCount(int& count);
  // The texts of the header, NUL-terminated in `buffer` (cut to fit).
  virtual gatedb::HRESULT GetDBAdminName(char* buffer, uint32_t capacity);
  virtual gatedb::HRESULT SetDBAdminName(const char* name);
  virtual gatedb::HRESULT GetDBPassword(char* buffer, uint32_t capacity);
  virtual gatedb::HRESULT SetDBPassword(const char* password);

  // The databases and data folders the server offers (folders end in the
  // separator); E_FAIL from a server that does not list them.
  gatedb::HRESULT ListDatabases(std::vector<std::string>& names);

  bool IsConnected() const;
  // Replaces the settings Connect reads (tests, and callers with their own).
  void SetConnectionSettings(const storeclient::ConnectionSettings& settings);
  // Takes two connected sockets as the session, the replies read from the
  // first (fuzzing, for one).
  void AdoptSession(int readingFd, int writingFd, int timeoutMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One entry of the job log (".gwl"), 500 bytes, little-endian.
#pragma pack(push, 1)
struct FaxJob {
  uint32_t version;     // 0: 1
  uint32_t time;        // 4: seconds since 1970 (UTC) when the job was handed over
  int32_t result;       // 8: 0 handed to the gateway, else the code of BuildEmailAddress
  int32_t pages;        // 12: pages attached
  int32_t gatewayId;    // 16: id of the gateway record chosen (0: default gateway)
  char gatewayName[20];  // 20
  char domain[50];       // 40: the gateway's e-mail domain
  char country[19];      // 90: the destination's country code
  char area[19];         // 109: its area code
  char number[23];       // 128: its local number
  char alias[64];        // 151: the recipient's name
  char sender[64];       // 215: the sender's user name
  char subject[128];     // 279: the mail's subject
  uint8_t reserved[93];  // 407: zero
};
static_assert(sizeof(FaxJob) == gatedb::kLogEntrySize);
static_assert(offsetof(FaxJob, gatewayName) == 20 && offsetof(FaxJob, country) == 90 &&
              offsetof(FaxJob, alias) == 151 && offsetof(FaxJob, subject) == 279 && offsetof(FaxJob, reserved) == 407);
#pragma pack(pop)

// The e-mail address of the gateway that serves one fax number.
class PLAT_EXPORT FaxDestinationAddress {
 public:
  // Country code, area code, local number, a text kept for the caller,
  // alias.  Null texts are empty.
  FaxDestinationAddress(const char* country, const char* area, const char* number, const char* extra,
                        const char* alias);
  ~FaxDestinationAddress();
  FaxDestinationAddress(const FaxDestinationAddress&) = delete;
  FaxDestinationAddress& operator=(const FaxDestinationAddress&) = delete;

  // Modes.
  static constexpr int kLookUp = 0;        // as the settings say: the database, or the default gateway
  static constexpr int kDefaultGateway = 2;
  // Answers (0: `address` holds a new address, released by FreeEmailAddress).
  static constexpr unsigned long kOk = 0;
  static constexpr unsigned long kNoDefaultGateway = 1;
  static constexpr unsigned long kNoDatabasePath = 2;
  static constexpr unsigned long kNoDatabase = 3;     // no server named, or the database would not open
  static constexpr unsigned long kNoConnection = 4;
  static constexpr unsigned long kBadNumber = 5;      // a number that cannot be looked up or dialled
  static constexpr unsigned long kNoGateway = 8;
  static constexpr unsigned long kFailed = 9;         // any other failure

  unsigned long BuildEmailAddress(char*& address, int mode);
  static unsigned long FreeEmailAddress(char* address);

  // After a database lookup: the record of the gateway chosen.
  const gatedb::GatewayRecord* ChosenGateway() const;
  // Replaces the settings the lookup connects with.
  void SetConnectionSettings(const storeclient::ConnectionSettings& settings);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a page file that a driver writes can be opened yet.
class PLAT_EXPORT TelvoraFile {
 public:
  TelvoraFile();
  ~TelvoraFile();
  // Non-zero when the file exists and nobody holds it for writing.
  int OpenFileTest(const char* path);
};

// The settings reader: value `name` of the send client's key, kind 4 (a
// 32-bit number, size 4) or 1 (a text, NUL-terminated within `size`).
// Non-zero when the value was read; the buffer is left alone otherwise.
NV_ENTRY int ReadGatewaySetting(const char* name, int kind, int size, void* out);
// The status word's two halves: status, then the length.
NV_ENTRY void DWordToStr(uint32_t word, uint16_t halves[2]);
// The length of a code's text, up to its NUL, at most `max` characters.
NV_ENTRY uint32_t GetStringLength(const char* text, uint32_t max);
