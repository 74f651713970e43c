#pragma once
// Gateway records and database files for the tests, fuzz targets and
// benchmarks of the database server.
#include <cstring>
#include <string>
#include <vector>

#include <plat/file.h>

#include "gatedb/records.h"

namespace gatedb::fixture {

inline void putText(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

inline GatewayRecord makeRecord(int32_t id, const std::string& name, const std::string& domain,
                                const std::string& country = "", const std::string& area = "") {
  GatewayRecord r;
  std::memset(&r, 0, sizeof r);
  r.id = id;
  putText(r.name, sizeof r.name, name);
  putText(r.domain, sizeof r.domain, domain);
  putText(r.country, sizeof r.country, country);
  putText(r.area, sizeof r.area, area);
  return r;
}

// Adds a service group for `country` serving `areas` (or every area).
inline void addGroup(GatewayRecord& r, const std::string& country, const std::vector<std::string>& areas,
                     bool allAreas = false) {
  ServiceGroup& g = r.groups[r.groupCount++];
  putText(g.country, sizeof g.country, country);
  for (size_t i = 0; i < areas.size(); ++i) putText(g.areas[i], kCodeChars, areas[i]);
  g.areaCount = static_cast<int32_t>(areas.size());
  g.allAreas = allAreas ? 1 : 0;
}

inline GatewayDBHeader makeHeader(const std::string& name, int32_t count = 0) {
  GatewayDBHeader h;
  std::memset(&h, 0, sizeof h);
  h.version = 2;
  h.recordCount = count;
  h.firstRecord = static_cast<int32_t>(kHeaderSize);
  putText(h.name, sizeof h.name, name);
  return h;
}

inline std::vector<char> recordBytes(const std::vector<GatewayRecord>& records) {
  std::vector<char> out(records.size() * kRecordSize);
  if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
  return out;
}

inline std::vector<uint8_t> databaseBytes(const std::vector<GatewayRecord>& records,
                                          const std::string& name = "Test") {
  GatewayDBHeader h = makeHeader(name, static_cast<int32_t>(records.size()));
  std::vector<uint8_t> out(kHeaderSize + records.size() * kRecordSize);
  std::memcpy(out.data(), &h, kHeaderSize);
  if (!records.empty()) std::memcpy(out.data() + kHeaderSize, records.data(), records.size() * kRecordSize);
  return out;
}

inline bool writeDatabase(const std::string& path, const std::vector<GatewayRecord>& records) {
  return plat::file::replaceContent(path, databaseBytes(records)) == plat::file::Status::Ok;
}

// A key block of a code query.
inline std::vector<char> codeKey(const std::string& country, const std::string& area) {
  std::vector<char> key(kRecordSize, 0);
  std::memcpy(key.data() + kKeyCountryOffset, country.data(), country.size());
  std::memcpy(key.data() + kKeyAreaOffset, area.data(), area.size());
  return key;
}

}  // namespace gatedb::fixture
