// The parameters list and its ".gwp" file.
#include <gatedesk/ParametersList.h>

#include <gatecommon/archive.h>

namespace gatedesk {

void GatewayParametersList::Clear() { *this = GatewayParametersList(); }

std::vector<uint8_t> GatewayParametersList::Encode() {
  // The counts written are the numbers of elements that follow them.
  senderCount = static_cast<int32_t>(senders.size());
  domainCount = static_cast<int32_t>(relayDomains.size());
  deletedCount = static_cast<int32_t>(deletedSenderNumbers.size());
  selectableDomainCount = static_cast<int32_t>(selectableDomains.size());
  const bool v21 = signature == kParamsSigV21;
  const bool v22 = signature == kParamsSigV22;
  gatecommon::ArchiveWriter w;
  w.putText(signature);
  w.putText(path);
  w.putText(model);
  w.putInt32(senderCount);
  w.putInt32(domainCount);
  w.putInt32(deletedCount);
  for (const std::string& n : deletedSenderNumbers) w.putText(n);
  for (const SenderEntry& s : senders) {
    w.putText(s.entryNumber);
    w.putText(s.senderName);
    w.putText(s.email);
  }
  for (const DomainEntry& d : relayDomains) w.putText(d.domainName);
  for (const std::string* t : {&defaultDomain, &managerEmail, &relayPassword, &remotePassword}) w.putText(*t);
  if (v21 || v22) {
    for (const std::string* t : {&machineEmail, &ipAddress, &subnetMask, &smtpServer, &defaultRouter, &dnsServer,
                                 &popServer, &popUserName})
      w.putText(*t);
  }
  if (v22) {
    w.putInt32(selectableDomainCount);
    for (const DomainEntry& d : selectableDomains) {
      w.putText(d.entryNumber);
      w.putText(d.domainName);
    }
  }
  return w.bytes();
}

bool GatewayParametersList::Decode(std::span<const uint8_t> bytes, const std::string& openedPath) {
  Clear();
  gatecommon::ArchiveReader r(bytes);
  r.getText(signature);
  r.getText(path);
  r.getText(model);
  r.getInt32(senderCount);
  r.getInt32(domainCount);
  r.getInt32(deletedCount);
  for (int32_t i = 0; i < deletedCount && r.ok(); ++i) {
    std::string n;
    if (r.getText(n)) deletedSenderNumbers.push_back(std::move(n));
  }
  path = openedPath;
  for (int32_t i = 0; i < senderCount && r.ok(); ++i) {
    SenderEntry s;
    r.getText(s.entryNumber);
    r.getText(s.senderName);
    r.getText(s.email);
    if (r.ok()) senders.push_back(std::move(s));
  }
  for (int32_t i = 0; i < domainCount && r.ok(); ++i) {
    DomainEntry d;
    if (r.getText(d.domainName)) relayDomains.push_back(std::move(d));
  }
  for (std::string* t : {&defaultDomain, &managerEmail, &relayPassword, &remotePassword}) r.getText(*t);
  const bool v21 = signature == kParamsSigV21;
  const bool v22 = signature == kParamsSigV22;
  if (v21 || v22) {
    for (std::string* t : {&machineEmail, &ipAddress, &subnetMask, &smtpServer, &defaultRouter, &dnsServer,
                           &popServer, &popUserName})
      r.getText(*t);
  }
  if (v22) {
    r.getInt32(selectableDomainCount);
    for (int32_t i = 0; i < selectableDomainCount && r.ok(); ++i) {
      DomainEntry d;
      r.getText(d.entryNumber);
      r.getText(d.domainName);
      if (r.ok()) selectableDomains.push_back(std::move(d));
    }
  }
  if (!r.ok()) return false;
  senderCount = static_cast<int32_t>(senders.size());
  domainCount = static_cast<int32_t>(relayDomains.size());
  deletedCount = static_cast<int32_t>(deletedSenderNumbers.size());
  selectableDomainCount = static_cast<int32_t>(selectableDomains.size());
  if (v21) signature = kParamsSigV22;
  return true;
}

bool GatewayParametersList::Read(const std::string& file) {
  Clear();
  std::vector<uint8_t> bytes;
  if (!gatecommon::readArchiveFile(file, bytes)) return false;
  return Decode(bytes, file);
}

bool GatewayParametersList::Write() {
  std::vector<uint8_t> bytes = Encode();
  return gatecommon::writeArchiveFile(path, bytes);
}

bool GatewayParametersList::CreateNew(const std::string& file) {
  Clear();
  signature = kParamsSigV22;
  path = file;
  model = "KV-5200";
  return Write();
}

}  // namespace gatedesk
