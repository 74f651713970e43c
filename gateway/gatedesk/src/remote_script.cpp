// The remote-operation scripts.
#include <gatedesk/RemoteScript.h>

#include <gatedesk/ModelKeyRanges.h>
#include <gatecommon/TextUtil.h>

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace gatedesk {

namespace {

std::string scriptFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string scriptFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

std::string trimmed(const std::string& s) { return std::string(Trim(s)); }

int programNumber(const AutoDialEntry& e, const std::string& model) {
  return DecimalValue(e.entryNumber) - KeyRangesFor(model).programBase + 1;
}

// Checks the values of a script: a line break refuses the script.
class ValueCheck {
 public:
  explicit ValueCheck(RemoteOperationScript& out) : out_(out) {}
  bool operator()(const std::string& value, const std::string& what) {
    if (!out_.error.empty()) return false;
    if (HasLineBreak(value)) out_.error = what + " holds a line break, which the gateway machine would read as a new command.";
    return out_.error.empty();
  }
  bool ok() const { return out_.error.empty(); }

 private:
  RemoteOperationScript& out_;
};

bool checkPassword(const std::string& password, RemoteOperationScript& out) {
  ValueCheck check(out);
  if (!check(password, "The remote password")) return false;
  if (password.size() > kRemotePasswordMax) {
    out.error = "The remote password is longer than 31 characters.";
    return false;
  }
  out.remotePassword = password;
  return true;
}

bool checkEntry(const AutoDialEntry& e, ValueCheck& check) {
  const std::string what = "Entry " + e.entryNumber;
  return check(e.entryNumber, "An entry number") && check(e.keyName, what + ": the key name") &&
         check(e.stationName, what + ": the name") && check(e.address, what + ": the address") &&
         check(e.subAddress, what + ": the sub-address") && check(e.tsi, what + ": the TSI") &&
         check(e.memberList, what + ": the member list");
}

}  // namespace

const char* RemoteOperationTitle(int operation) {
  switch (operation) {
    case kGetAutoDialList: return "Remote Operation : Get Auto-Dial List";
    case kDeleteAutoDialList: return "Remote Operation : Delete Auto-Dial List";
    case kUpdateAutoDialList: return "Remote Operation : Update Auto-Dial List";
    case kGetJournal: return "Remote Operation : Get Journal";
    case kGetParametersList: return "Remote Operation : Get Parameters List";
    case kUpdateParametersList: return "Remote Operation : Update Parameters List";
    default: return "Remote Operation";
  }
}

bool BuildGetScript(int operation, const std::string& password, RemoteOperationScript& out) {
  out.error.clear();
  if (!checkPassword(password, out)) return false;
  const char* what = operation == kGetJournal ? "JNL" : operation == kGetParametersList ? "parameters" : "abbr";
  out.subject = "#get " + std::string(what) + "(" + password + ")#";
  out.body.clear();
  return true;
}

bool BuildDeleteListScript(const std::string& password, RemoteOperationScript& out) {
  out.error.clear();
  if (!checkPassword(password, out)) return false;
  out.subject = "#set abbr(" + password + ")#";
  out.body.clear();
  for (const char* line : {"@list", "entry-number;", "station-address;", "routing-address;", "routing-id-number;", "@end",
                           "@command", "delete", "@end", "@begin", "@end"})
    out.body += std::string(line) + "\r\n";
  return true;
}

std::string BuildEntryLine(const AutoDialEntry& e, const std::string& model) {
  std::string line = e.entryNumber + ";" + e.stationName + ";";
  if (IsKeyNameModel(model)) line += trimmed(e.keyName) + ";";
  std::string address = trimmed(e.address);
  if (e.addressKind != 0 && !e.address.empty()) address = "#" + address;
  line += address + ";" + trimmed(e.subAddress) + ";" + trimmed(e.tsi) + ";\r\n";
  return line;
}

std::string BuildGroupBlock(const AutoDialEntry& e, const std::string& model) {
  const int n = programNumber(e, model);
  std::string block;
  if (!IsKeyNameModel(model)) {
    block = scriptFormat("@program P0%d \"%s\" Group\r\n", n, e.stationName.c_str());
  } else {
    block = scriptFormat(n < 10 ? "@program P0%d \"%s;%s\" Group\r\n" : "@program P%d \"%s;%s\" Group\r\n", n,
                         e.stationName.c_str(), e.keyName.c_str());
  }
  if (!e.memberList.empty()) {
    int pieces = 0;
    for (const std::string& piece : SplitNonEmpty(e.memberList, ',')) {
      ++pieces;
      if (pieces % 6 == 0) block += "\r\n";
      std::string_view t = Trim(piece);
      if (!t.empty()) block += std::string(t) + ",  ";
    }
    block.resize(TrimRight(block).size());
    while (!block.empty() && block.back() == ',') block.pop_back();
    block += "\r\n";
  }
  block += "@end\r\n";
  return block;
}

std::string BuildPopBlock(const AutoDialEntry& e, const std::string& model) {
  const int n = programNumber(e, model);
  std::string block;
  if (!IsKeyNameModel(model)) {
    block = scriptFormat("@program P0%d \"%s\" POP\r\n", n, e.address.c_str());
  } else {
    block = scriptFormat(n < 10 ? "@program P0%d \"%s\" POP\r\n" : "@program P%d \"%s\" POP\r\n", n, e.keyName.c_str());
  }
  block += "user;" + e.address + "\r\n";
  block += "password;\"" + e.subAddress + "\"\r\n";
  block += std::string("delete;") + (e.addressKind == 0 ? "on" : "off") + "\r\n";
  block += "@end\r\n";
  return block;
}

bool BuildUpdateListScript(const GatewayAutoDialList& list, RemoteOperationScript& out) {
  out.error.clear();
  ValueCheck check(out);
  if (!check(list.gatewayAlias, "The gateway alias") || !check(list.gatewayEmail, "The gateway address") ||
      !checkPassword(list.remotePassword, out))
    return false;
  for (const AutoDialEntry& e : list.entries)
    if (!checkEntry(e, check)) return false;
  for (const std::string& d : list.deletedNumbers)
    if (!check(d, "A deleted entry number")) return false;

  out.alias = list.gatewayAlias;
  out.address = list.gatewayEmail;
  out.subject = "#set abbr(" + list.remotePassword + ")#";
  const std::string& model = list.model;
  std::string body;
  if (IsListHeaderModel(model)) {
    for (const char* line : {"@list", "entry-number;", "station-name;", "station-address;", "routing-subaddress;",
                             "routing-id-number;", "@end", "@command", "delete", "@end"})
      body += std::string(line) + "\r\n";
  }
  body += "@begin\r\n";
  std::string programs;
  if (list.signature == kAutoDialSigV11) {
    for (const AutoDialEntry& e : list.entries) body += BuildEntryLine(e, model);
  } else {
    std::deque<std::string> pending(list.deletedNumbers.begin(), list.deletedNumbers.end());
    auto flushBelow = [&](const AutoDialEntry& e) {
      const int v = DecimalValue(e.entryNumber);
      while (!pending.empty() && DecimalValue(pending.front()) < v) {
        body += scriptFormat("%.3d;;;;;\r\n", DecimalValue(pending.front()));
        pending.pop_front();
      }
    };
    for (const AutoDialEntry& e : list.entries) {
      if (e.entryType == kEntryAbbr || e.entryType == kEntryOneTouch) {
        flushBelow(e);
        body += BuildEntryLine(e, model);
      } else if (e.entryType == kEntryProgram && e.programKind == kProgramGroup) {
        flushBelow(e);
        programs += BuildGroupBlock(e, model);
      } else if (e.entryType == kEntryProgram && e.programKind == kProgramPop) {
        programs += BuildPopBlock(e, model);
      } else if (e.entryType == kEntryProgram && e.programKind == kProgramOneTouch) {
        body += BuildEntryLine(e, model);
      }
    }
    for (const std::string& d : pending) body += d + ";;;;;\r\n";
  }
  body += "@end\r\n";
  out.body = body + programs;
  return true;
}

bool BuildUpdateParametersScript(const GatewayParametersList& list, const std::string& password,
                                 RemoteOperationScript& out) {
  out.error.clear();
  ValueCheck check(out);
  for (const SenderEntry& s : list.senders)
    if (!check(s.entryNumber, "A sender number") || !check(s.senderName, "Sender " + s.entryNumber + ": the name") ||
        !check(s.email, "Sender " + s.entryNumber + ": the address"))
      return false;
  for (const std::string& d : list.deletedSenderNumbers)
    if (!check(d, "A deleted sender number")) return false;
  for (const auto* domains : {&list.selectableDomains, &list.relayDomains})
    for (const DomainEntry& d : *domains)
      if (!check(d.entryNumber, "A domain number") || !check(d.domainName, "The domain " + d.entryNumber)) return false;
  if (!check(list.defaultDomain, "The default domain") || !check(list.managerEmail, "The manager's address") ||
      !check(list.relayPassword, "The relay password") || !check(list.remotePassword, "The machine's remote password") ||
      !checkPassword(password, out))
    return false;

  out.subject = "#set parameters(" + password + ")#";
  const bool domainModel = IsDomainModel(list.model);
  std::string body = "@sender\r\n";
  std::deque<std::string> pending(list.deletedSenderNumbers.begin(), list.deletedSenderNumbers.end());
  for (const SenderEntry& s : list.senders) {
    const int v = DecimalValue(s.entryNumber);
    while (!pending.empty() && DecimalValue(pending.front()) < v) {
      body += scriptFormat("%.2d;;;\r\n", DecimalValue(pending.front()));
      pending.pop_front();
    }
    body += s.entryNumber + ";" + s.senderName + ";" + s.email + "\r\n";
  }
  body += "@end\r\n";
  if (domainModel) {
    body += "@select-domain\r\n";
    for (const DomainEntry& d : list.selectableDomains) body += d.entryNumber + ";" + d.domainName + "\r\n";
    body += "@end\r\n";
  }
  body += domainModel ? "@relay-domain\r\n" : "@domain\r\n";
  for (const DomainEntry& d : list.relayDomains) body += d.domainName + "\r\n";
  body += "@end\r\n";
  body += "@system\r\n";
  body += "domain;" + list.defaultDomain + "\r\n";
  body += "manager;" + list.managerEmail + "\r\n";
  body += "relay;\"" + list.relayPassword + "\"\r\n";
  body += "remote;\"" + list.remotePassword + "\"\r\n";
  body += "@end\r\n";
  out.body = body;
  return true;
}

}  // namespace gatedesk
