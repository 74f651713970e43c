// The dialog entries: each builds its dialog without a parent window, hands
// it the caller's record, runs it modally and gives the outcome back in the
// entry's own result convention.
#include <plat/export.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/bitmap.h>
#include <zelmain/ant_property.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_dialogs.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ant_property_dlg.h"
#include "auto_pager_dlg.h"
#include "bookmark_dlg.h"
#include "cmm_dlg.h"
#include "correction_dlg.h"
#include "env_dlg.h"
#include "mono_dlg.h"
#include "page_edit_dlg.h"
#include "select_page_dlg.h"
#include "slant_dlg.h"

// Runs the viewer's modal dialogs on behalf of callers that pass plain records. The body of each
// entry runs inside plat::guardedEntry, whose first argument is also what an entry with records
// returns when a required one is null. Return codes differ by group: the page move, adjustment,
// colour transfer and page turning entries give 0 for OK, while the monochrome, environment and
// annotation entries give 1. Several entries fill the result before the dialog opens, so it holds
// defined values after a Cancel. One dialog outlives its call: lastAntDialog owns what the
// annotation records point to.
NV_ENTRY int32_t ZelDLOpenPageEdit(ZelPageEditInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!info) return 0;
    zelmain::CZelPageEditDlg d(*info);
    if (d.DoModal() == plat::ui::IDOK) *info = d.Info();
    info->result = d.GetResult() == plat::ui::IDOK ? 1 : 0;
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenPageMove(ZelSelectPageResult* result, const ZelSelectPageInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    // Filled in before the dialog runs, so a Cancel returns 1 with the caller's own page in the
    // result.
    result->page = input->page;
    zelmain::CZelSelectPageDlg d(input->image, input->page);
    if (d.DoModal() != plat::ui::IDOK) return 1;
    result->page = d.Page();
    return 0;
  });
}

// The same function under its second name.
extern "C" PLAT_EXPORT int32_t ZelDLOpenPageSwitch(ZelSelectPageResult* result, const ZelSelectPageInfo* input)
    __attribute__((alias("ZelDLOpenPageMove")));

// ---- the correction dialogs: 0 OK, 1 Cancel, 17 without an owner window

namespace dialog_entries {

// Runs the dialog; 0 for OK, 1 otherwise.
template <class Dialog>
int32_t run(Dialog& d) {
  return d.DoModal() == plat::ui::IDOK ? 0 : 1;
}

// The annotation dialog of the last call and the empty text the creation
// record points to: the record's texts and stamp point into it, so it
// lives until the next call.
std::unique_ptr<zelmain::CZelAntPropertyDlg> lastAntDialog;
const char kNoText[] = "";

}  // namespace dialog_entries

// The result is preset before the owner is checked, so both Cancel and a null owner leave three
// zeros and the caller's preview flag, not the input's slider values. Only OK replaces them with
// the dialog's rows.
NV_ENTRY int32_t ZelDLOpenAdjustColor(ZelColorResult* result, const ZelColorInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    *result = ZelColorResult{0, 0, 0, input->preview};
    if (!input->owner) return kDialogNoWindow;
    zelmain::CZelColorDlg d(*input);
    if (dialog_entries::run(d) != 0) return 1;
    *result = ZelColorResult{d.Value(0), d.Value(1), d.Value(2), d.PreviewOn() ? 1 : 0};
    return 0;
  });
}

// Here the preset result repeats the input's five values, so a Cancel can be applied like an OK
// without changing anything, unlike the colour entry, which presets zeros.
NV_ENTRY int32_t ZelDLOpenAdjustContrast(ZelContrastResult* result, const ZelContrastInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    const ZelContrastInfo& i = *input;
    *result = ZelContrastResult{i.contrast.value, i.brightness.value, i.third.value, i.fourth.value, i.fifth.value, i.preview};
    if (!i.owner) return kDialogNoWindow;
    // The dialog's row 0 is brightness and row 1 contrast, while the result starts with contrast,
    // so the first two values are swapped on the way out. With Value(0) = 10 and Value(1) = -5 the
    // result begins -5, 10. The other three rows keep their order.
    zelmain::CZelContrastDlg d(i);
    if (dialog_entries::run(d) != 0) return 1;
    *result = ZelContrastResult{d.Value(1), d.Value(0), d.Value(2), d.Value(3), d.Value(4), d.PreviewOn() ? 1 : 0};
    return 0;
  });
}

// On Cancel or without an owner the result has value 0 with the input's kind and preview flag; on
// OK all three are read from the dialog.
NV_ENTRY int32_t ZelDLOpenAdjustEdge(ZelEdgeResult* result, const ZelEdgeInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    *result = ZelEdgeResult{0, input->kind, input->preview};
    if (!input->owner) return kDialogNoWindow;
    zelmain::CZelEdgeDlg d(*input);
    if (dialog_entries::run(d) != 0) return 1;
    *result = ZelEdgeResult{d.Value(0), d.Kind(), d.PreviewOn() ? 1 : 0};
    return 0;
  });
}

