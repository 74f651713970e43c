// The image menu's corrections of the page shown: each dialog correction
// runs its dialog (with the live preview in the page view), then the
// library's correction with the frame's progress callback, and keeps the
// undo list; the dialogs' preview requests and the colour management's
// Apply land here too.
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <retouch/ic_types.h>
#include <scribe/records.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelmain/app.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_scroll.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cfg_texts.h"
#include "frame_wnd.h"
#include "main_frame.h"

namespace zelmain {

namespace {

constexpr uint32_t kMessagePreview = 11338;  // the dialogs' preview requests

// Image types of the page information.
constexpr uint32_t kBw = 0, kGray256 = 2, kColour8 = 3, kFullColour = 6;

IC_FRACTION percent(int32_t value) { return IC_FRACTION{value, 100}; }

// The bytes of each preview group's values in the page view's record.
size_t previewBytes(uint64_t group) {
  switch (group) {
    case 1: return sizeof ZelPreviewInfo::tone;
    case 2: return sizeof ZelPreviewInfo::colour;
    case 3: return sizeof ZelPreviewInfo::edge;
    case 4: return sizeof ZelPreviewInfo::noise;
    case 5: return sizeof ZelPreviewInfo::rotation;
    case 6: return sizeof ZelPreviewInfo::bw;
    default: return 0;
  }
}

void* previewField(ZelPreviewInfo& p, uint64_t group) {
  switch (group) {
    case 1: return p.tone;
    case 2: return p.colour;
    case 3: return p.edge;
    case 4: return &p.noise;
    case 5: return &p.rotation;
    case 6: return p.bw;
    default: return nullptr;
  }
}

}  // namespace

void CMainFrame::EndCorrectionPreview() {
  if (QWidget* view = PageView()) {
    ZelPageScrollInfo i{};
    i.preview.kind = 0;
    i.flags = zelpsi::Preview;
    ZelPageScrollSetInfo(view, &i);
  }
}

void CMainFrame::RefreshAfterCorrection() {
  EndCorrectionPreview();
  ZelPageScrollRedraw(PageView());
  RefreshThumbnails();
  RefreshPan();
  RefreshStatus();
}

bool CMainFrame::RunCorrection(const char* errorKey, const std::function<int32_t(ZelIdxInfo**)>& correct) {
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  ZelIdxInfo* undo = nullptr;
  const int32_t r = correct(&undo);
  ShowProgress(0, 0);
  if (r != 0) {
    if (undo) ZelILDeleteUndoIdx(undo);
    ErrorBox(errorKey);
    return false;
  }
  m_bPageInfoStale = 1;
  cache_ = PageInfoCache{};
  PushUndo(undo);
  return true;
}

bool CMainFrame::AskBeforeConversion(const char* noticeKey) {
  return texts_.ShowNoticeBox(noticeKey, plat::ui::mb::YesNo | plat::ui::mb::IconWarning) == plat::ui::id::Yes;
}

void CMainFrame::RegisterCorrectionCommands() {
  const auto page = [this] { return int32_t(m_nCurPage); };
  const auto owner = [this] { return plat::ui::handleOf(this); };
  // A dialog correction: the dialog, then (after OK) the library's
  // correction; the preview ends and the views are rebuilt either way,
  // but not after a failed correction.
  const auto dialogCorrection = [this](const std::function<bool()>& dialog, const char* key,
                                       const std::function<int32_t(ZelIdxInfo**)>& correct) {
    StopAutoPaging();
    if (!m_hImg || !m_nCurPage) return;
    if (dialog() && !RunCorrection(key, correct)) return;
    RefreshAfterCorrection();
  };
  onCommand(32858, [=, this] {
    ZelSlantResult out{};
    dialogCorrection(
        [&] {
          const ZelSlantInfo in{m_hImg, page(), owner(), 0, -200, 200, 50, m_bSlantPreview};
          if (ZelDLOpenAdjustAngle(&out, &in) != 0) return false;
          m_bSlantPreview = out.preview;
          return true;
        },
        "Slant",
        [&](ZelIdxInfo** undo) {
          return ZelILRotationByAngle(m_hImg, page(), out.angle * 0.1, undo, ProgressCallback);
        });
  });
  onCommand(32859, [=, this] {
    ZelNoiseResult out{};
    dialogCorrection(
        [&] {
          const ZelNoiseInfo in{owner(), {16, 16, 20, 1}, m_bNoisePreview};
          if (ZelDLOpenRemoveNoise(&out, &in) != 0) return false;
          m_bNoisePreview = out.preview;
          return true;
        },
        "Noise", [&](ZelIdxInfo** undo) { return ZelILMedianFiltering(m_hImg, page(), 20 - out.noise, undo, ProgressCallback); });
  });
  onCommand(32860, [=, this] {
    ZelEdgeResult out{};
    dialogCorrection(
        [&] {
          const ZelEdgeInfo in{owner(), {0, 0, 200, 20}, 0, m_bEdgePreview};
          if (ZelDLOpenAdjustEdge(&out, &in) != 0) return false;
          m_bEdgePreview = out.preview;
          return true;
        },
        "Edge", [&](ZelIdxInfo** undo) { return ZelILMTFCorrection(m_hImg, page(), out.kind, out.edge, undo, ProgressCallback); });
  });
  onCommand(32861, [=, this] {
    ZelContrastResult out{};
    dialogCorrection(
        [&] {
          const ZelSliderSpec s{0, -100, 100, 20};
          const ZelContrastInfo in{owner(), s, s, s, s, s, m_bContrastPreview};
          if (ZelDLOpenAdjustContrast(&out, &in) != 0) return false;
          m_bContrastPreview = out.preview;
          return true;
        },
        "Contrast",
        [&](ZelIdxInfo** undo) {
          // The library takes the fifth value before the fourth.
          const IC_FRACTION b = percent(out.brightness), c = percent(out.contrast), t = percent(out.third),
                            f5 = percent(out.fifth), f4 = percent(out.fourth);
          return ZelILGammaCorrection(m_hImg, page(), &b, &c, &t, &f5, &f4, undo, ProgressCallback);
        });
  });
  onCommand(32862, [=, this] {
    ZelColorResult out{};
    dialogCorrection(
        [&] {
          const ZelSliderSpec s{0, -100, 100, 20};
          const ZelColorInfo in{owner(), s, s, s, m_bColorPreview};
          if (ZelDLOpenAdjustColor(&out, &in) != 0) return false;
          m_bColorPreview = out.preview;
          return true;
        },
        "Color",
        [&](ZelIdxInfo** undo) {
          const IC_FRACTION h = percent(out.hue), c = percent(out.chroma), b = percent(out.brightness);
          return ZelILColorCorrection(m_hImg, page(), &h, &c, &b, undo, ProgressCallback);
        });
  });
  onCommand(32863, [=, this] {
    StopAutoPaging();
    if (!m_hImg || !m_nCurPage) return;
    if (RunCorrection("Reverse", [&](ZelIdxInfo** undo) { return ZelILInvert(m_hImg, page(), undo, ProgressCallback); }))
      RefreshAfterCorrection();
  });
  onCommand(32866, [=, this] {
    StopAutoPaging();
    if (!m_hImg || !m_nCurPage) return;
    m_bPageInfoStale = 1;
    if (!RefreshPageInfo() || cache_.imgType == kBw) return;
    if (cache_.imgType >= kColour8 && !AskBeforeConversion("Mono")) return;
    ZelMonoInfo info{0, 0, 1, 50, 0, 100, 20, m_bMonoPreview, owner()};
    if (ZelDLOpenMonochrome(&info) == 1) {
      m_bMonoPreview = info.preview;
      const ZelBWMethodInfo method{uint32_t(info.method), uint32_t(info.pattern), uint32_t(info.mode), 100,
                                   info.position - 50};
      RunCorrection("Mono", [&](ZelIdxInfo** undo) { return ZelILConvertToBW(m_hImg, page(), &method, undo, ProgressCallback); });
    }
    RefreshAfterCorrection();
  });
  onCommand(32873, [=, this] {
    StopAutoPaging();
    if (!m_hImg || !m_nCurPage) return;
    m_bPageInfoStale = 1;
    if (!RefreshPageInfo() || cache_.imgType == kGray256) return;
    if (cache_.imgType >= kColour8 && !AskBeforeConversion("Gray")) return;
    if (RunCorrection("Gray", [&](ZelIdxInfo** undo) { return ZelILConvertTo256Gray(m_hImg, page(), undo, ProgressCallback); }))
      RefreshAfterCorrection();
  });
  onCommand(32874, [=, this] {
    StopAutoPaging();
    if (!m_hImg || !m_nCurPage) return;
    m_bPageInfoStale = 1;
    // Enabled and checked on a full-colour page, where it has nothing to do.
    if (!RefreshPageInfo() || cache_.imgType == kFullColour) return;
    if (RunCorrection("Rgb", [&](ZelIdxInfo** undo) { return ZelILConvertTo16MRGB(m_hImg, page(), undo, ProgressCallback); }))
      RefreshAfterCorrection();
  });

  // Enabled over the image types the correction takes; the conversions are
  // checked on the type they make.
  const auto typeRule = [this](std::initializer_list<uint32_t> types) {
    return [this, v = std::vector<uint32_t>(types)](plat::ui::CommandUi& ui) {
      const bool shown = m_hImg && m_nCurPage && RefreshPageInfo();
      bool fits = false;
      for (uint32_t t : v) fits = fits || (shown && cache_.imgType == t);
      SetCommandState(ui, fits, false, false);
    };
  };
  onUpdate(32858, typeRule({kBw, kGray256, kColour8, kFullColour}));
  onUpdate(32859, typeRule({kBw, kGray256, kColour8, kFullColour}));
  onUpdate(32860, typeRule({kGray256, kFullColour}));
  onUpdate(32861, typeRule({kGray256, kFullColour}));
  onUpdate(32862, typeRule({kFullColour}));
  onUpdate(32863, typeRule({kBw, kGray256, kFullColour}));
  for (const auto& [id, type] : {std::pair{32866, kBw}, std::pair{32873, kGray256}, std::pair{32874, kFullColour}})
    onUpdate(id, [this, type](plat::ui::CommandUi& ui) {
      const bool shown = m_hImg && m_nCurPage && RefreshPageInfo();
      const bool check = shown && cache_.imgType == type;
      SetCommandState(ui, shown, check, check);
    });

  onMessage(kMessagePreview, [this](uint64_t group, int64_t l) {
    void* block = reinterpret_cast<void*>(intptr_t(l));
    {
      const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
      ZelPageScrollInfo i{};
      i.preview.kind = int32_t(group);
      if (void* field = previewField(i.preview, group); field && block) std::memcpy(field, block, previewBytes(group));
      i.flags = zelpsi::Preview;
      if (QWidget* view = PageView()) ZelPageScrollSetInfo(view, &i);
    }
    if (block) iiGlobalFree(block);
    return int64_t(0);
  });
  onMessage(UM_APPLY_CMM, [this](uint64_t, int64_t l) {
    if (auto* sent = reinterpret_cast<ZelCmmInfo*>(intptr_t(l))) ApplyColourManagement(*sent);
    return int64_t(0);
  });
}

void CMainFrame::GiveCmmToPageView() {
  if (QWidget* view = PageView()) {
    ZelPageScrollInfo i{};
    i.cmm = *m_pCmm;
    i.flags = zelpsi::ColourManagement;
    ZelPageScrollSetInfo(view, &i);
  }
}

void CMainFrame::ApplyColourManagement(ZelCmmInfo& sent) {
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  ZelCmmInfo& c = *m_pCmm;
  // The transform made for the record before is given up with it.
  if (c.transform) ZelCmmLibDeleteTranform(&c.transform);
  c = sent;
  c.transform = 0;
  if (ZelCmmLibSelectCmmEngine(&c) != 0 || ZelCmmLibCreateTranform(&c) != 0) {
    // Matching goes off, in the page view too: it may hold the transform
    // given up above.
    if (c.transform) ZelCmmLibDeleteTranform(&c.transform);
    c.enabled = 0;
    settings_.Reg.CmmMode = 0;
    sent.enabled = 0;
    sent.transform = 0;
    GiveCmmToPageView();
    ErrorBox("SetCmm");
    return;
  }
  ZelRegInfo& r = settings_.Reg;
  std::snprintf(r.SrcProfile, sizeof r.SrcProfile, "%s", c.sourceProfile);
  std::snprintf(r.DstProfile, sizeof r.DstProfile, "%s", c.destinationProfile);
  std::snprintf(r.TrgProfile, sizeof r.TrgProfile, "%s", c.targetProfile);
  r.CmmEngineNo = c.engine;
  r.CmmGamut = c.gamut;
  r.CmmIntent = c.intent;
  r.CmmMode = c.enabled;
  GiveCmmToPageView();
  sent = c;
}

}  // namespace zelmain
