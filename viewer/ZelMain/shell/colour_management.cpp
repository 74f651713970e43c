// The frame's colour management: the record made from the settings at
// creation, handed to the page view, and the colour management dialog's
// Apply (a record the engine refuses switches matching off).
#include <plat/ui/cursors.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/settings.h>
#include <zelmain/page_scroll.h>

#include <cstdio>

#include "main_frame.h"

namespace zelmain {

void CMainFrame::SetUpColourManagement() {
  const ZelRegInfo& r = settings_.Reg;
  ZelCmmInfo& c = *m_pCmm;
  c = ZelCmmInfo{};
  std::snprintf(c.sourceProfile, sizeof c.sourceProfile, "%s", r.SrcProfile);
  std::snprintf(c.destinationProfile, sizeof c.destinationProfile, "%s", r.DstProfile);
  std::snprintf(c.targetProfile, sizeof c.targetProfile, "%s", r.TrgProfile);
  c.engine = r.CmmEngineNo;
  c.gamut = r.CmmGamut;
  c.intent = r.CmmIntent;
  c.enabled = r.CmmMode != 0 ? 1 : 0;
  if (ZelCmmLibSelectCmmEngine(&c) != 0 || ZelCmmLibCreateTranform(&c) != 0) {
    c.enabled = 0;
    return;
  }
  settings_.Reg.CmmMode = c.enabled;
  GiveCmmToPageView();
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
