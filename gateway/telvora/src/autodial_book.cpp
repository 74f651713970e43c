// The auto-dial address book's rules.
#include <telvora/AutoDialBook.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace telvora {

namespace {

// Turns a loaded auto-dial list into what the dialogs show and what a chosen recipient carries.
// BookRows filters and sorts the entries for display, MakeAutoDialRecipient makes a self-contained
// record of a chosen one, and the two properties functions prepare the texts for a station or for
// such a record. Group members are expanded by ExpandGroupMembers, which relies on
// FindNameByNumber to put names in place of numbers.
std::string trimBookText(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string threeDigits(long n) {
  char buf[32];
  // The precision pads with zeros and never cuts: 7 becomes 007 and 1234 stays 1234.
  std::snprintf(buf, sizeof buf, "%.3ld", n);
  return buf;
}

bool isExtendedModel(const std::string& model) {
  return model == "KV-5200" || model == "RZ-1100" || model == "RZ-1600" || model == "RZ-2100";
}

}  // namespace

std::string BuildAutoDialAddress(const AutoDialList& list, int number) {
  // The domain is what follows the first @ of the gateway's address, or the whole text if it has
  // none. Number 7 puts `#*007@` between the relay password and that domain.
  const size_t at = list.gatewayEmail.find('@');
  const std::string domain = at == std::string::npos ? list.gatewayEmail : list.gatewayEmail.substr(at + 1);
  char buf[32];
  std::snprintf(buf, sizeof buf, "#*%.3d@", number);
  return list.relayPassword + buf + domain;
}

std::string FindNameByNumber(const AutoDialList& list, const std::string& number) {
  for (const AutoDialEntry& e : list.entries) {
    if (strcasecmp(e.entryNumber.c_str(), number.c_str()) == 0) return e.stationName;
  }
  return {};
}

std::vector<std::string> ExpandGroupMembers(const std::string& memberList, const AutoDialList& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The comparison includes the end position, so a trailing comma yields one more, empty piece,
  // which is skipped. The last piece sets `start` to size + 1, which ends the loop.
  while (start <= memberList.size()) {
    size_t end = memberList.find(',', start);
    if (end == std::string::npos) end = memberList.size();
    const std::string piece = trimBookText(std::string_view(memberList).substr(start, end - start));
    if (const size_t dash = piece.find('-'); dash != std::string::npos) {
      const long lo = std::strtol(piece.substr(0, dash).c_str(), nullptr, 10);
      const long hi = std::strtol(piece.substr(dash + 1).c_str(), nullptr, 10);
      // A range adds numbers only if it rises: 5-7 gives 005, 006 and 007, while 7-5 gives
      // nothing.
      for (long n = lo; lo < hi && n <= hi; ++n) out.push_back(threeDigits(n));
    } else if (!piece.empty()) {
      out.push_back(piece);
    }
    start = end + 1;
  }
  for (std::string& name : out) {
    name = trimBookText(name);
    // Numbers are matched as text, so the padded 005 finds an entry stored as 005 but not one
    // stored as 5. A member without a match, or whose station has no name, keeps its number.
    if (std::string station = FindNameByNumber(list, name); !station.empty()) name = std::move(station);
  }
  return out;
}

std::vector<BookRow> BookRows(const AutoDialList& list) {
  std::vector<BookRow> rows;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const AutoDialEntry& e = list.entries[i];
    // The model decides which entries are left out, and a model not named here gives no rows. Each
    // row keeps its entry's index `i`, which still leads back to the list after skipping and
    // sorting.
    if (list.model == "KV-5100") {
      if (!e.address.empty() && e.address.front() == '#') continue;
      rows.push_back({e.stationName, e.address, false, i});
    } else if (isExtendedModel(list.model)) {
      if (e.programKind == gatedesk::kProgramPop) continue;
      if (e.programKind == gatedesk::kProgramGroup) {
        rows.push_back({e.stationName, "Group", true, i});
      } else {
        rows.push_back({e.stationName, e.address, false, i});
      }
    }
  }
  // The sort ignores case and is stable, so stations with equal names stay in the order of the
  // list.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const BookRow& a, const BookRow& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
  return rows;
}

AutoDialRecipient MakeAutoDialRecipient(const AutoDialList& list, const AutoDialEntry& entry,
                                        const std::string& listName) {
  AutoDialRecipient r;
  r.name = entry.stationName;
  r.entryNumber = entry.entryNumber;
  r.gatewayName = listName;
  r.entry = entry;
  // Members are expanded now, while the list is at hand, so the record can be shown after another
  // list has been loaded.
  if (entry.programKind == gatedesk::kProgramGroup) r.memberNames = ExpandGroupMembers(entry.memberList, list);
  r.mailAddress = BuildAutoDialAddress(list, std::atoi(entry.entryNumber.c_str()));
  return r;
}

std::string MaskRelayPassword(const std::string& address) {
  const size_t mark = address.find("#*");
  if (mark == std::string::npos) return address;
  // One star replaces each character before the first `#*`: `abc#*007` becomes `***#*007`. An
  // address without that mark is returned unchanged.
  return std::string(mark, '*') + address.substr(mark);
}

StationProperties StationPropertiesFor(const BookRow& row, const AutoDialList& list) {
  StationProperties p;
  if (row.entry >= list.entries.size()) return p;
  const AutoDialEntry& e = list.entries[row.entry];
  const int v = std::atoi(e.entryNumber.c_str());
  // This test comes before the group test, so a group numbered 0 to 1032 is shown as a plain
  // station. An empty entry number reads as 0 and falls here too.
  if ((v >= 0 && v < 1033) || e.programKind == gatedesk::kProgramOneTouch) {
    p.name = row.name;
    p.address = e.address;
  } else if (e.programKind == gatedesk::kProgramGroup) {
    p.name = row.name;
    p.nameLabel = "Group Name:";
    p.addressLabel = "Group Members :";
    p.members = ExpandGroupMembers(e.memberList, list);
  }
  return p;
}

AutoDialProperties AutoDialPropertiesFor(const AutoDialRecipient& record) {
  AutoDialProperties p;
  p.listName = record.gatewayName;
  p.name = record.name;
  p.maskedAutoDialAddress = MaskRelayPassword(record.mailAddress);
  // Unlike StationPropertiesFor, this goes by the program kind alone and needs no list, since the
  // record already holds the member names.
  if (record.entry.programKind == gatedesk::kProgramGroup) {
    p.nameLabel = "Group Name:";
    p.addressLabel = "Group Members :";
    p.members = record.memberNames;
  } else {
    p.address = record.entry.address;
  }
  return p;
}

}  // namespace telvora
