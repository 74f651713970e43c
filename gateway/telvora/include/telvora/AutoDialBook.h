#pragma once
// The auto-dial address book's rules: which entries of a list show as
// stations or groups by the list's model, the auto-dial address a chosen
// entry is mailed to, the expansion of a group's member list into names,
// the masked address of the properties dialog and the removal of chosen
// rows by position.
#include <telvora/AutoDialFiles.h>
#include <telvora/Recipients.h>

#include <cstddef>
#include <string>
#include <vector>

namespace telvora {

inline constexpr const char* kNoNameEntry =
    "You attempted to use an entry that contains no 'Name'.  \nPlease fix this entry using Telvora Gateway Manager.";

// "%s#*%.3d@%s": relay password, entry number, the gateway address's part
// after its first "@" (the whole address without one).
std::string BuildAutoDialAddress(const AutoDialList& list, int number);
// The station name of the first entry numbered `number` (case ignored).
std::string FindNameByNumber(const AutoDialList& list, const std::string& number);
// "001, 003-005" into names: ranges lo-hi (lo < hi) as "%.3d" numbers,
// every element replaced by its station name when it has one.
std::vector<std::string> ExpandGroupMembers(const std::string& memberList, const AutoDialList& list);

struct BookRow {
  std::string name;
  std::string second;  // the address, or "Group"
  bool group = false;
  size_t entry = 0;  // position in the list's entries
};
// The rows of the names list, sorted by name (case ignored, equal names
// in file order).
std::vector<BookRow> BookRows(const AutoDialList& list);

// The record a chosen row becomes.
AutoDialRecipient MakeAutoDialRecipient(const AutoDialList& list, const AutoDialEntry& entry,
                                        const std::string& listName);

// The relay-password part (before "#*") as asterisks.
std::string MaskRelayPassword(const std::string& address);

// Removes the rows at the selected positions (ascending) from `rows`.
template <typename T>
void RemoveSelectedRows(std::vector<T>& rows, const std::vector<int>& selected) {
  for (size_t k = 0; k < selected.size(); ++k) {
    const long at = static_cast<long>(selected[k]) - static_cast<long>(k);
    if (at >= 0 && static_cast<size_t>(at) < rows.size()) rows.erase(rows.begin() + at);
  }
}

// What the station properties dialog shows for a row.
struct StationProperties {
  std::string name, address;
  std::string nameLabel = "Station Name:";
  std::string addressLabel = "Email/Phone #:";
  std::vector<std::string> members;
};
StationProperties StationPropertiesFor(const BookRow& row, const AutoDialList& list);
// What the auto-dial properties dialog shows for a record.
struct AutoDialProperties {
  std::string listName, name, address, maskedAutoDialAddress;
  std::string nameLabel = "Station Name:";
  std::string addressLabel = "Email/Phone #:";
  std::vector<std::string> members;
};
AutoDialProperties AutoDialPropertiesFor(const AutoDialRecipient& record);

}  // namespace telvora
