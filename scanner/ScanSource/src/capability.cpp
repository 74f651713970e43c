/*
 * Answers capability requests. TwnIfCapability finds the capability's row, refuses what the row,
 * the feeder or the session's state does not allow, and passes the rest to the row's handler. The
 * first check that fails decides the condition code, so their order is part of the behaviour. The
 * list of supported capabilities also numbers the Extended flags, which a set of CAP_EXTENDEDCAPS
 * writes and the state check reads.
 */
#include "capability.h"

#include <plat/bytes.h>

#include <algorithm>
#include <array>

namespace scansource {

namespace {

// The supported capabilities in the order CAP_SUPPORTEDCAPS lists them; a
// capability's position here is its bit among the Extended flags.
constexpr std::array<TW_UINT16, kSupportedCapCount> kSupported = {
    CAP_AUTOFEED,        CAP_CLEARPAGE,       CAP_EXTENDEDCAPS,  CAP_FEEDERENABLED,    CAP_FEEDERLOADED,
    CAP_FEEDPAGE,        CAP_INDICATORS,      CAP_REWINDPAGE,    CAP_SUPPORTEDCAPS,    CAP_UICONTROLLABLE,
    CAP_XFERCOUNT,       ICAP_BITDEPTH,       ICAP_BITORDER,     ICAP_COMPRESSION,     ICAP_IMAGEFILEFORMAT,
    ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH,  ICAP_PIXELFLAVOR,  ICAP_PIXELTYPE,       ICAP_PLANARCHUNKY,
    ICAP_THRESHOLD,      ICAP_UNITS,          ICAP_XFERMECH,     ICAP_XRESOLUTION,     ICAP_YRESOLUTION,
};

// Gives -1 for a capability outside the list, so callers test the sign before using the result as
// a bit number.
int supportedPosition(TW_UINT16 cap) {
  const auto at = std::find(kSupported.begin(), kSupported.end(), cap);
  return at == kSupported.end() ? -1 : static_cast<int>(at - kSupported.begin());
}

void supportedCaps(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16, const Container*) {
  // Widened because ReplyArray is handed 32-bit items, even for a reply of TWTY_UINT16.
  const std::array<TW_UINT32, kSupportedCapCount> items = [] {
    std::array<TW_UINT32, kSupportedCapCount> a{};
    std::copy(kSupported.begin(), kSupported.end(), a.begin());
    return a;
  }();
  SendReply(s, ReplyArray(cap, TWTY_UINT16, items));
}

// The old entries of ExtendedCaps stay in place; only the first ExtendedCount of them are valid.
void clearExtended(TwnIfCapValues& v) {
  v.ExtendedCount = 0;
  v.Extended.reset();
}

void extendedCaps(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  TwnIfCapValues& v = s.CapValues;
  if (msg == MSG_SET) {
    // Checked before the list is cleared, so a container of the wrong item type leaves the earlier
    // list as it was.
    if (in->itemType() != TWTY_UINT16) return s.Fail(TWCC_BADVALUE);
    clearExtended(v);
    bool all = true;
    for (TW_UINT32 i = 0; i < in->numItems(); ++i) {
      const TW_UINT16 c = plat::bytes::le16(in->item(i));
      const int at = supportedPosition(c);
      // Unknown and repeated capabilities are skipped, which also keeps ExtendedCount within
      // kSupportedCapCount however many items come in. ICAP_UNITS sent twice is stored once and
      // the set ends with TWRC_CHECKSTATUS.
      if (at < 0 || v.Extended[static_cast<size_t>(at)]) {
        all = false;
        continue;
      }
      v.Extended.set(static_cast<size_t>(at));
      v.ExtendedCaps[v.ExtendedCount++] = c;
    }
    s.Succeed();
    if (!all) s.ReturnCode = TWRC_CHECKSTATUS;
    return;
  }
  // A reset goes on to the reply below and so answers with the empty list; the gets answer with
  // the list as it stands.
  if (msg == MSG_RESET) clearExtended(v);
  TW_UINT32 items[kSupportedCapCount];
  std::copy(v.ExtendedCaps, v.ExtendedCaps + v.ExtendedCount, items);
  SendReply(s, ReplyArray(cap, TWTY_UINT16, std::span(items, v.ExtendedCount)));
}

constexpr CapRow kNegotiationRows[] = {
    {CAP_SUPPORTEDCAPS, kGet | kGetCurrent, 0, 0, supportedCaps},
    {CAP_EXTENDEDCAPS, kGet | kGetCurrent | kSet | kReset, 0, kArray, extendedCaps},
};

const CapRow* findRow(TW_UINT16 cap) {
  for (std::span<const CapRow> rows : {std::span<const CapRow>(kNegotiationRows), OwnValueCaps(), ScanSettingCaps()})
    for (const CapRow& r : rows)
      if (r.cap == cap) return &r;
  return nullptr;
}

uint8_t messageBit(TW_UINT16 msg) {
  switch (msg) {
    case MSG_GET: return kGet;
    case MSG_GETCURRENT: return kGetCurrent;
    case MSG_GETDEFAULT: return kGetDefault;
    case MSG_SET: return kSet;
    case MSG_RESET: return kReset;
    default: return 0;
  }
}

// Gets pass in states 4 to 7 and a reset in state 4 only. A set passes in state 4, and in 5 or 6
// only for a capability the application named through CAP_EXTENDEDCAPS: ICAP_XRESOLUTION in state
// 5 is refused until its flag is set.
bool stateAllows(const TwnIfSession& s, uint8_t bit, TW_UINT16 cap) {
  if (bit & kGets) return s.State >= 4 && s.State <= 7;
  if (bit == kReset) return s.State == 4;
  if (s.State == 4) return true;
  const int at = supportedPosition(cap);
  return (s.State == 5 || s.State == 6) && at >= 0 && s.CapValues.Extended[static_cast<size_t>(at)];
}

// An unknown container type gives 0, which matches no row and is therefore refused.
uint8_t containerBit(TW_UINT16 conType) {
  switch (conType) {
    case TWON_ONEVALUE: return kOneValue;
    case TWON_ENUMERATION: return kEnumeration;
    case TWON_ARRAY: return kArray;
    default: return 0;
  }
}

}  // namespace

void SendReply(TwnIfSession& s, bool built) {
  if (built) s.Succeed();
  else s.Fail(TWCC_LOWMEMORY);
}

void TwnIfCapability(TwnIfSession& s, TW_UINT16 msg, TW_CAPABILITY& cap) {
  const uint8_t bit = messageBit(msg);
  if (!bit) return s.Fail(TWCC_BADPROTOCOL);
  const CapRow* row = findRow(cap.Cap);
  if (!row || !(row->messages & bit)) return s.Fail(TWCC_BADCAP);
  if ((row->feederMessages & bit) && s.CapValues.FeederEnabled != 1) return s.Fail(TWCC_BADCAP);
  if (!stateAllows(s, bit, cap.Cap)) return s.Fail(TWCC_SEQERROR);
  if (bit != kSet) {
    // Cleared first, so that a reply that cannot be built does not leave the caller's old handle
    // in place.
    cap.hContainer = nullptr;
    return row->handler(s, cap, msg, nullptr);
  }
  // The application's container comes from another module: its handle,
  // types and size are checked before anything of it is read.
  if (!(row->setContainers & containerBit(cap.ConType))) return s.Fail(TWCC_BADVALUE);
  const void* block = cap.hContainer ? twGlobalLock(cap.hContainer) : nullptr;
  if (!block) return s.Fail(TWCC_BADVALUE);
  Container in;
  if (CheckContainer(block, twGlobalSize(cap.hContainer), cap.ConType, in)) row->handler(s, cap, msg, &in);
  else s.Fail(TWCC_BADVALUE);
  // Reached after a refused container too, so each successful lock is paired with one unlock, and
  // only once the handler is finished.
  twGlobalUnlock(cap.hContainer);
}

TwnIfCapValues InitialCapValues(uint8_t feederPresent, const CapEnum& fileFormats) {
  TwnIfCapValues v;
  v.FeederPresent = feederPresent;
  // Only the value 1 switches the feeder on; 0, 2 or 255 leave it off.
  v.FeederEnabled = v.FeederEnabledDefault = feederPresent == 1 ? 1 : 0;
  const auto list = [](std::initializer_list<TW_UINT16> items) {
    CapEnum e;
    for (TW_UINT16 i : items) e.ItemList[e.NumItems++] = i;
    return e;
  };
  v.BitOrderList = list({TWBO_MSBFIRST});
  v.CompressionList = list({TWCP_NONE});
  v.ImageFileFormatList = fileFormats;
  v.PixelFlavorList = list({TWPF_CHOCOLATE, TWPF_VANILLA});
  v.PlanarChunkyList = list({TWPC_CHUNKY});
  v.UnitsList = list({TWUN_INCHES, TWUN_CENTIMETERS});
  v.XferMechList = list({TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY});
  return v;
}

}  // namespace scansource
