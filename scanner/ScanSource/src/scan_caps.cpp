// The capabilities that ScanHost's scan settings hold: pixel type and bit
// depth (views of the image type), resolutions, physical size and
// threshold.  Every request reads the settings afresh; a set or reset
// stores the whole block, changed only where its capability governs.
#include "capability.h"
#include "image_types.h"
#include "link.h"

#include <plat/bytes.h>

#include <algorithm>

namespace scansource {

namespace {

using scanner::ScanParaBlock;
using scanner::ScanTypeEntry;

// The current settings, checked against the table before they index it.
bool fetch(TwnIfSession& s, ScanParaBlock& out, TW_UINT16 failure = TWCC_BADCAP) {
  if (FetchScanSettings(out) && SettingsFit(s.DevInfo, out)) return true;
  s.Fail(failure);
  return false;
}

bool store(TwnIfSession& s, const ScanParaBlock& block) {
  if (StoreScanSettings(block)) return true;
  s.Fail(TWCC_BADCAP);
  return false;
}

const ScanTypeEntry& typeOf(const TwnIfSession& s, const ScanParaBlock& p) { return s.DevInfo.Types[p.Head.ImageType]; }

TW_UINT16 unitOf(const TwnIfSession& s) { return s.CapValues.UnitsList.current(); }

void answerUInt16(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 v) { SendReply(s, ReplyOneValue(cap, TWTY_UINT16, v)); }

void answerList(TwnIfSession& s, TW_CAPABILITY& cap, const std::vector<TypeChoice>& list, size_t current,
                size_t byDefault) {
  std::vector<TW_UINT32> items;
  for (const TypeChoice& c : list) items.push_back(c.value);
  SendReply(s, ReplyEnumeration(cap, TWTY_UINT16, items, static_cast<TW_UINT32>(current),
                             static_cast<TW_UINT32>(byDefault)));
}

size_t positionOf(const std::vector<TypeChoice>& list, TW_UINT16 value) {
  const auto at = std::find_if(list.begin(), list.end(), [&](const TypeChoice& c) { return c.value == value; });
  return static_cast<size_t>(at - list.begin());
}

bool refitAndStore(TwnIfSession& s, const ScanParaBlock& p, uint8_t target) {
  return store(s, RefitToImageType(s.DevInfo, p, p.Head.ImageType, target));
}

void pixelType(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  const std::vector<TypeChoice> list = PixelTypeList(s.DevInfo);
  if (list.empty()) return s.Fail(TWCC_BADCAP);
  const size_t byDefault = DefaultPixelTypeIndex(list);
  ScanParaBlock p;
  switch (msg) {
    case MSG_GETDEFAULT: return answerUInt16(s, cap, list[byDefault].value);
    case MSG_SET: {
      TW_UINT16 v = 0;
      if (!TwnIfContainerToUInt16(v, *in)) return s.Fail(TWCC_BADVALUE);
      const size_t at = positionOf(list, v);
      if (at == list.size()) return s.Fail(TWCC_BADVALUE);
      if (!fetch(s, p)) return;
      // Another type of the same kind stays as it is; only its settings are re-fitted.
      const uint8_t first = list[at].type;
      const bool sameKind = typeOf(s, p).PixelType == s.DevInfo.Types[first].PixelType;
      if (refitAndStore(s, p, sameKind ? p.Head.ImageType : first)) s.Succeed();
      return;
    }
    case MSG_RESET:
      if (fetch(s, p) && refitAndStore(s, p, list[byDefault].type)) answerUInt16(s, cap, list[byDefault].value);
      return;
    default: {
      if (!fetch(s, p)) return;
      const TW_UINT16 current = PixelTypeOf(typeOf(s, p).PixelType);
      if (msg == MSG_GETCURRENT) return answerUInt16(s, cap, current);
      return answerList(s, cap, list, positionOf(list, current), byDefault);
    }
  }
}

void bitDepth(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  TW_UINT16 wanted = 0;
  if (msg == MSG_SET && !TwnIfContainerToUInt16(wanted, *in)) return s.Fail(TWCC_BADVALUE);
  ScanParaBlock p;
  if (!fetch(s, p)) return;
  const ScanTypeEntry& current = typeOf(s, p);
  const std::vector<TypeChoice> list = BitDepthList(s.DevInfo, current.PixelType);
  const size_t byDefault = DefaultBitDepthIndex(list);
  switch (msg) {
    case MSG_GET: return answerList(s, cap, list, positionOf(list, current.BitDepth), byDefault);
    case MSG_GETCURRENT: return answerUInt16(s, cap, current.BitDepth);
    case MSG_GETDEFAULT: return answerUInt16(s, cap, list[byDefault].value);
    case MSG_SET: {
      const size_t at = positionOf(list, wanted);
      if (at == list.size()) return s.Fail(TWCC_BADVALUE);
      if (refitAndStore(s, p, list[at].type)) s.Succeed();
      return;
    }
    default:
      if (refitAndStore(s, p, list[byDefault].type)) answerUInt16(s, cap, list[byDefault].value);
  }
}

void resolution(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  const bool horizontal = cap.Cap == ICAP_XRESOLUTION;
  float wanted = 0;
  if (msg == MSG_SET && !TwnIfContainerToFloat(wanted, *in)) return s.Fail(TWCC_BADVALUE);
  ScanParaBlock p;
  if (!fetch(s, p)) return;
  const ScanTypeEntry& type = typeOf(s, p);
  const std::vector<uint8_t> entries = ResolutionEntries(type);  // not empty: the current one is usable
  const auto valueOf = [&](uint8_t k) { return Fix32Item(ResolutionInUnit(type.Resolutions[k], horizontal, unitOf(s))); };
  switch (msg) {
    case MSG_GET: {
      std::vector<TW_UINT32> items;
      for (uint8_t k : entries) items.push_back(valueOf(k));
      const auto current = std::find(entries.begin(), entries.end(), p.Head.Resolution) - entries.begin();
      return SendReply(s, ReplyEnumeration(cap, TWTY_FIX32, items, static_cast<TW_UINT32>(current), 0));
    }
    case MSG_GETCURRENT: return SendReply(s, ReplyOneValue(cap, TWTY_FIX32, valueOf(p.Head.Resolution)));
    case MSG_GETDEFAULT: return SendReply(s, ReplyOneValue(cap, TWTY_FIX32, valueOf(entries.front())));
    case MSG_SET: {
      const int chosen = ChooseResolution(type, p.Head.Resolution, wanted, unitOf(s), horizontal);
      if (chosen < 0) return s.Fail(TWCC_BADVALUE);
      p.Head.Resolution = static_cast<uint8_t>(chosen);
      if (store(s, p)) s.Succeed();
      return;
    }
    default:
      p.Head.Resolution = entries.front();
      if (store(s, p)) SendReply(s, ReplyOneValue(cap, TWTY_FIX32, valueOf(entries.front())));
  }
}

// Every failure of the physical size answers TWCC_LOWMEMORY.
void physicalSize(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16, const Container*) {
  ScanParaBlock p;
  if (!fetch(s, p, TWCC_LOWMEMORY)) return;
  const scanner::ScanConfigTable& t = s.DevInfo;
  if (p.PaperSize >= std::min<size_t>(t.PaperNum, scanner::kMaxPapers)) return s.Fail(TWCC_LOWMEMORY);
  const int32_t mm = cap.Cap == ICAP_PHYSICALWIDTH ? t.PaperWidth[p.PaperSize] : t.PaperHeight[p.PaperSize];
  SendReply(s, ReplyOneValue(cap, TWTY_FIX32, Fix32Item(PaperInUnit(mm, unitOf(s)))));
}

void threshold(TwnIfSession& s, TW_CAPABILITY& cap, TW_UINT16 msg, const Container* in) {
  if (msg == MSG_SET && in->itemType() != TWTY_FIX32) return s.Fail(TWCC_BADVALUE);
  ScanParaBlock p;
  if (!fetch(s, p)) return;
  const ScanTypeEntry& type = typeOf(s, p);
  const scanner::ScanParamRange range = type.Threshold;
  if (type.PixelType != 0 || range.Support != 1) return s.Fail(TWCC_BADCAP);
  const int64_t scale = ThresholdScale(range);
  const auto level = [&](int64_t v) { return Fix32Item(static_cast<double>(scale * v)); };
  const int32_t value = p.Head.Values[0];
  switch (msg) {
    case MSG_GET:
      return SendReply(s, ReplyRange(cap, TWTY_FIX32, Fix32Item(0), Fix32Item(255), level(range.Step),
                                  level(range.Default), level(value)));
    case MSG_GETCURRENT: return SendReply(s, ReplyOneValue(cap, TWTY_FIX32, level(value)));
    case MSG_GETDEFAULT: return SendReply(s, ReplyOneValue(cap, TWTY_FIX32, level(range.Default)));
    case MSG_SET: {
      // The fraction is ignored; the step is not tested.
      const int64_t d = static_cast<TW_INT16>(plat::bytes::le16(in->data + offsetof(TW_ONEVALUE, Item))) / scale;
      if (d < range.Min || d > range.Max) return s.Fail(TWCC_BADVALUE);
      p.Head.Values[0] = static_cast<int32_t>(d);
      if (store(s, p)) s.Succeed();
      return;
    }
    default:
      p.Head.Values[0] = range.Default;
      if (store(s, p)) SendReply(s, ReplyOneValue(cap, TWTY_FIX32, level(range.Default)));
  }
}

constexpr uint8_t kListSet = kOneValue | kEnumeration;

constexpr CapRow kScanSettingRows[] = {
    {ICAP_PIXELTYPE, kAllMessages, 0, kListSet, pixelType},
    {ICAP_BITDEPTH, kAllMessages, 0, kListSet, bitDepth},
    {ICAP_XRESOLUTION, kAllMessages, 0, kListSet, resolution},
    {ICAP_YRESOLUTION, kAllMessages, 0, kListSet, resolution},
    {ICAP_PHYSICALWIDTH, kGets, 0, 0, physicalSize},
    {ICAP_PHYSICALHEIGHT, kGets, 0, 0, physicalSize},
    {ICAP_THRESHOLD, kAllMessages, 0, kOneValue, threshold},
};

}  // namespace

std::span<const CapRow> ScanSettingCaps() { return kScanSettingRows; }

}  // namespace scansource
