// Database and job-log files with any content: the first byte picks the
// lookup mode, the second the open mode, the rest is the file.  Every
// operation answers with a result; nothing crashes or reads past a buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include <testkit/suite_root.h>

#include "gatedb/store.h"
#include <testkit/gatedb_fixture.h>

namespace {

struct StoreFuzzPlace {
  testkit::TempFolder dir;
  std::string path = dir.at("fuzz.gwd");
};

// Frees what a call returned; `out` is read after the call has run.
void consume(gatedb::CDBServerStore& store, char*& out) {
  if (out != nullptr) store.ClearArray(out);
  out = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StoreFuzzPlace place;
  if (size < 2 || size > 200000) return 0;
  int32_t mode = 89 + data[0] % 5;
  int readOnly = data[1] & 1;
  std::span<const uint8_t> content(data + 2, size - 2);
  if (plat::file::replaceContent(place.path, content) != plat::file::Status::Ok) return 0;

  gatedb::CDBServerStore store;
  if (store.OpenDB(place.path.c_str(), 1, readOnly) != gatedb::kOpened) return 0;
  char header[gatedb::kHeaderSize];
  store.GetHeader(header);
  char* out = nullptr;
  uint32_t status = 0, length = 0;
  store.GetRecordList(&out, status, length);
  consume(store, out);
  int logLength = 0;
  store.GetLog(&out, logLength);
  consume(store, out);

  auto key = gatedb::fixture::codeKey("49", "89");
  store.QueryCode(key.data(), &out, status, mode);
  consume(store, out);
  char domain[gatedb::kDomainChars] = "d1";
  store.QueryDomain(domain, &out, status, mode);
  consume(store, out);
  char names[2 * gatedb::kNameChars] = "g1";
  store.GetRecordByName(names, sizeof names, &out, status, mode);
  consume(store, out);
  int32_t ids[2] = {1, 2};
  store.GetRecordById(reinterpret_cast<char*>(ids), sizeof ids, &out, status);
  consume(store, out);
  auto record = gatedb::fixture::recordBytes({gatedb::fixture::makeRecord(9, "g9", "d1", "49", "89")});
  store.SetRecord(record.data(), static_cast<uint32_t>(record.size()), data[1] & 2);
  char entry[gatedb::kLogEntrySize] = {};
  store.AppendToLog(entry);
  return 0;
}
