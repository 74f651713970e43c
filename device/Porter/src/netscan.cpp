#include "netscan.h"

#include <mfp/settings.h>

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace porter {

namespace {

NetScan* g_netScan = nullptr;  // the one reception of the process, for the C callbacks

int32_t addressInfoCallback(uint8_t* record, uint32_t ipv4) {
  return g_netScan != nullptr ? g_netScan->addressInfo(record, ipv4) : -1;
}

int32_t receiveCallback(const uint8_t* job, int32_t, const uint8_t* items) {
  return g_netScan != nullptr ? g_netScan->received(job, items) : -1;
}

// A text field of the record: cut at a character boundary to its width,
// zeros after it (a text that fills the field has no terminator).
void putText(uint8_t* record, size_t at, size_t width, const std::string& text) {
  plat::text::putField(reinterpret_cast<char*>(record + at), width, text, '\0');
}

std::string recordText(const uint8_t* record, size_t at, size_t width) {
  return std::string(plat::text::terminatedText(reinterpret_cast<const char*>(record + at), width));
}

std::string dotted(uint32_t ipv4) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ipv4 & 0xFF, (ipv4 >> 8) & 0xFF, (ipv4 >> 16) & 0xFF, ipv4 >> 24);
  return text;
}

std::string withoutSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

}  // namespace

void FillAddressRecord(uint8_t* record, uint32_t ipv4, const std::string& ns, const std::string& cfg) {
  std::memset(record, 0, kAddressRecordSize);
  auto text = [&](const char* name) { return mfp::SettingString(ns, name, "", cfg); };
  auto number = [&](const char* name) { return mfp::SettingDword(ns, name, 0, cfg); };
  putText(record, 0, 40, text("Dest Name"));
  putText(record, 40, 20, text("Key Name"));
  putText(record, 60, 20, text("Search Word"));
  std::memcpy(record + 80, &ipv4, 4);
  record[84] = static_cast<uint8_t>(number("Format"));
  record[85] = static_cast<uint8_t>(number("Original Mode"));
  record[86] = static_cast<uint8_t>(number("Resolution"));
  record[87] = static_cast<uint8_t>(plat::profile::getInt("Network Scanner", "Protocol", 0, cfg));
  const uint16_t port = static_cast<uint16_t>(plat::profile::getInt("Network Scanner", "LpdPortNo", 515, cfg));
  plat::bytes::putBe16(record + 88, port);
  putText(record, 90, 60, text("Login Name"));
  putText(record, 150, 60, text("Pass Word"));
  putText(record, 210, 64, text("Directory"));
}

std::string AddressRecordLogText(const uint8_t* r) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, " Format=%u OriginalMode=%u Resolution=%u Protocol=%u LpdPort=%u", r[84],
                r[85], r[86], r[87], unsigned{plat::bytes::be16(r + 88)});
  uint32_t ip;
  std::memcpy(&ip, r + 80, 4);
  return "DestName=" + recordText(r, 0, 40) + " KeyName=" + recordText(r, 40, 20) +
         " SearchWord=" + recordText(r, 60, 20) + " Address=" + dotted(ip) + numbers +
         " LoginName=" + recordText(r, 90, 60) + " Directory=" + recordText(r, 210, 64);
}

int32_t JobDataFormat(const uint8_t* items, int32_t count) {
  int32_t format = 1;
  for (int32_t i = 0; items != nullptr && i < count; ++i) {
    const uint8_t* item = items + static_cast<size_t>(i) * kControlItemSize;
    if (item[0] == kItemDataFormat) format = item[2];
  }
  return format;
}

std::string PdfNameOf(const std::string& received) {
  return (received.size() >= 4 ? received.substr(0, received.size() - 4) : std::string()) + ".pdf";
}

NetScan::NetScan(mfp::MfpSystemTable& table, Handoff& handoff, std::string cfg, std::string nsSubkey)
    : t_(table), handoff_(handoff), cfg_(std::move(cfg)), nsSubkey_(std::move(nsSubkey)) {
  g_netScan = this;
}

NetScan::~NetScan() {
  end();
  unload();
  if (g_netScan == this) g_netScan = nullptr;
}

void NetScan::note(int32_t code, std::string_view text) const {
  if (log) log(code, text);
}

int32_t NetScan::load(const std::string& folder) {
  int32_t result = 0;
  auto fail = [&](plat::Library& lib, const char* name) {
    note(-1, std::string(name) + " LoadLibrary NG");
    lib = plat::Library();
    result = -1;
  };
  enrol_ = plat::Library::load(folder + "AddrEnrol.Dll");
  regInit_ = enrol_.function<NsAutoregInitializeFn>("NS_autoreg_initialize");
  regEnd_ = enrol_.function<NsAutoregTerminateFn>("NS_autoreg_terminate");
  if (regInit_ == nullptr || regEnd_ == nullptr) {
    regInit_ = nullptr;
    regEnd_ = nullptr;
    fail(enrol_, "AddrEnrol.Dll");
  }
  lpd_ = plat::Library::load(folder + "LpdHost.Dll");
  lpdStart_ = lpd_.function<LpdHostStartFn>("LpdHostStart");
  lpdEnd_ = lpd_.function<LpdHostEndFn>("LpdHostEnd");
  lpdPath_ = lpd_.function<LpdHostPathChangeFn>("LpdHostPathChange");
  if (lpdStart_ == nullptr || lpdEnd_ == nullptr || lpdPath_ == nullptr) {
    lpdStart_ = nullptr;
    lpdEnd_ = nullptr;
    lpdPath_ = nullptr;
    fail(lpd_, "LpdHost.Dll");
  }
  forge_ = plat::Library::load(folder + "PdfForge.Dll");
  fromTiff_ = forge_.function<PdfForgeFromTiffFn>("PdfForgeFromTiff");
  if (fromTiff_ == nullptr) fail(forge_, "PdfForge.Dll");
  note(result, result == 0 ? "Network scanner libraries OK" : "Network scanner libraries NG");
  return result;
}

