// The image menu's corrections of the page shown: each dialog correction
// runs its dialog (with the live preview in the page view), then the
// library's correction with the frame's progress callback, and keeps the
// undo list; the dialogs' preview requests land here too.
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
#include "correction_commands.h"
#include "frame_wnd.h"
#include "main_frame.h"

namespace zelmain {

namespace {

constexpr uint32_t kMessagePreview = 11338;  // the dialogs' preview requests

// Image types of the page information.
constexpr uint32_t kBw = 0, kGray256 = 2, kColour8 = 3, kFullColour = 6;

// The correction calls take their values as hundredths: -25 becomes -25/100.
IC_FRACTION percent(int32_t value) { return IC_FRACTION{value, 100}; }

// The bytes of each preview group's values in the page view's record.
size_t previewBytes(uint64_t group) {
  // Must name the same field as previewField for each group, since the preview handler copies this
  // many bytes into that field. A new group needs a case in both.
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

// Null for an unknown group, which makes the preview handler copy nothing.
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

// Sends kind 0 with only the Preview flag set, the same path by which the preview handler sends a
// group's values. Without a page view there is nothing to end.
void FrameCorrections::EndPreview() {
  if (QWidget* view = frame_.PageView()) {
    ZelPageScrollInfo i{};
    i.preview.kind = 0;
    i.flags = zelpsi::Preview;
    ZelPageScrollSetInfo(view, &i);
  }
}

// The preview ends first, so that the redraw after it shows the page itself and not the values
// last tried in a dialog.
void FrameCorrections::RefreshAfter() {
  EndPreview();
  ZelPageScrollRedraw(frame_.PageView());
  frame_.RefreshThumbnails();
  frame_.RefreshPan();
  frame_.RefreshStatus();
}

// Runs one correction under the wait cursor and owns the undo entry it fills in: a failure deletes
// the entry and shows the error box for errorKey, a success hands it to PushUndo. True means the
// page was corrected; refreshing the views is left to the caller.
bool FrameCorrections::Run(const char* errorKey, const std::function<int32_t(ZelIdxInfo**)>& correct) {
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  ZelIdxInfo* undo = nullptr;
  const int32_t r = correct(&undo);
  // Resets the progress that the correction's callback has shown, on failure as well as on
  // success.
  frame_.ShowProgress(0, 0);
  if (r != 0) {
    if (undo) ZelILDeleteUndoIdx(undo);
    frame_.ErrorBox(errorKey);
    return false;
  }
  // A correction may change the image type, so the page information held from before it must not
  // be used again.
  frame_.ForgetPageInfo();
  frame_.PushUndo(undo);
  return true;
}

bool FrameCorrections::AskBeforeConversion(const char* noticeKey) {
  return frame_.Texts().ShowNoticeBox(noticeKey, plat::ui::mb::YesNo | plat::ui::mb::IconWarning) == plat::ui::id::Yes;
}

void FrameCorrections::Register() {
  // Looked up at each call, not at registration, so a handler works on the page and window of the
  // moment it runs.
  const auto page = [this] { return int32_t(frame_.CurrentPage()); };
  const auto owner = [this] { return plat::ui::handleOf(&frame_); };
  // A dialog correction: the dialog, then (after OK) the library's
  // correction; the preview ends and the views are rebuilt either way,
  // but not after a failed correction.
  const auto dialogCorrection = [this](const std::function<bool()>& dialog, const char* key,
                                       const std::function<int32_t(ZelIdxInfo**)>& correct) {
    // Paging stops before the dialog opens, because page() is read again for the correction and
    // must still give the page that was previewed.
    frame_.StopAutoPaging();
    if (!frame_.Document() || !frame_.CurrentPage()) return;
    // A cancelled dialog skips Run and falls through to the refresh, since its live preview may
    // still be in the page view.
    if (dialog() && !Run(key, correct)) return;
    RefreshAfter();
  };
  frame_.onCommand(32858, [=, this] {
    // Shared by the two lambdas below: the dialog fills it and the correction reads it. Capturing
    // it by reference works because dialogCorrection runs both before the handler returns.
    ZelSlantResult out{};
    dialogCorrection(
        [&] {
          const ZelSlantInfo in{frame_.Document(), page(), owner(), 0, -200, 200, 50, slantPreview_};
          if (ZelDLOpenAdjustAngle(&out, &in) != 0) return false;
          // Remembered only after OK, so the next dialog starts with the preview choice last
          // confirmed and a cancel leaves it as it was. The other dialogs do the same with their
          // own members.
          slantPreview_ = out.preview;
          return true;
        },
        "Slant",
        [&](ZelIdxInfo** undo) {
          // The dialog counts in tenths: a result of 15 is passed on as 1.5.
          return ZelILRotationByAngle(frame_.Document(), page(), out.angle * 0.1, undo, ProgressCallback);
        });
  });
  frame_.onCommand(32859, [=, this] {
    ZelNoiseResult out{};
    dialogCorrection(
        [&] {
          const ZelNoiseInfo in{owner(), {16, 16, 20, 1}, noisePreview_};
          if (ZelDLOpenRemoveNoise(&out, &in) != 0) return false;
          noisePreview_ = out.preview;
          return true;
        },
        "Noise",
        [&](ZelIdxInfo** undo) {
          // The scale is turned round for the library: a dialog value of 16 is passed as 4, and 20
          // as 0.
          return ZelILMedianFiltering(frame_.Document(), page(), 20 - out.noise, undo, ProgressCallback);
        });
  });
  frame_.onCommand(32860, [=, this] {
    ZelEdgeResult out{};
    dialogCorrection(
        [&] {
          const ZelEdgeInfo in{owner(), {0, 0, 200, 20}, 0, edgePreview_};
          if (ZelDLOpenAdjustEdge(&out, &in) != 0) return false;
          edgePreview_ = out.preview;
          return true;
        },
        "Edge",
        [&](ZelIdxInfo** undo) {
          return ZelILMTFCorrection(frame_.Document(), page(), out.kind, out.edge, undo, ProgressCallback);
        });
  });
  frame_.onCommand(32861, [=, this] {
    ZelContrastResult out{};
    dialogCorrection(
        [&] {
          // All five sliders start from this one specification.
          const ZelSliderSpec s{0, -100, 100, 20};
          const ZelContrastInfo in{owner(), s, s, s, s, s, contrastPreview_};
          if (ZelDLOpenAdjustContrast(&out, &in) != 0) return false;
          contrastPreview_ = out.preview;
          return true;
        },
        "Contrast",
        [&](ZelIdxInfo** undo) {
          // The library takes the fifth value before the fourth.
          const IC_FRACTION b = percent(out.brightness), c = percent(out.contrast), t = percent(out.third),
                            f5 = percent(out.fifth), f4 = percent(out.fourth);
          return ZelILGammaCorrection(frame_.Document(), page(), &b, &c, &t, &f5, &f4, undo, ProgressCallback);
        });
  });
  frame_.onCommand(32862, [=, this] {
    ZelColorResult out{};
    dialogCorrection(
        [&] {
          const ZelSliderSpec s{0, -100, 100, 20};
          const ZelColorInfo in{owner(), s, s, s, colorPreview_};
          if (ZelDLOpenAdjustColor(&out, &in) != 0) return false;
          colorPreview_ = out.preview;
          return true;
        },
        "Color",
        [&](ZelIdxInfo** undo) {
          const IC_FRACTION h = percent(out.hue), c = percent(out.chroma), b = percent(out.brightness);
          return ZelILColorCorrection(frame_.Document(), page(), &h, &c, &b, undo, ProgressCallback);
        });
  });
  frame_.onCommand(32863, [=, this] {
    frame_.StopAutoPaging();
    if (!frame_.Document() || !frame_.CurrentPage()) return;
    // With no dialog there is no preview to end, so the views are refreshed only when the page was
    // really changed.
    if (Run("Reverse",
            [&](ZelIdxInfo** undo) { return ZelILInvert(frame_.Document(), page(), undo, ProgressCallback); }))
      RefreshAfter();
  });
  frame_.onCommand(32866, [=, this] {
    frame_.StopAutoPaging();
    if (!frame_.Document() || !frame_.CurrentPage()) return;
    // Marked stale first so that RefreshPageInfo reads the page again; the image type decides
    // below whether there is anything to convert and whether to ask.
    frame_.MarkPageInfoStale();
    if (!frame_.RefreshPageInfo() || frame_.PageInfo().imgType == kBw) return;
    // Types 3 and above hold colour and are asked about; 256-level gray, type 2, goes straight to
    // the dialog.
    if (frame_.PageInfo().imgType >= kColour8 && !AskBeforeConversion("Mono")) return;
    ZelMonoInfo info{0, 0, 1, 50, 0, 100, 20, monoPreview_, owner()};
    // One record carries the settings in and the choices out, and OK is 1 here, where the dialogs
    // above report it as 0.
    if (ZelDLOpenMonochrome(&info) == 1) {
      monoPreview_ = info.preview;
      // The position is sent as an offset from the middle: 50 becomes 0, 70 becomes 20 and 30
      // becomes -20.
      const ZelBWMethodInfo method{uint32_t(info.method), uint32_t(info.pattern), uint32_t(info.mode), 100,
                                   info.position - 50};
      Run("Mono", [&](ZelIdxInfo** undo) {
        return ZelILConvertToBW(frame_.Document(), page(), &method, undo, ProgressCallback);
      });
    }
    // Reached after OK, after a cancel and after a failed conversion alike, so the dialog's
    // preview ends in each case.
    RefreshAfter();
  });
  frame_.onCommand(32873, [=, this] {
    frame_.StopAutoPaging();
    if (!frame_.Document() || !frame_.CurrentPage()) return;
    frame_.MarkPageInfoStale();
    if (!frame_.RefreshPageInfo() || frame_.PageInfo().imgType == kGray256) return;
    // A black and white page, type 0, is converted without a question; only colour types are asked
    // about.
    if (frame_.PageInfo().imgType >= kColour8 && !AskBeforeConversion("Gray")) return;
    if (Run("Gray", [&](ZelIdxInfo** undo) {
          return ZelILConvertTo256Gray(frame_.Document(), page(), undo, ProgressCallback);
        }))
      RefreshAfter();
  });
  frame_.onCommand(32874, [=, this] {
    frame_.StopAutoPaging();
    if (!frame_.Document() || !frame_.CurrentPage()) return;
    frame_.MarkPageInfoStale();
    // Enabled and checked on a full-colour page, where it has nothing to do.
    if (!frame_.RefreshPageInfo() || frame_.PageInfo().imgType == kFullColour) return;
    if (Run("Rgb",
            [&](ZelIdxInfo** undo) { return ZelILConvertTo16MRGB(frame_.Document(), page(), undo, ProgressCallback); }))
      RefreshAfter();
  });

  // Enabled over the image types the correction takes; the conversions are
  // checked on the type they make.
  const auto typeRule = [this](std::initializer_list<uint32_t> types) {
    // The types are copied into a vector because the array behind an initializer_list is gone once
    // the registration is over, while this handler is called long after it.
    return [this, v = std::vector<uint32_t>(types)](plat::ui::CommandUi& ui) {
      // The order matters: the page information is refreshed only when there is a document with a
      // current page. If any of the three fails, the command is disabled.
      const bool shown = frame_.Document() && frame_.CurrentPage() && frame_.RefreshPageInfo();
      bool fits = false;
      for (uint32_t t : v) fits = fits || (shown && frame_.PageInfo().imgType == t);
      frame_.SetCommandState(ui, fits, false, false);
    };
  };
  frame_.onUpdate(32858, typeRule({kBw, kGray256, kColour8, kFullColour}));
  frame_.onUpdate(32859, typeRule({kBw, kGray256, kColour8, kFullColour}));
  frame_.onUpdate(32860, typeRule({kGray256, kFullColour}));
  frame_.onUpdate(32861, typeRule({kGray256, kFullColour}));
  frame_.onUpdate(32862, typeRule({kFullColour}));
  frame_.onUpdate(32863, typeRule({kBw, kGray256, kFullColour}));
  // The type is copied into each handler, as the loop's variables end with the loop. On a
  // 256-level gray page all three commands are enabled and only 32873 is checked.
  for (const auto& [id, type] : {std::pair{32866, kBw}, std::pair{32873, kGray256}, std::pair{32874, kFullColour}})
    frame_.onUpdate(id, [this, type = type](plat::ui::CommandUi& ui) {
      const bool shown = frame_.Document() && frame_.CurrentPage() && frame_.RefreshPageInfo();
      const bool check = shown && frame_.PageInfo().imgType == type;
      frame_.SetCommandState(ui, shown, check, check);
    });

  // The first value is the preview group and the second the address of a block with that group's
  // values. The block passes to this handler, so the sender must not use or free it afterwards.
  frame_.onMessage(kMessagePreview, [this](uint64_t group, int64_t l) {
    void* block = reinterpret_cast<void*>(intptr_t(l));
    {
      const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
      ZelPageScrollInfo i{};
      i.preview.kind = int32_t(group);
      // The block must hold at least previewBytes(group) bytes. With an unknown group or no block
      // the values stay zero, but the kind is still sent to the view.
      if (void* field = previewField(i.preview, group); field && block) std::memcpy(field, block, previewBytes(group));
      i.flags = zelpsi::Preview;
      if (QWidget* view = frame_.PageView()) ZelPageScrollSetInfo(view, &i);
    }
    // Freed even when the group is unknown or there is no page view, because the handler owns the
    // block either way.
    if (block) iiGlobalFree(block);
    return int64_t(0);
  });
  // Unlike a preview block, the record stays the sender's: it is not freed here, and
  // ApplyColourManagement writes the outcome back into it, with enabled set to 0 after a refusal.
  // It must therefore stay valid until the handler returns.
  frame_.onMessage(UM_APPLY_CMM, [this](uint64_t, int64_t l) {
    if (auto* sent = reinterpret_cast<ZelCmmInfo*>(intptr_t(l))) frame_.ApplyColourManagement(*sent);
    return int64_t(0);
  });
}

}  // namespace zelmain
