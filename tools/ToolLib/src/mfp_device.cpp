#include <toollib/mfp_device.h>

#include <plat/registry.h>

#include <arpa/inet.h>

namespace toollib {

std::string MfpRegUtil::GetDevicesKey() const { return base_ + "\\" + version_ + "\\Devices"; }

bool MfpRegUtil::ReadDevice(const std::string& name, CMfpDevice& device) const {
  namespace reg = plat::registry;
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, GetDevicesKey() + "\\" + name, key) != reg::Result::Ok) return false;
  device = CMfpDevice{name, 0, {}, {}};
  bool ok = true;
  reg::Value v;
  if (key.query("DeviceType", v) != reg::Result::Ok || v.type != reg::Type::Dword || v.data.size() != 4)
    ok = false;
  else
    key.queryDword("DeviceType", device.DeviceType);
  for (auto [valueName, field] : {std::pair{"Port", &device.Port}, std::pair{"IPAddress", &device.IPAddress}}) {
    if (key.query(valueName, v) != reg::Result::Ok || v.type != reg::Type::String)
      ok = false;
    else
      key.queryString(valueName, *field);
  }
  return ok;
}

std::optional<uint32_t> MfpInetAddr(std::string_view text) {
  const std::string s(text);
  in_addr a{};
  if (::inet_pton(AF_INET, s.c_str(), &a) != 1) return std::nullopt;
  return a.s_addr;
}

}  // namespace toollib
