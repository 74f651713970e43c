#pragma once
// The gateway manager's in-memory gateway record, its conversion to and from
// the database server's 16108-byte record, and the operations on the record
// list of the open database.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatedesk {

struct ServiceAreaGroup {
  int32_t supportAllAreas = 0;  // non-zero: every area of the country
  std::string countryCode;
  std::vector<std::string> areaCodes;

  bool operator==(const ServiceAreaGroup&) const = default;
};

struct GatewayInfo {
  uint32_t id = 0;
  std::string name;
  std::string relayPassword;
  std::string smtpHostDomain;
  std::string dialOutLocalPrefix;
  std::string dialOutLongDistancePrefix;
  std::string internationalAccessCode;
  std::string longDistanceAccessCode;
  std::string countryCode;
  std::string areaCode;
  std::string localNumber;
  std::string pinCode;
  int32_t pinPosition = 2;  // 0 prefix, 1 suffix, 2 default
  int32_t usageCounter = 0;
  int32_t flags = 0;  // 0x100: support all calls
  std::vector<ServiceAreaGroup> serviceGroups;

  bool operator==(const GatewayInfo&) const = default;
};

inline constexpr int32_t kSupportAllCalls = 0x100;

// Writes record i of `records` at offset 16108 * i of `out`, which holds
// records.size() * 16108 zero bytes (records beyond its size are left out).
void PackGatewayRecords(const std::vector<GatewayInfo>& records, std::span<uint8_t> out);
// Appends one record per whole 16108-byte block of `bytes`.
void UnpackGatewayRecords(std::span<const uint8_t> bytes, std::vector<GatewayInfo>& records);

// The ordered record list of the open database.
class GatewayRecordList {
 public:
  void AppendRecord(const GatewayInfo& record) { records_.push_back(record); }
  // The first record named exactly `name` (case counts).
  bool FindRecordByName(std::string_view name, GatewayInfo& out) const;
  // Replaces the first record with the same id.
  bool UpdateRecord(const GatewayInfo& record);
  // Removes the first record named `name`, case ignored.
  bool RemoveRecordByName(std::string_view name);
  // RemoveRecordByName for each name in turn, in one pass over the list:
  // a name given k times removes the first k records of that name.  The
  // number of records removed.
  size_t RemoveRecordsByName(const std::vector<std::string>& names);

  std::vector<GatewayInfo>& records() { return records_; }
  const std::vector<GatewayInfo>& records() const { return records_; }

 private:
  std::vector<GatewayInfo> records_;
};

// Removes every '-' before the last digit of `text` ("1-2-3-" gives "123-").
std::string RemoveInnerDashes(std::string_view text);

}  // namespace gatedesk
