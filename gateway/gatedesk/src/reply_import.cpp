// The mailed replies of "Get Auto-Dial List" and "Get Parameters List".
#include <gatedesk/ReplyImport.h>

#include <gatedesk/ModelKeyRanges.h>
#include <gatecommon/TextUtil.h>
#include <gatecommon/archive.h>
#include <plat/text.h>

#include <cstdio>

namespace gatedesk {

namespace {

constexpr const char* kReplyModels[] = {"TW-330", "KV-5100", "KV-5200", "RZ-1100", "RZ-1600", "RZ-2100"};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool holds(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The text after the first ':' with white space trimmed; empty without one.
std::string afterColon(std::string_view line) {
  size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(Trim(line.substr(colon + 1)));
}

std::string withoutQuotes(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return std::string(Trim(out));
}

// The position after the character at `at` (all of its UTF-8 bytes).
size_t afterOneChar(std::string_view s, size_t at) {
  if (at >= s.size()) return at;
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// Reads the run of non-blank characters at `at`, at most `max` long;
// false when the run is longer.
bool readWord(std::string_view line, size_t& at, size_t max, std::string& out) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  size_t start = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  out.assign(line.substr(start, at - start));
  return out.size() <= max;
}

struct ProgramHeader {
  std::string keyword, token, name, type;
};

// "@program P03 \"name\" Group": false when a token is longer than its bound.
bool readProgramHeader(std::string_view line, ProgramHeader& h) {
  size_t at = 0;
  if (!readWord(line, at, kReplyKeywordMax, h.keyword) || !readWord(line, at, kReplyTokenMax, h.token)) return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  at = afterOneChar(line, at);  // the opening quote
  size_t close = line.find('"', at);
  size_t end = close == std::string_view::npos ? line.size() : close;
  h.name.assign(line.substr(std::min(at, line.size()), end > at ? end - at : 0));
  if (h.name.size() > kReplyNameMax) return false;
  at = close == std::string_view::npos ? line.size() : close + 1;
  return readWord(line, at, kReplyTokenMax, h.type);
}

bool isOldKeyModel(std::string_view model) { return model == "KV-5100" || model == "KV-5200" || model == "RZ-1100"; }

int programValue(std::string_view token, std::string_view model) {
  if (isOldKeyModel(model)) return token.size() > 2 ? DecimalValue(token.substr(2)) : 0;
  return token.size() > 1 ? DecimalValue(token.substr(1, 2)) : 0;
}

std::string textFileSibling(const std::string& textFile, const char* ext) { return ReplaceExtension(textFile, ext); }

}  // namespace

bool FindReplyModel(const std::vector<std::string>& lines, std::string& model, size_t& line) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '#') continue;
    for (const char* m : kReplyModels) {
      if (holds(lines[i], m)) {
        model = m;
        line = i;
        return true;
      }
    }
  }
  return false;
}

bool FindReplyModelAndAddress(std::string_view reply, std::string& model, std::string& email) {
  model = kUnknownModel;
  email.clear();
  std::vector<std::string> lines = SplitReplyLines(reply);
  size_t m = 0;
  if (!FindReplyModel(lines, model, m)) return false;
  if (m + 3 < lines.size()) {
    const std::string& l = lines[m + 3];
    if (!l.empty() && l[0] == '#' && holds(l, "EMAIL")) email = afterColon(l);
  }
  return !email.empty() && holds(email, "@");
}

bool ImportProgramBlocks(GatewayAutoDialList& list, std::string_view reply, const std::string& model) {
  const std::vector<std::string> lines = SplitReplyLines(gatecommon::asUtf8(reply));
  const int base = KeyRangesFor(model).programBase;
  const bool keyNames = IsKeyNameModel(model);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsWith(lines[i], "@program")) continue;
    ProgramHeader h;
    if (!readProgramHeader(lines[i], h)) return false;
    const int n = programValue(h.token, model);
    AutoDialEntry e;
    e.entryNumber = std::to_string(n > 0 ? static_cast<long long>(base) + n - 1 : base);
    e.stationName = h.name;
    if (keyNames) e.keyName = h.name;
    const bool group = plat::text::iequals(h.type, "Group");
    const bool pop = plat::text::iequals(h.type, "POP");
    if (!group && !pop) continue;
    e.entryType = kEntryProgram;
    size_t j = i + 1;
    if (group) {
      e.programKind = kProgramGroup;
      if (keyNames) {
        size_t semi = h.name.find(';');
        e.stationName = h.name.substr(0, semi);
        e.keyName = semi == std::string::npos ? std::string() : h.name.substr(semi + 1);
      }
      for (; j < lines.size() && !holds(lines[j], "@end"); ++j) {
        e.memberList += lines[j];
        e.memberList.resize(TrimRight(e.memberList).size());
        if (e.memberList.empty() || e.memberList.back() != ',') e.memberList += ", ";
      }
    } else {
      e.programKind = kProgramPop;
      e.stationName.clear();
      for (; j < lines.size() && !holds(lines[j], "@end"); ++j) {
        std::vector<std::string> f = SplitNonEmpty(lines[j], ';');
        if (f.empty()) continue;
        const std::string second = f.size() > 1 ? f[1] : std::string();
        std::string_view key = Trim(f[0]);
        if (plat::text::iequals(key, "user")) {
          e.address = second;
        } else if (plat::text::iequals(key, "password")) {
          e.subAddress = withoutQuotes(second);
        } else if (plat::text::iequals(key, "delete")) {
          e.addressKind = plat::text::iequals(Trim(second), "on") ? 0 : 1;
        }
      }
    }
    list.entries.push_back(std::move(e));
    i = j;
  }
  return true;
}