int32_t NetScan::reload(bool registration) {
  const std::string mfpKey(t_.MfpSubkey, strnlen(t_.MfpSubkey, sizeof t_.MfpSubkey));
  char folder[260] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, mfpKey, "Scanner Data Path", folder, sizeof folder - 1, ""))
    return -10;
  // An empty setting stays empty: scans are never written into "/".
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  std::snprintf(t_.ScannerDataPath, sizeof t_.ScannerDataPath, "%s", path.c_str());
  if (lpdPath_ != nullptr) lpdPath_(withoutSeparator(path).c_str());
  uint32_t mode = 0, format = 0;
  if (!mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, mfpKey, "Scanner Application Mode", &mode, 0)) return -10;
  mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, mfpKey, "Scanner File Format", &format, 0);
  t_.ScannerAppMode = static_cast<int16_t>(mode);
  t_.ScannerFileFormat = static_cast<int16_t>(format);
  if (!registration) return 0;
  auto number = [&](const char* name) {
    uint32_t v = 0;
    mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, nsSubkey_, name, &v, 0);
    return v;
  };
  t_.GroupId = number("Group ID Used") != 0 ? number("Group ID") : 0;
  t_.LeaseSecond = number("Auto Update") != 0 ? static_cast<int32_t>(number("Lease Second")) : -1;
  const int32_t udp = plat::profile::getInt("Network Scanner", "AdRegPortNo", 8765, cfg_);
  note(udp, "AdRegPortNo GroupId=" + std::to_string(t_.GroupId) + " LeaseSecond=" + std::to_string(t_.LeaseSecond));
  const int32_t r = regInit_ != nullptr ? regInit_(udp, t_.GroupId, t_.LeaseSecond, addressInfoCallback) : -1;
  note(r, "NS_autoreg_initialize");
  return r;
}

int32_t NetScan::startReception() {
  int32_t r = 0;
  if (lpdStart_ != nullptr) {
    const int32_t port = plat::profile::getInt("Network Scanner", "LpdPortNo", 515, cfg_);
    const std::string folder = withoutSeparator(std::string(t_.ScannerDataPath, strnlen(t_.ScannerDataPath, 260)));
    r = lpdStart_(port, folder.c_str(), receiveCallback);
    note(r, "LpdHostStart port " + std::to_string(port) + " folder " + folder);
  }
  handoff_.makeList(plat::profile::getInt("Network Scanner", "RecvFileMax", 16, cfg_));
  return r;
}

int32_t NetScan::endRegistration() {
  if (regEnd_ == nullptr) return -1;
  const int32_t r = regEnd_();
  note(r, "NS_autoreg_terminate");
  return r;
}

void NetScan::end() {
  if (regEnd_ != nullptr) endRegistration();
  if (lpdEnd_ != nullptr) note(lpdEnd_(), "LpdHostEnd");
  handoff_.freeList();
}

void NetScan::unload() {
  regInit_ = nullptr;
  regEnd_ = nullptr;
  lpdStart_ = nullptr;
  lpdEnd_ = nullptr;
  lpdPath_ = nullptr;
  fromTiff_ = nullptr;
  enrol_ = plat::Library();
  lpd_ = plat::Library();
  forge_ = plat::Library();
}

int32_t NetScan::addressInfo(uint8_t* record, uint32_t ipv4) {
  note(0, "Address information requested by " + dotted(ipv4));
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return errno;
  FillAddressRecord(record, ipv4, nsSubkey_, cfg_);
  note(0, AddressRecordLogText(record));
  return 0;
}

int32_t NetScan::received(const uint8_t* job, const uint8_t* items) {
  const char* p = reinterpret_cast<const char*>(job + kArrivingPathAt);
  const std::string path(p, strnlen(p, kArrivingPathSize));
  note(0, "Receive callback start " + path);
  int32_t count = 0;
  std::memcpy(&count, job + kArrivingItemCountAt, 4);
  for (int32_t i = 0; items != nullptr && i < count; ++i) {
    const uint8_t* item = items + static_cast<size_t>(i) * kControlItemSize;
    if (item[0] == kItemDataFormat) {
      char line[48];
      std::snprintf(line, sizeof line, "$$$ nDataFormat(%0x:%d)", item[0], item[2]);
      note(0, line);
    }
  }
  const int32_t format = JobDataFormat(items, count);
  std::string file = path;
  int32_t result = 0;
  if (t_.ScannerFileFormat == 1 && format == 1) {
    const std::string pdf = PdfNameOf(path);
    int32_t pages = 0;
    const int32_t r = fromTiff_ != nullptr ? fromTiff_(path.c_str(), pdf.c_str(), &pages) : -1;
    note(r, "PdfForgeFromTiff pages " + std::to_string(pages));
    if (r == 0) {
      plat::file::remove(path);
      file = pdf;
    } else {
      // No PDF: the received file itself goes on.
      result = r;
    }
  }
  const int32_t handed = handoff_.scanArrived(file);
  if (result == 0) result = handed;
  note(result, "Receive callback end " + path);
  return result;
}

}  // namespace porter
