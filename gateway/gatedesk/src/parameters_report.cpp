// The parameters list report.
#include <gatedesk/ParametersReport.h>

#include <gatecommon/archive.h>
#include <gatecommon/TextUtil.h>
#include <plat/file.h>

namespace gatedesk {

namespace {

// `s` followed by blanks up to `width` characters (none when it is longer).
std::string reportColumn(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string ParametersReportText(const GatewayParametersList& list) {
  std::string t;
  t += "\n\n\n****************** SENDER LIST ***********************\n";
  t += "\n\n\nEntry Number\tStation Name\tEmail Address\n";
  t += std::string(53, '-') + "\n";
  for (const SenderEntry& s : list.senders)
    t += reportColumn(s.entryNumber, 16) + reportColumn(s.senderName, 16) + s.email + "\n";
  t += "\n\n******************** DOMAIN NAMES ********************\n\n";
  t += "DOMAIN NAME\n";
  int n = 0;
  for (const DomainEntry& d : list.relayDomains) t += "\t\t(" + std::to_string(++n) + ")\t:\t" + d.domainName + "\n";
  t += "\n\n*************** SELECTABLE DOMAIN NAMES ***************\n\n";
  t += "SELECTABLE DOMAIN NAME\n";
  n = 0;
  for (const DomainEntry& d : list.selectableDomains)
    t += "\t\t(" + std::to_string(++n) + ")\t:\t" + d.domainName + "\n";
  t += "\n\n***************** SYSTEM PARAMETERS ******************\n\n";
  t += "DEFAULT DOMAIN\t\t:\t" + list.defaultDomain + "\n";
  t += "MANAGER's EMAIL ADDR\t:\t" + list.managerEmail + "\n";
  t += "RELAY PASSWORD\t\t:\t*****\n";
  t += "REMOTE PASSWORD\t\t:\t*****\n";
  t += "\n\n**************** INTERNET PARAMETERS *****************\n\n";
  t += "EMAIL ADDRESS\t\t:\t" + list.machineEmail + "\n";
  t += "IP ADDRESS\t\t:\t" + list.ipAddress + "\n";
  t += "SUBNET MASK\t\t:\t" + list.subnetMask + "\n";
  t += "SMTP SERVER\t\t:\t" + list.smtpServer + "\n";
  t += "DEFAULT ROUTER\t\t:\t" + list.defaultRouter + "\n";
  t += "DNS SERVER\t\t:\t" + list.dnsServer + "\n";
  t += "POP SERVER\t\t:\t" + list.popServer + "\n";
  t += "POP USER NAME\t\t:\t" + list.popUserName + "\n";
  std::string out;
  out.reserve(t.size() + 64);
  for (char c : t) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
      out += c;  // no control character but the tabs and line ends
    }
  }
  return out;
}

std::string ParametersReportPath(const std::string& listPath) { return ReplaceExtension(listPath, ".txt"); }

ParametersReportFile::~ParametersReportFile() {
  if (!path_.empty()) plat::file::remove(path_);
}

bool ParametersReportFile::Write(const GatewayParametersList& list, std::string& error) {
  const std::string path = ParametersReportPath(list.path);
  const std::string text = ParametersReportText(list);
  plat::file::Status st = plat::file::replaceContent(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (st != plat::file::Status::Ok) {
    error = "Cannot create the file \"" + path + "\": " + plat::file::describe(st);
    return false;
  }
  if (!path_.empty() && path_ != path) plat::file::remove(path_);
  path_ = path;
  return true;
}

}  // namespace gatedesk
