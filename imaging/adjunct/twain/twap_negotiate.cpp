// Capability negotiation before a scan: ask the source's current value, set
// the wanted one when the source offers it.
#include <cstring>

#include "twap_state.h"

namespace adjunct::twap {

namespace {

// One capability to negotiate: its id and item type, the wanted value as
// the 32 bits a container carries (and as a float for fixed-point types).
struct CapRequest {
  TW_UINT16 cap;
  TW_UINT16 type;
  TW_UINT32 bits;
  float value;
  TW_UINT16 askContainer;  // the container type MSG_GET asks for
  bool onlyTrueOneValue;   // the feeder pair: accepted only as a one-value TRUE
};

CapRequest integerRequest(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  return CapRequest{cap, type, value, 0.0f, TWON_DONTCARE16, false};
}

CapRequest fixedRequest(TW_UINT16 cap, float value) {
  return CapRequest{cap, TWTY_FIX32, twFix32Bits(twFloatToFix32(value)), value, TWON_DONTCARE16, false};
}

CapRequest feederRequest(TW_UINT16 cap) { return CapRequest{cap, TWTY_BOOL, 1, 0.0f, TWON_ONEVALUE, true}; }

// The item of `size` bytes at `p`, as the low bits of a container word.
TW_UINT32 itemAt(const uint8_t* p, size_t size) {
  TW_UINT32 v = 0;
  std::memcpy(&v, p, size < 4 ? size : 4);
  return v;
}

bool itemMatches(const CapRequest& r, TW_UINT32 item) {
  if (r.type == TWTY_FIX32) return twFix32ToFloat(twFix32FromBits(item)) == r.value;
  size_t size = twItemSize(r.type);
  TW_UINT32 mask = size >= 4 ? 0xffffffffu : (1u << (8 * size)) - 1;
  return (item & mask) == (r.bits & mask);
}

// The walk from MinValue in steps of StepSize up to MaxValue, in the
// fixed-point values themselves (so it is exact and ends at once however
// long the range).  A step of 0 or less walks nowhere: only MinValue.
bool rangeMeets(const CapRequest& r, const TW_RANGE& range) {
  auto fixed = [](TW_UINT32 bits) {
    TW_FIX32 f = twFix32FromBits(bits);
    return int64_t(f.Whole) * 65536 + int64_t(f.Frac);
  };
  auto asFloat = [](int64_t v) {
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(v >> 16);
    f.Frac = static_cast<TW_UINT16>(v & 0xffff);
    return twFix32ToFloat(f);
  };
  int64_t lo = fixed(range.MinValue), hi = fixed(range.MaxValue), step = fixed(range.StepSize);
  if (asFloat(lo) == r.value) return true;
  if (step <= 0) return false;
  int64_t wanted = fixed(r.bits);
  int64_t k = (wanted - lo) / step;
  for (int64_t n : {k - 1, k, k + 1}) {
    int64_t v = lo + n * step;
    if (n >= 0 && v <= hi && asFloat(v) == r.value) return true;
  }
  return false;
}

bool containerAccepts(const CapRequest& r, const TW_CAPABILITY& cap) {
  size_t held = twGlobalSize(cap.hContainer);
  const auto* bytes = static_cast<const uint8_t*>(twGlobalLock(cap.hContainer));
  if (!bytes) return false;
  bool accepted = false;
  size_t item = twItemSize(r.type);
  if (cap.ConType == TWON_ONEVALUE && held >= sizeof(TW_ONEVALUE)) {
    TW_ONEVALUE one;
    std::memcpy(&one, bytes, sizeof one);
    accepted = one.ItemType == r.type && itemMatches(r, one.Item);
    if (r.onlyTrueOneValue) accepted = one.ItemType == TWTY_BOOL && static_cast<TW_UINT16>(one.Item) != 0;
  } else if (r.onlyTrueOneValue) {
    accepted = false;
  } else if (cap.ConType == TWON_ENUMERATION && held >= kTwEnumerationHeader) {
    TW_ENUMERATION head;
    std::memcpy(&head, bytes, kTwEnumerationHeader);
    // Only the items the container really holds.
    uint64_t count = item ? (held - kTwEnumerationHeader) / item : 0;
    if (head.NumItems < count) count = head.NumItems;
    if (head.ItemType == r.type) {
      for (uint64_t i = 0; i < count && !accepted; ++i) {
        accepted = itemMatches(r, itemAt(bytes + kTwEnumerationHeader + i * item, item));
      }
    }
  } else if (cap.ConType == TWON_RANGE && r.type == TWTY_FIX32 && held >= sizeof(TW_RANGE)) {
    TW_RANGE range;
    std::memcpy(&range, bytes, sizeof range);
    accepted = range.ItemType == TWTY_FIX32 && rangeMeets(r, range);
  }
  twGlobalUnlock(cap.hContainer);
  return accepted;
}

// MSG_SET with a one-value container of the wanted value: 1 on success, else 0.
int setOneValue(const CapRequest& r) {
  TW_HANDLE h = twGlobalAlloc(sizeof(TW_ONEVALUE));
  if (!h) return 0;
  auto* one = static_cast<TW_ONEVALUE*>(twGlobalLock(h));
  one->ItemType = r.type;
  one->Item = r.bits;
  twGlobalUnlock(h);
  TW_CAPABILITY cap{r.cap, TWON_ONEVALUE, h};
  TW_UINT16 rc = twapToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  twGlobalFree(h);
  return rc == TWRC_SUCCESS ? 1 : 0;
}

// 1 set, 0 the source does not offer the value, -1 a TWAIN error.
int negotiateOne(const CapRequest& r) {
  TW_CAPABILITY cap{r.cap, r.askContainer, nullptr};
  TW_UINT16 rc = twapToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
  if (rc != TWRC_SUCCESS) {
    if (cap.hContainer) twGlobalFree(cap.hContainer);
    TW_STATUS status{};
    twapToSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode == TWCC_SUCCESS || status.ConditionCode == TWCC_BADCAP ? 0 : -1;
  }
  bool accepted = containerAccepts(r, cap);
  twGlobalFree(cap.hContainer);
  return accepted ? setOneValue(r) : 0;
}

int scanOperation(const char* trace, const CapRequest& r) {
  twapTrace(trace);
  return negotiateOne(r);
}

}  // namespace

bool twapNegotiate(HWND owner) {
  TwapState& s = twapState();
  const TWAP_SCANPARAM& p = *s.scanParam;
  struct Row {
    uint16_t nego;
    uint16_t action;
    int kind;
    int (*run)(const TWAP_SCANPARAM&);
  };
  const Row rows[] = {
      {p.wPixelTypeNego, p.wPixelTypeFailAction, 3,
       [](const TWAP_SCANPARAM& q) {
         return scanOperation("\t\tTwain interface : TWAPScanPixelType()",
                              integerRequest(ICAP_PIXELTYPE, TWTY_UINT16, q.wPixelType));
       }},
      {p.wResolutionNego, p.wResolutionFailAction, 4,
       [](const TWAP_SCANPARAM& q) {
         int r = scanOperation("\t\tTwain interface : TWAPScanUnits()",
                               integerRequest(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES));
         if (r == 1)
           r = scanOperation("\t\tTwain interface : TWAPScanXResolution()",
                             fixedRequest(ICAP_XRESOLUTION, q.fXResolution));
         if (r == 1)
           r = scanOperation("\t\tTwain interface : TWAPScanYResolution()",
                             fixedRequest(ICAP_YRESOLUTION, q.fYResolution));
         return r;
       }},
      {p.wPixelFlavorNego, p.wPixelFlavorFailAction, 5,
       [](const TWAP_SCANPARAM& q) {
         return scanOperation("\t\tTwain interface : TWAPScanPixelFlavor()",
                              integerRequest(ICAP_PIXELFLAVOR, TWTY_UINT16, q.wPixelFlavor));
       }},
      {p.wPageCountNego, p.wPageCountFailAction, 6,
       [](const TWAP_SCANPARAM& q) {
         twapTrace("\t\tTwain interface : TWAPScanPageCount()");
         return setOneValue(integerRequest(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(q.nPageCount)));
       }},
      {p.wThresholdNego, p.wThresholdFailAction, 7,
       [](const TWAP_SCANPARAM& q) {
         return scanOperation("\t\tTwain interface : TWAPScanThreshold()", fixedRequest(ICAP_THRESHOLD, q.fThreshold));
       }},
      {p.wFeederNego, p.wFeederFailAction, 8,
       [](const TWAP_SCANPARAM&) {
         int r = scanOperation("\t\tTwain interface : TWAPScanFeederEnabled()", feederRequest(CAP_FEEDERENABLED));
         if (r == 1) r = scanOperation("\t\tTwain interface : TWAPScanAutoEnabled()", feederRequest(CAP_AUTOFEED));
         return r;
       }},
  };
  for (const Row& row : rows) {
    if (row.nego != 1) continue;
    int answer = row.run(p);
    if (answer != 1 && row.action == 3) {
      twapShowWarning(owner, answer == -1 ? 2 : row.kind);
      twapCloseAll(owner);
      twapScanEnd(owner);
      return false;
    }
  }
  return true;
}

}  // namespace adjunct::twap