ImportResult ImportAutoDialReplyText(GatewayAutoDialList& list, std::string_view replyBytes,
                                     const std::string& textFile, bool write) {
  list.Clear();
  const std::string text = gatecommon::asUtf8(replyBytes);
  const std::string_view reply = text;
  std::string model, email;
  FindReplyModelAndAddress(reply, model, email);
  if (model == kUnknownModel) return {false, kNoModelMessage};
  if (email.empty()) return {false, kNoEmailMessage};
  auto finish = [&](bool alias) -> ImportResult {
    list.path = textFileSibling(textFile, ".gwa");
    list.model = model;
    list.gatewayEmail = email;
    if (alias) list.gatewayAlias = email;
    list.relayPassword.clear();
    return {!write || list.Write(ListForm::V22), {}};
  };

  size_t begin = reply.find("@begin");
  if (begin == std::string_view::npos) {
    if (model != "KV-5100") return {};
    return finish(false);
  }
  std::string_view section = reply.substr(begin + 6);
  section.remove_prefix(afterOneChar(section, 0));  // the line break
  size_t end = section.find("@end");
  if (end == std::string_view::npos) return {};
  section = TrimLeft(section.substr(0, end));

  const ModelKeyRanges& ranges = KeyRangesFor(model);
  const bool keyNames = IsKeyNameModel(model);
  const bool noEntries = !section.empty() && section[0] == '#' && (section.size() < 2 || section[1] != '#');
  int32_t addressKind = 1;
  if (!noEntries) {
    for (const std::string& line : SplitReplyLines(section)) {
      AutoDialEntry e;
      std::vector<std::string> fields;
      for (size_t start = 0, semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1) {
        fields.push_back(line.substr(start, semi - start));
        if (fields.back().size() > kReplyFieldMax) return {};
      }
      for (size_t k = 0; k < fields.size(); ++k) {
        const std::string& f = fields[k];
        if (f.empty()) continue;
        // Without key names the third field is the address.
        const size_t field = keyNames || k < 2 ? k + 1 : k + 2;
        switch (field) {
          case 1: {
            e.entryNumber = f;
            const int v = DecimalValue(f);
            if (ranges.abbr.contains(v)) {
              e.entryType = kEntryAbbr;
            } else if (ranges.oneTouch.contains(v)) {
              e.entryType = kEntryOneTouch;
            } else if (ranges.program.contains(v)) {
              e.entryType = kEntryProgram;
              e.programKind = kProgramOneTouch;
            } else {
              return {};
            }
            break;
          }
          case 2: e.stationName = f; break;
          case 3: e.keyName = f; break;
          case 4:
            if (holds(f, "#")) {
              addressKind = 1;
              e.address = f[0] == '#' ? f.substr(1) : f;
            } else {
              addressKind = 0;
              e.address = f;
            }
            break;
          case 5: e.subAddress = f; break;
          case 6: e.tsi = f; break;
          default: break;
        }
      }
      e.addressKind = addressKind;
      list.entries.push_back(std::move(e));
    }
  }
  if (!ImportProgramBlocks(list, reply, model)) {
    list.entries.clear();
    return {};
  }
  return finish(true);
}

ImportResult ImportAutoDialReply(GatewayAutoDialList& list, const std::string& textFile) {
  list.Clear();
  std::string reply;
  if (!ReadTextFile(textFile, reply)) return {};
  return ImportAutoDialReplyText(list, reply, textFile);
}

