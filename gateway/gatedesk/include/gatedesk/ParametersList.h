#pragma once
// A gateway machine's parameters list in memory and in its ".gwp" file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gatedesk {

inline constexpr const char* kParamsSigV21 = "GW_PARM_LIST_SIG_V21";
inline constexpr const char* kParamsSigV22 = "GW_PARM_LIST_SIG_V22";

struct SenderEntry {
  std::string entryNumber;  // "01".."24"
  std::string senderName;
  std::string email;
  bool operator==(const SenderEntry&) const = default;
};

struct DomainEntry {
  std::string entryNumber;  // two digits; not stored for relay domains
  std::string domainName;
  bool operator==(const DomainEntry&) const = default;
};

struct GatewayParametersList {
  std::string signature;
  std::string path;
  std::string model;
  std::string machineEmail;
  int32_t senderCount = 0;
  int32_t domainCount = 0;
  int32_t selectableDomainCount = 0;
  int32_t deletedCount = 0;
  std::vector<std::string> deletedSenderNumbers;
  std::vector<SenderEntry> senders;
  std::vector<DomainEntry> relayDomains;
  std::vector<DomainEntry> selectableDomains;
  std::string defaultDomain;
  std::string managerEmail;
  std::string relayPassword;
  std::string remotePassword;
  std::string ipAddress;
  std::string subnetMask;
  std::string smtpServer;
  std::string defaultRouter;
  std::string dnsServer;
  std::string popServer;
  std::string popUserName;

  void Clear();
  bool Read(const std::string& file);
  // Writes to the list's path with the fields of its signature.
  bool Write();
  bool CreateNew(const std::string& file);

  std::vector<uint8_t> Encode();
  bool Decode(std::span<const uint8_t> bytes, const std::string& openedPath);
};

}  // namespace gatedesk
