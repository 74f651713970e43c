// The capabilities whose values the source keeps itself: the feeder group,
// indicators, the UI flag, the transfer count and the enumerated image
// capabilities.  None of them asks ScanHost.
#include "capability.h"
#include "log.h"

#include <algorithm>

namespace scansource {

namespace {

void answerBool(TwnIfSession& s, TW_CAPABILITY& cap, TW_BOOL value) {
  SendReply(s, ReplyOneValue(cap, TWTY_BOOL, value));
}

// A boolean the source stores: get, default, set through the reader (with
// `accept` saying which values it takes) and reset.
void storedBool(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in, TW_BOOL& value,
                TW_BOOL byDefault, bool (*accept)(const TwnIfSession&, TW_UINT16)) {
  switch (msg) {
    case MSG_GETDEFAULT: return answerBool(s, cap, byDefault);
    case MSG_RESET: value = byDefault; return answerBool(s, cap, value);
    case MSG_SET: {
      TW_UINT16 v = 0;
      if (!TwnIfContainerToUInt16(v, *in) || !accept(s, v)) return s.Fail(TWCC_BADVALUE);
      value = v;
      return s.Succeed();
    }
    default: return answerBool(s, cap, value);
  }
}

bool anyValue(const TwnIfSession&, TW_UINT16) { return true; }

void feederEnabled(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  TwnIfCapValues& v = s.CapValues;
  // Without a feeder only "disabled" can be set.
  const auto accept = [](const TwnIfSession& ss, TW_UINT16 value) {
    return ss.CapValues.FeederPresent == 1 || value == 0;
  };
  storedBool(s, cap, msg, in, v.FeederEnabled, v.FeederEnabledDefault, accept);
}

void autoFeed(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  storedBool(s, cap, msg, in, s.CapValues.AutoFeed, s.CapValues.AutoFeedDefault, anyValue);
}

void indicators(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  // The source always shows its progress: only TRUE can be set.
  const auto accept = [](const TwnIfSession&, TW_UINT16 value) { return value == 1; };
  storedBool(s, cap, msg, in, s.CapValues.Indicators, s.CapValues.IndicatorsDefault, accept);
}

// CAP_FEEDERLOADED, CAP_CLEARPAGE, CAP_FEEDPAGE and CAP_REWINDPAGE: always
// FALSE; a set asking for a page move is refused, any other value is taken
// and nothing stored.
void alwaysFalse(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  if (msg != MSG_SET) return answerBool(s, cap, 0);
  TW_UINT16 v = 0;
  if (!TwnIfContainerToUInt16(v, *in) || v == 1) return s.Fail(TWCC_BADVALUE);
  s.Succeed();
}

void uiControllable(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16, const Container*) { answerBool(s, cap, 1); }

void xferCount(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  TwnIfCapValues& v = s.CapValues;
  const auto answer = [&](TW_INT16 count) {
    SendReply(s, ReplyOneValue(cap, TWTY_INT16, static_cast<TW_UINT16>(count)));
  };
  switch (msg) {
    case MSG_GETDEFAULT: return answer(v.XferCountDefault);
    case MSG_RESET: v.XferCount = v.XferCountDefault; return answer(v.XferCount);
    case MSG_SET: {
      TW_INT16 count = 0;
      if (!TwnIfContainerToInt16(count, *in)) return s.Fail(TWCC_BADVALUE);
      v.XferCount = count;
      return s.Succeed();
    }
    default: return answer(v.XferCount);
  }
}

CapEnum& listOf(TwnIfCapValues& v, TW_UINT16 cap) {
  switch (cap) {
    case ICAP_BITORDER: return v.BitOrderList;
    case ICAP_COMPRESSION: return v.CompressionList;
    case ICAP_IMAGEFILEFORMAT: return v.ImageFileFormatList;
    case ICAP_PIXELFLAVOR: return v.PixelFlavorList;
    case ICAP_PLANARCHUNKY: return v.PlanarChunkyList;
    case ICAP_UNITS: return v.UnitsList;
    default: return v.XferMechList;
  }
}

// The enumerated capabilities: the list never changes, a set moves the
// current entry to the first equal item.
void enumerated(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  CapEnum& e = listOf(s.CapValues, cap.Cap);
  const auto answer = [&](TW_UINT16 value) { SendReply(s, ReplyOneValue(cap, TWTY_UINT16, value)); };
  // A list without items (no file format configured) has no current value.
  if (e.NumItems == 0 && msg != MSG_GET && msg != MSG_SET) return s.Fail(TWCC_BADCAP);
  switch (msg) {
    case MSG_GET: {
      TW_UINT32 items[CapEnum::kRoom];
      std::copy(e.ItemList, e.ItemList + e.NumItems, items);
      return SendReply(s, ReplyEnumeration(cap, TWTY_UINT16, std::span(items, e.NumItems), e.CurrentIndex,
                                        e.DefaultIndex));
    }
    case MSG_GETDEFAULT: return answer(e.byDefault());
    case MSG_RESET: e.CurrentIndex = e.DefaultIndex; return answer(e.current());
    case MSG_SET: {
      TW_UINT16 v = 0;
      if (!TwnIfContainerToUInt16(v, *in)) return s.Fail(TWCC_BADVALUE);
      const auto at = std::find(e.ItemList, e.ItemList + e.NumItems, v);
      if (at == e.ItemList + e.NumItems) return s.Fail(TWCC_BADVALUE);
      e.CurrentIndex = static_cast<TW_UINT32>(at - e.ItemList);
      if (cap.Cap == ICAP_PIXELFLAVOR)
        TwnIfLog(e.current() == TWPF_VANILLA ? "[Twain I/F] Capability Set : Pixel Flaver = TWPF_VANILLA"
                                             : "[Twain I/F] Capability Set : Pixel Flaver = TWPF_CHOCOLATE");
      return s.Succeed();
    }
    default: return answer(e.current());
  }
}


constexpr CapRow kOwnValueRows[] = {
    {CAP_FEEDERENABLED, kAllMessages, 0, kOneValue, feederEnabled},
    {CAP_FEEDERLOADED, kGets, kGetDefault, 0, alwaysFalse},
    {CAP_AUTOFEED, kAllMessages, kAllMessages, kOneValue, autoFeed},
    {CAP_CLEARPAGE, kGets, kAllMessages, 0, alwaysFalse},
    {CAP_FEEDPAGE, kAllMessages, kAllMessages, kOneValue, alwaysFalse},
    {CAP_REWINDPAGE, kGets | kSet, kAllMessages, kOneValue, alwaysFalse},
    {CAP_INDICATORS, kAllMessages, 0, kOneValue, indicators},
    {CAP_UICONTROLLABLE, kGet | kGetCurrent, 0, 0, uiControllable},
    {CAP_XFERCOUNT, kAllMessages, 0, kOneValue, xferCount},
    {ICAP_BITORDER, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
    {ICAP_COMPRESSION, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
    {ICAP_IMAGEFILEFORMAT, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
    {ICAP_PIXELFLAVOR, kAllMessages, 0, kOneValue, enumerated},
    {ICAP_PLANARCHUNKY, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
    {ICAP_UNITS, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
    {ICAP_XFERMECH, kAllMessages, 0, kOneValue | kEnumeration, enumerated},
};

}  // namespace

std::span<const CapRow> OwnValueCaps() { return kOwnValueRows; }

}  // namespace scansource