// The value is 0 unless OK was pressed, so a caller tells a chosen 0 from a Cancel by the return
// code.
NV_ENTRY int32_t ZelDLOpenRemoveNoise(ZelNoiseResult* result, const ZelNoiseInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    *result = ZelNoiseResult{0, input->preview};
    if (!input->owner) return kDialogNoWindow;
    zelmain::CZelNoiseDlg d(*input);
    if (dialog_entries::run(d) != 0) return 1;
    *result = ZelNoiseResult{d.Value(0), d.PreviewOn() ? 1 : 0};
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenAdjustAngle(ZelSlantResult* result, const ZelSlantInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    // CheckArgs decides before a dialog is built, and its refusal is reported with the code for a
    // lacking owner window. Nothing is preset here: on 1 or 17 the result record is as the caller
    // left it.
    if (!zelmain::CZelSlantDlg::CheckArgs(*input)) return kDialogNoWindow;
    zelmain::CZelSlantDlg d(*input);
    if (dialog_entries::run(d) != 0) return 1;
    *result = ZelSlantResult{d.Angle(), d.PreviewOn() ? 1 : 0};
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenColorTransfer(ZelCmmDlgResult* result, const ZelCmmDlgInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    // The value is echoed for every outcome once both records are there, but cmm is written only
    // on OK, so after a Cancel it must not be read as an answer.
    result->value = input->value;
    if (!input->owner) return kDialogNoWindow;
    zelmain::CZelCmmDlg d(input->owner, input->cmm);
    if (dialog_entries::run(d) != 0) return 1;
    result->cmm = d.Info();
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenPageAuto(ZelAutoPagerResult* result, const ZelAutoPagerInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    result->direction = input->direction;
    // A speed beyond what the page turner takes is held at its end.
    result->speed = std::clamp(input->speed, 0, 0xFFFF);
    // The dialog starts from the clamped speed, and a Cancel leaves that one in the result: an
    // input of 70000 comes back as 65535 and -3 as 0.
    zelmain::CZelAutoPagerDlg d(input->minimum, input->maximum, result->speed);
    if (dialog_entries::run(d) != 0) return 1;
    result->speed = d.Speed();
    return 0;
  });
}

// ---- 1 OK, 0 otherwise

NV_ENTRY int32_t ZelDLOpenMonochrome(ZelMonoInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!info) return 0;
    zelmain::CZelMonoDlg d;
    // Direction 1 hands the record to the dialog and has to come before DoModal; direction 0
    // fetches the choices, and only after OK.
    d.ExchangeMonoInfo(*info, 1);
    if (d.DoModal() != plat::ui::IDOK) return 0;
    d.ExchangeMonoInfo(*info, 0);
    return 1;
  });
}

NV_ENTRY int32_t ZelDLOpenEnvProperty(ZelEnvInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!info) return 0;
    zelmain::CZelEnvPropertyDlg d;
    // Before the window opens this call only stores the record; OnInitDialog then fills the
    // controls from it. A Cancel returns without the second exchange, so the caller's record stays
    // unchanged.
    d.ExchangeEnvInfo(*info, 1);
    if (d.DoModal() != plat::ui::IDOK) return 0;
    d.ExchangeEnvInfo(*info, 0);
    return 1;
  });
}

NV_ENTRY int32_t ZelDLOpenAntProperty(ZelAntPropertyInfo* info, ZelCreateAntInfo* create) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    // Comes before the null check, so every call, even one with a null record or one that is
    // cancelled, ends the life of the texts and stamp handed out by the previous call. Callers
    // must copy what they want to keep.
    dialog_entries::lastAntDialog.reset();
    if (!info) return 0;
    auto d = std::make_unique<zelmain::CZelAntPropertyDlg>();
    d->ExchangeAntInfo(*info, 1);
    int code = 0;
    // The same dialog object is shown again as long as it asks to be reopened, so its state
    // carries over between runs and only the last run's code counts.
    do code = d->DoModal();
    while (d->ReopenFlag());
    // On Cancel the local dialog is destroyed on return and lastAntDialog stays empty.
    if (code != plat::ui::IDOK) return 0;
    // Must come before the creation record is filled, since every field taken over below is read
    // from info.
    d->ExchangeAntInfo(*info, 0);
    if (create) {
      create->kind = info->kind;
      create->textColor = info->textColor;
      create->backColor = info->backColor;
      create->alignment = info->alignment;
      // The byte count is that of the target, so info's font must be at least as large and laid
      // out alike.
      std::memcpy(&create->font, &info->font, sizeof create->font);
      create->text = info->text;
      create->lineWeight = info->lineWeight;
      create->lineColor = info->lineColor;
      create->lineStyle = info->lineStyle;
      create->fillColor = info->fillColor;
      create->fillMode = info->fillMode;
      create->arrowStyle = info->arrowStyle;
      create->arrowHalfWidth = info->extent1;
      create->arrowLength = info->extent2;
      // The two stamp values cross over: the second is the transparent colour, the first its
      // range.
      create->transparentColor = uint32_t(info->stampValue2);
      create->transparentRange = info->stampValue1;
      // Cleared first, so that a record without both a stamp header and bits holds null and not
      // what the caller had there.
      create->bitmap = nullptr;
      if (info->stampHeader && info->stampBits)
        ZelBmpCreateHandleIndirect(&create->bitmap, info->stampHeader, info->stampBits);
      create->linkTitle = dialog_entries::kNoText;
      create->linkTarget = info->linkTarget;
    }
    // The texts and the stamp the records point to stay until the next call.
    dialog_entries::lastAntDialog = std::move(d);
    return 1;
  });
}

// ---- always 0, the outcome in the record

NV_ENTRY int32_t ZelDLOpenBookmarkRegister(ZelOcrBookmarkInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!info) return 0;
    zelmain::CZelOcrBookmarkDlg d;
    d.SetUp(*info);
    d.DoModal();
    // DoModal's code is not looked at; HandBack runs after OK and Cancel alike and puts the
    // outcome into the record.
    d.HandBack(*info);
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenVersion(void) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    zelmain::MakeVersionDialog()->DoModal();
    return 0;
  });
}
