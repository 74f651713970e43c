// The ZelImg exports: the shell's way to the page view's active editor,
// its mouse modes and its selection area.
#include <plat/export.h>
#include <zelmain/page_scroll.h>

#include <QCursor>

#include "bk_ant_editor.h"
#include "page_scroll_wnd.h"

using zelmain::CZelAntEditor;
using zelmain::CZelPageScrollWnd;
using zelmain::pageScrollOf;

namespace {

// Runs `f` on the window and its active editor; -1 without either.
template <class F>
int32_t withEditor(QWidget* window, F f) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    CZelAntEditor* e = w ? w->ActiveEditor() : nullptr;
    // A window without an active editor counts as no window, so callers of these exports see the
    // same -1 for both.
    if (!e) return -1;
    return f(*w, *e);
  });
}

// An editor operation that removes the selection area after it.
template <class F>
int32_t selectionOp(QWidget* window, F f) {
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor& e) {
    // What the edit changes lies under the selections before and after it.
    RECT selected{};
    // The frame and the record value are taken before the operation, because delete and cut clear
    // the selection and with it the area that has to be repainted.
    e.GetSelectFrameRect(selected);
    const uint64_t before = w.RecordsNow();
    // The operation's own result is dropped: deleting with nothing selected still returns 0 to the
    // shell, and -1 means only that there was no window or editor.
    f(e);
    w.RemoveSelectionArea();
    w.RepaintEdit(before, selected);
    return 0;
  });
}

int32_t propertyDialog(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor& e) {
    // A cancelled dialog counts as success and still repaints. The -1 is for edit mode 0, for a
    // selection that is not exactly one item, and for a change the library refused.
    if (!e.EditSelectedProperty()) return -1;
    w.RepaintNow();
    return 0;
  });
}

}  // namespace

NV_ENTRY int32_t ZelImgSetImageInfo(QWidget* window, ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom,
                                    int32_t highRes, int32_t*) {
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor&) {
    // The call goes to the window rather than to the editor, although an active editor must exist
    // for it to be reached.
    return w.SetImageInfo(image, page, stamp, zoom, highRes);
  });
}

NV_ENTRY void ZelImgUnloadImage(QWidget* window) {
  withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor&) {
    w.UnloadImage();
    // The value only satisfies withEditor's return type; this export reports nothing.
    return 0;
  });
}

NV_ENTRY int32_t ZelImgGetEditMode(QWidget* window, int32_t* mode) {
  return withEditor(window, [&](CZelPageScrollWnd&, CZelAntEditor& e) {
    // The output is written only on success, so a caller that ignores the -1 has to set it
    // beforehand.
    if (mode) *mode = e.GetEditMode();
    return 0;
  });
}

// This sets the window's mouse mode, whereas ZelImgGetEditMode reads the editor's edit mode, so
// the two numbers need not match. It needs a window but no active editor.
NV_ENTRY int32_t ZelImgSetEditMode(QWidget* window, int32_t mouseMode) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w ? w->SetMouseMode(mouseMode) : -1;
  });
}

NV_ENTRY int32_t ZelImgGetEditItemType(QWidget* window, int32_t* kind) {
  return withEditor(window, [&](CZelPageScrollWnd&, CZelAntEditor& e) {
    // This is the kind armed for creation, not that of a selected item; it is 99999 (kNoKind) when
    // nothing is armed.
    if (kind) *kind = e.GetCreateKind();
    return 0;
  });
}

NV_ENTRY int32_t ZelImgStartCreationAnnotation(QWidget* window, int32_t kind) {
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor&) { return w.StartCreation(kind); });
}

NV_ENTRY int32_t ZelImgCancelAntEdit(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd&, CZelAntEditor& e) {
    // Only an armed creation and its chosen stamp are dropped; the selection and an open text
    // editor stay as they are.
    e.CancelCreate();
    return 0;
  });
}

NV_ENTRY int32_t ZelImgGetCountSelectAntItem(QWidget* window, int32_t* count) {
  return withEditor(window, [&](CZelPageScrollWnd&, CZelAntEditor& e) {
    if (count) *count = e.GetSelectCount();
    return 0;
  });
}

NV_ENTRY int32_t ZelILIsExistCopyAnt(QWidget* window) {
  const int32_t r = withEditor(window, [](CZelPageScrollWnd&, CZelAntEditor& e) { return e.GetClipboardCount(); });
  // The clipboard count becomes a plain yes or no, and the -1 for a missing window or editor
  // becomes 0 too.
  return r > 0 ? 1 : 0;
}

NV_ENTRY int32_t ZelImgGetSelectedAntItemType(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd&, CZelAntEditor& e) { return e.GetSelectedItemKind(); });
}

// These three exports open the same dialog; which parts it offers depends on the item, not on the
// export called.
NV_ENTRY int32_t ZelImgSetSelectedAntItemProperty(QWidget* window) { return propertyDialog(window); }
NV_ENTRY int32_t ZelImgSetSelectedAntDrawProperty(QWidget* window) { return propertyDialog(window); }
NV_ENTRY int32_t ZelImgSetSelectedAntTextProperty(QWidget* window) { return propertyDialog(window); }

NV_ENTRY int32_t ZelImgDeleteSelectedAnt(QWidget* window) {
  return selectionOp(window, [](CZelAntEditor& e) { e.DeleteSelected(); });
}
NV_ENTRY int32_t ZelImgCutSelectedAnt(QWidget* window) {
  return selectionOp(window, [](CZelAntEditor& e) { e.CutSelected(); });
}
NV_ENTRY int32_t ZelImgCopySelectedAnt(QWidget* window) {
  // Copying leaves the records alone but shares the path of the other edits, so it removes the
  // selection area as well.
  return selectionOp(window, [](CZelAntEditor& e) { e.CopySelected(); });
}
NV_ENTRY int32_t ZelImgPasteSelectedAnt(QWidget* window) {
  return selectionOp(window, [](CZelAntEditor& e) { e.PasteClipboard(); });
}

