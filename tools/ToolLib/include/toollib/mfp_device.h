#pragma once
// The configured devices of the setting tools: one key per device below
// <base>\Version1\Devices in HKEY_LOCAL_MACHINE with its DeviceType
// (REG_DWORD, 1 a local port, else a network device), Port and IPAddress
// (REG_SZ), and the strict dotted IPv4 check of a network address.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toollib {

struct CMfpDevice {
  std::string name;
  uint32_t DeviceType = 0;
  std::string Port;
  std::string IPAddress;
};

class MfpRegUtil {
 public:
  explicit MfpRegUtil(std::string baseKey) : base_(std::move(baseKey)) {}
  virtual ~MfpRegUtil() = default;
  // The base key followed by "\Version1\Devices".
  std::string GetDevicesKey() const;
  // Reads the entry of `name`.  False when the key cannot be opened (the
  // record is untouched) or any of the three values is missing or of
  // another type (the values that could be read are in the record).
  bool ReadDevice(const std::string& name, CMfpDevice& device) const;

 private:
  std::string base_;
  std::string version_ = "Version1";
};

// The address of a dotted IPv4 text ("a.b.c.d", each 0 to 255) as a 32-bit
// number in network byte order; nothing for any other text (host names,
// numbers above 255, fewer parts).
std::optional<uint32_t> MfpInetAddr(std::string_view text);

}  // namespace toollib
