// Database and job-log files with any content: the first byte picks the
// lookup mode, the second the open mode, the rest is the file.  Every
// operation answers with a result; nothing crashes or reads past a buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include <testkit/suite_root.h>

#include "gatedb/store.h"
#include "gatedb_fixture.h"

namespace {

struct StoreFuzzPlace {
  testkit::TempFolder dir;
  std::string path = dir.at("fuzz.gwd");
};

void consume(gatedb::CDBServerStore& store, gatedb::HRESULT, char* out) {
  if (out != nullptr) store.ClearArray(out);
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
  consume(store, store.GetRecordList(&out, status, length), out);
  int logLength = 0;
  out = nullptr;
  consume(store, store.GetLog(&out, logLength), out);

  auto key = gatedb::fixture::codeKey("49", "89");
  out = nullptr;
  consume(store, store.QueryCode(key.data(), &out, status, mode), out);
  char domain[gatedb::kDomainChars] = "d1";
  out = nullptr;
  consume(store, store.QueryDomain(domain, &out, status, mode), out);
  char names[2 * gatedb::kNameChars] = "g1";
  out = nullptr;
  consume(store, store.GetRecordByName(names, sizeof names, &out, status, mode), out);
  int32_t ids[2] = {1, 2};
  out = nullptr;
  consume(store, store.GetRecordById(reinterpret_cast<char*>(ids), sizeof ids, &out, status), out);
  auto record = gatedb::fixture::recordBytes({gatedb::fixture::makeRecord(9, "g9", "d1", "49", "89")});
  store.SetRecord(record.data(), static_cast<uint32_t>(record.size()), data[1] & 2);
  char entry[gatedb::kLogEntrySize] = {};
  store.AppendToLog(entry);
  return 0;
}
