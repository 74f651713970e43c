#include <sentinel/soket_util.h>

#include <sentinel/trace.h>

#include <toollib/mfp_device.h>

#include <atomic>

namespace sentinel {
namespace {

constexpr uint32_t kInaddrNone = 0xFFFFFFFFu;
std::atomic<bool> g_started{false};

}  // namespace

bool CSoketUtil::Startup() {
  if (g_started.exchange(true)) return true;
  SentinelTrace("WSAStartup function succeced!\n");
  return true;
}

bool CSoketUtil::Inet_Addr(const std::string& text, uint32_t& address) {
  if (!Startup()) return false;
  const std::optional<uint32_t> parsed = toollib::MfpInetAddr(text);
  if (!parsed || *parsed == kInaddrNone) {
    SentinelTrace("CSoketUtil::Inet_Addr %s は不正です。\n", text.c_str());
    return false;
  }
  address = *parsed;
  return true;
}

}  // namespace sentinel
