#pragma once
// The checks and texts the auto-dial and parameters dialogs share: entry
// numbers against a model's ranges, the address checks, group member lists
// and the characters a mailed script cannot carry.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ModelKeyRanges.h>

#include <string>
#include <string_view>
#include <vector>

namespace gatedesk {

// The range of an entry type (kEntryAbbr, kEntryOneTouch, kEntryProgram).
KeyRange RangeOfType(const ModelKeyRanges& ranges, int entryType);
// The entry type whose range holds `value` (ABBR first), -1 for none.
int EntryTypeOfNumber(const ModelKeyRanges& ranges, int value);
// The refusal of a number outside its type's range, "" when it is inside.
std::string CheckEntryNumber(std::string_view model, int entryType, int value);
// True for an entry a group may hold: its number in the model's member
// range, or a One-Touch program key whatever its number.
bool IsGroupMember(const ModelKeyRanges& ranges, const AutoDialEntry& entry);

// Exactly one "@", not first (an auto-dial entry's address).
bool EntryEmailValid(std::string_view s);
// Exactly one "@", neither first nor last (a sender's address).
bool SenderEmailValid(std::string_view s);
// Digits, "-", "*" and "#" only.
bool PhoneCharsValid(std::string_view s);
// A gateway machine address: an "@", a ".", the last "." neither first nor
// last, the first "." not first.
bool GatewayAddressValid(std::string_view s);

// The member values of a stored member list ("001, 003 - 005"); a range
// whose first number is not below its second gives none.
std::vector<int> ExpandMemberList(std::string_view list);
// The member list of these values in their order: runs of consecutive
// values as "%.3d - %.3d", single values "%.3d", separated by ", ".
std::string ComposeMemberList(const std::vector<int>& values);

// True when a value holds a character the remote-operation script cannot
// carry: ";" separates its fields and a line break ends its lines.
bool BreaksScript(std::string_view s);
// The refusal of such a value.
inline constexpr const char* kScriptBreakMessage = "Characters ';' and line breaks are not allowed.";

// Number texts as they are stored.
std::string EntryNumberText(int value);   // "%.3d"
std::string SenderNumberText(int value);  // "%.2d"

}  // namespace gatedesk
