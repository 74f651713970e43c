#pragma once
// Capability negotiation: DG_CONTROL / DAT_CAPABILITY routed by message and
// capability to one handler, with the state rules, the feeder rule and the
// container checks of a set done once for all of them.
#include "containers.h"
#include "session.h"

#include <span>

namespace scansource {

// One capability's handler for every message it takes; `in` is the checked
// container of a MSG_SET, null for the others.  It sets the session's codes
// and, for the get and reset messages, the reply container.
using CapHandler = void (*)(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in);

// Message bits of a row.
inline constexpr uint8_t kGet = 1, kGetCurrent = 2, kGetDefault = 4, kSet = 8, kReset = 16;
inline constexpr uint8_t kGets = kGet | kGetCurrent | kGetDefault;
inline constexpr uint8_t kAllMessages = kGets | kSet | kReset;
// Container bits of a set.
inline constexpr uint8_t kOneValue = 1, kEnumeration = 2, kArray = 4;

struct CapRow {
  TW_UINT16 cap;
  uint8_t messages;        // the messages it takes; any other is TWCC_BADCAP
  uint8_t feederMessages;  // those that need the feeder enabled first
  uint8_t setContainers;   // the container types a set takes
  CapHandler handler;
};

// The rows of the capabilities whose values the source keeps, and of those
// that ScanHost's scan settings hold.
std::span<const CapRow> OwnValueCaps();
std::span<const CapRow> ScanSettingCaps();

// The handler of DAT_CAPABILITY.
void TwnIfCapability(TwnIfSession& s, TW_UINT16 msg, TW_CAPABILITY& cap);

// The values at the load: the feeder as drvcfg.cfg gives it and the
// configured file formats.
TwnIfCapValues InitialCapValues(uint8_t feederPresent, const CapEnum& fileFormats);

// The answer of a get or reset: success with the reply built, or
// TWCC_LOWMEMORY when it could not be allocated.
void SendReply(TwnIfSession& s, bool built);

}  // namespace scansource