ImportResult ImportParametersReplyText(GatewayParametersList& list, std::string_view reply,
                                       const std::string& textFile, bool write) {
  const std::vector<std::string> lines = SplitReplyLines(gatecommon::asUtf8(reply));
  list.Clear();
  std::string found;
  size_t modelLine = 0;
  if (!FindReplyModel(lines, found, modelLine)) return {false, kNoModelMessage};
  list.signature = kParamsSigV22;
  list.path = textFileSibling(textFile, ".gwp");
  if (found == "KV-5100" || found == "KV-5200") {
    list.model = "KV-5200";
  } else if (found == "RZ-1100" || found == "RZ-1600") {
    list.model = found;
  } else {
    list.model = "RZ-2100";
  }
  const bool domains = IsDomainModel(list.model);
  const char* domainKeyword = domains ? "@relay-domain" : "@domain";

  auto body = [](std::string_view line) { return !line.empty() && line[0] != '#'; };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& head = lines[i];
    enum class Block { None, Select, Sender, Domain, System } block = Block::None;
    if (startsWith(head, "@select-domain")) {
      block = domains ? Block::Select : Block::None;
    } else if (startsWith(head, "@sender")) {
      block = Block::Sender;
    } else if (startsWith(head, domainKeyword)) {
      block = Block::Domain;
    } else if (startsWith(head, "@system")) {
      block = Block::System;
    }
    if (block == Block::None) continue;
    size_t j = i + 1;
    for (; j < lines.size() && !holds(lines[j], "@end"); ++j) {
      const std::string& line = lines[j];
      switch (block) {
        case Block::Select: {
          size_t semi = line.find(';');
          if (body(line) && semi != std::string::npos)
            list.selectableDomains.push_back({line.substr(0, semi), line.substr(semi + 1)});
          break;
        }
        case Block::Sender: {
          if (!body(line)) break;
          std::vector<std::string> f = SplitNonEmpty(line, ';');
          if (f.empty()) break;
          f.resize(std::max<size_t>(f.size(), 3));
          list.senders.push_back({std::string(Trim(f[0])), std::string(Trim(f[1])), std::string(Trim(f[2]))});
          break;
        }
        case Block::Domain: {
          if (!body(line)) break;
          char number[16];
          std::snprintf(number, sizeof number, "%.2d", static_cast<int>(list.relayDomains.size() + 1));
          list.relayDomains.push_back({number, line});
          break;
        }
        case Block::System: {
          std::vector<std::string> f = SplitNonEmpty(line, ';');
          if (f.empty()) break;
          const std::string second = f.size() > 1 ? f[1] : std::string();
          std::string_view key = Trim(f[0]);
          if (plat::text::iequals(key, "domain")) {
            list.defaultDomain = second;
          } else if (plat::text::iequals(key, "manager")) {
            list.managerEmail = second;
          } else if (plat::text::iequals(key, "relay")) {
            list.relayPassword = withoutQuotes(second);
          } else if (plat::text::iequals(key, "remote")) {
            list.remotePassword = withoutQuotes(second);
          }
          break;
        }
        case Block::None: break;
      }
    }
    i = j;
  }

  struct InfoKey {
    const char* label;
    std::string GatewayParametersList::*field;
  };
  static constexpr InfoKey kInfoKeys[] = {
      {"EMAIL", &GatewayParametersList::machineEmail},
      {"IP ADDRESS", &GatewayParametersList::ipAddress},
      {"SUBNET MASK", &GatewayParametersList::subnetMask},
      {"SMTP SERVER", &GatewayParametersList::smtpServer},
      {"DEF.ROUTER", &GatewayParametersList::defaultRouter},
      {"DNS SERVER", &GatewayParametersList::dnsServer},
      {"POP SERVER", &GatewayParametersList::popServer},
      {"POP USER NAME", &GatewayParametersList::popUserName},
  };
  for (const std::string& line : lines) {
    if (line[0] != '#') continue;
    for (const InfoKey& k : kInfoKeys) {
      if (holds(line, k.label)) {
        list.*k.field = afterColon(line);
        break;
      }
    }
  }
  list.senderCount = static_cast<int32_t>(list.senders.size());
  list.domainCount = static_cast<int32_t>(list.relayDomains.size());
  list.selectableDomainCount = static_cast<int32_t>(list.selectableDomains.size());
  list.deletedCount = 0;
  return {!write || list.Write(), {}};
}

ImportResult ImportParametersReply(GatewayParametersList& list, const std::string& textFile) {
  list.Clear();
  std::string reply;
  if (!ReadTextFile(textFile, reply)) return {};
  return ImportParametersReplyText(list, reply, textFile);
}

}  // namespace gatedesk
