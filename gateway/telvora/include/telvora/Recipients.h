#pragma once
// The send client's recipients: one RecipientEntry per name shown in a
// recipient field, the rules that keep a field's text and its entry list in
// step (tokens at ";", entries kept when their text still matches, their
// character positions in the rewritten field), and the e-mail shape test.
// These rules need no window; CAddressEdit applies them to its field.
#include <gatecommon/AutoDialList.h>
#include <vornaddrbook/VornAddr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telvora {

// The send client's own kind for auto-dial recipients (no address-book kind).
inline constexpr int32_t kKindAutoDial = 2;

// An entry of a gateway's auto-dial list chosen as a recipient.
struct AutoDialRecipient {
  std::string name;         // the station or group name shown
  std::string entryNumber;  // "%.3d" text
  std::string mailAddress;  // the auto-dial address the mail goes to
  std::string gatewayName;  // the list's name (the gateway it is registered under)
  std::vector<std::string> memberNames;  // a group's members
  gatedesk::AutoDialEntry entry;         // the list entry it was made from
  bool operator==(const AutoDialRecipient&) const = default;
};

struct RecipientEntry {
  int32_t kind = ADDRTYPE_IFAX;
  int32_t first = -1;
  int32_t last = -1;
  int32_t resolved = 0;
  // Kinds 0, 1, 3: the address; kind 2: the auto-dial record.  Either may be empty.
  std::unique_ptr<CVornAddr> addr;
  std::unique_ptr<AutoDialRecipient> autoDial;

  RecipientEntry() = default;
  RecipientEntry(const RecipientEntry& other);
  RecipientEntry& operator=(const RecipientEntry& other);
  RecipientEntry(RecipientEntry&&) noexcept = default;
  RecipientEntry& operator=(RecipientEntry&&) noexcept = default;

  // Deletes the value and resets the entry (kind 1, not placed, not resolved).
  void Free();
  bool HasValue() const { return addr || autoDial; }
  // An entry holding a copy of an address of its own kind.
  static RecipientEntry FromAddress(const CVornAddr& address, bool isResolved);
  static RecipientEntry FromAutoDial(const AutoDialRecipient& record);
};

using RecipientList = std::vector<RecipientEntry>;

// The alias of the address (kinds 0, 1, 3), the auto-dial name (kind 2),
// empty without a value.
std::string GetRecipientDisplayText(const RecipientEntry& entry);

// Contains "@" and a "." whose first occurrence is not the first character
// and whose last occurrence is neither the first nor the last.
bool LooksLikeEmailAddress(std::string_view text);

// The text's pieces between ";", blanks trimmed, empty pieces dropped.
std::vector<std::string> TokeniseRecipients(std::string_view text);

// Character count of a UTF-8 text as the field counts positions.
int32_t FieldLength(std::string_view text);

// Brings the list in step with the field's text: entries whose display
// text still matches their token (without regard to case) stay; other
// tokens become new unresolved Internet-fax entries; then every entry gets
// its position in the text the field is rewritten to.
void ReconcileRecipients(RecipientList& list, std::string_view fieldText);

// Places the entries one after another, separated by "; ".
void PlaceRecipients(RecipientList& list);

// The first entry whose positions hold `position` (first <= position <=
// last), -1 when none.
int FindEntryAt(const RecipientList& list, int32_t position);

}  // namespace telvora