NV_ENTRY int32_t ZelImgIsClippingArea(QWidget* window) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    // Unlike most exports here, a missing window answers 0, since the result is a yes or no.
    return w && w->IsClippingArea() ? 1 : 0;
  });
}

NV_ENTRY int32_t ZelImgGetClippingArea(QWidget* window, RECT* out) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    // The rectangle is emptied first, so it holds zeros on each path that returns 0. A null
    // pointer is allowed and makes the call a pure test.
    if (out) *out = RECT{};
    CZelPageScrollWnd* w = pageScrollOf(window);
    RECT r{};
    if (!w || !w->GetClippingArea(r)) return 0;
    if (out) *out = r;
    return 1;
  });
}

NV_ENTRY int32_t ZelImgReleaseClippingArea(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor&) {
    w.RemoveSelectionArea();
    return 0;
  });
}

NV_ENTRY int32_t ZelImgUnselectAntItem(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor& e) {
    e.UnselectAll();
    // The handles of the former selection are still on the screen and must be painted over.
    w.RepaintNow();
    return 0;
  });
}

namespace {
int32_t zorder(QWidget* window, int32_t op) {
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor& e) {
    // The editor's refusal is not passed on: 0 comes back even when nothing was selected or moved.
    e.MoveSelectedZOrder(op);
    w.RepaintNow();
    return 0;
  });
}
}  // namespace

// The numbers 1 to 4 must stay within the range MoveSelectedZOrder accepts; any other value would
// be dropped there without an error.
NV_ENTRY int32_t ZelImgMoveAntItemToForward(QWidget* window) { return zorder(window, 1); }
NV_ENTRY int32_t ZelImgMoveAntItemToTop(QWidget* window) { return zorder(window, 2); }
NV_ENTRY int32_t ZelImgMoveAntItemToBackward(QWidget* window) { return zorder(window, 3); }
NV_ENTRY int32_t ZelImgMoveAntItemToLast(QWidget* window) { return zorder(window, 4); }

NV_ENTRY int32_t ZelImgSetViewMode(QWidget* window, int32_t mode) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w ? w->SetViewMode(mode) : -1;
  });
}

NV_ENTRY int32_t ZelImgGetViewMode(QWidget* window, int32_t* mode) {
  // Set before the window is looked up, so the caller reads 0 even when the call returns -1.
  if (mode) *mode = 0;
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor&) {
    if (mode) *mode = w.ViewMode();
    return 0;
  });
}

NV_ENTRY int32_t ZelImgGetBookmarkStat(QWidget* window, int32_t* state) {
  if (state) *state = 0;
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor&) {
    // The state comes from the bookmark editor even if another editor is the active one, yet
    // without an active editor this line is not reached.
    if (state) *state = w.BkEditor()->BookmarkState();
    return 0;
  });
}

NV_ENTRY int32_t ZelImgGetCurrentBkItem(QWidget* window, ZelBkItem** item) {
  if (item) *item = nullptr;
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor&) {
    ZelBkItem* bk = w.BkEditor()->GetCurrentBkItem();
    if (item) *item = bk;
    // Three results: 0 with an item, -2 when there is a window but no current bookmark, -1 without
    // a window or active editor.
    return bk ? 0 : -2;
  });
}

NV_ENTRY int32_t ZelImgCreateBookmark(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor&) { return w.CreateBookmark(); });
}

NV_ENTRY int32_t ZelImgGetAntTypeAtPos(QWidget* window, int32_t* kind) {
  if (kind) *kind = zelmain::kNoKind;
  return withEditor(window, [&](CZelPageScrollWnd& w, CZelAntEditor& e) {
    // The point is where the mouse pointer stands at the moment of the call, turned into window
    // coordinates; the caller cannot pass one.
    const QPoint p = w.mapFromGlobal(QCursor::pos());
    const int32_t k = e.GetKindAtPos(p.x(), p.y());
    // A negative answer from the editor means no kind, which callers see as 99999.
    if (kind) *kind = k < 0 ? zelmain::kNoKind : k;
    return 0;
  });
}

NV_ENTRY int32_t ZelImgSelectAllAntItem(QWidget* window) {
  const int32_t r = withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor& e) {
    const int32_t done = e.SelectAll();
    w.RepaintNow();
    return done;
  });
  // The -1 for a missing window or editor is folded into 0, so callers can treat the result as a
  // flag.
  return r < 0 ? 0 : r;
}

NV_ENTRY int32_t ZelImgSetClipMode(QWidget* window, int32_t mode) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelPageScrollWnd* w = pageScrollOf(window);
    return w ? w->SetClipMode(mode) : 0;
  });
}

NV_ENTRY int32_t ZelImgIsTextAttrSelectedAnt(QWidget* window) {
  const int32_t r = withEditor(window, [](CZelPageScrollWnd&, CZelAntEditor& e) { return e.IsSelectedItemText(); });
  return r < 0 ? 0 : r;
}

NV_ENTRY int32_t ZelImgEditTextSelectedAnt(QWidget* window) {
  return withEditor(window, [](CZelPageScrollWnd& w, CZelAntEditor& e) {
    // This opens the in-place editor, and also succeeds when it is already open. The text is
    // written later, by EditText(1).
    if (!e.EditText(0)) return -1;
    w.RepaintNow();
    return 0;
  });
}
