#pragma once
// What the frame asks of the page view's annotation and bookmark editors.
// They are weak references: a page view without its editors leaves them
// null, and the frame then reads no annotation kind, selection, area or
// copied items (every such state is "none").
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>

class QWidget;

#define ZELMAIN_WEAK_ENTRY extern "C" __attribute__((weak, visibility("default")))

ZELMAIN_WEAK_ENTRY int32_t ZelImgGetViewMode(QWidget* view, int32_t* mode);
ZELMAIN_WEAK_ENTRY int32_t ZelImgGetEditItemType(QWidget* view, int32_t* kind);
ZELMAIN_WEAK_ENTRY int32_t ZelImgGetSelectedAntItemType(QWidget* view);
ZELMAIN_WEAK_ENTRY int32_t ZelImgGetAntTypeAtPos(QWidget* view, POINT position);
ZELMAIN_WEAK_ENTRY int32_t ZelImgGetCountSelectAntItem(QWidget* view, int32_t* count);
ZELMAIN_WEAK_ENTRY int32_t ZelImgIsClippingArea(QWidget* view);
ZELMAIN_WEAK_ENTRY int32_t ZelImgGetClippingArea(QWidget* view, RECT* area);
ZELMAIN_WEAK_ENTRY int32_t ZelImgUnselectAntItem(QWidget* view);
ZELMAIN_WEAK_ENTRY int32_t ZelILIsExistCopyAnt(QWidget* view);

#undef ZELMAIN_WEAK_ENTRY

namespace zelmain {
// No annotation kind.
inline constexpr int32_t kNoAntKind = 99999;
}  // namespace zelmain
