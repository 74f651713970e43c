// Creating an item of a kind with its defaults and, where the kind asks,
// the property dialog; editing an item's attributes in the dialog;
// choosing a stamp; remembering attributes; in-place text editing.
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/page_bitmap.h>

#include <QWidget>

#include <cstring>
#include <string>

#include "ant_editor.h"
#include "ant_property_dlg.h"
#include "ant_text_edit.h"
#include "geometry.h"
#include "track_geometry.h"

namespace zelmain {

namespace {

// ZelAntAskTable: per kind, ask always, ask unless a stamp bitmap is
// given, ask always (link); then the bookmark editor's three.
struct AskRow {
  bool always, unlessStamp, link, bkAlways, bkUnlessStamp, bkLink;
};
// Row n-1 belongs to kind n. In the first three columns kinds 10, 12 and 13 ask each time, kind 9
// asks only without a stamp, and the others are made from defaults with no dialog.
constexpr AskRow kAskTable[13] = {
    {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 0}, {1, 0, 0, 1, 0, 0},
    {0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1}};

// A kind outside 1 to 13 gets an all-false row and so never asks.
AskRow askRow(int32_t kind) { return kind >= 1 && kind <= 13 ? kAskTable[kind - 1] : AskRow{}; }

constexpr char kDateFormat[] = "YYYY/MM/DD";
constexpr char kDateSeparator = 18;

// The text with its date format after character 18, for Date items.
std::string composedText(int32_t kind, const char* text, const char* format) {
  // A null text or format counts as empty. For kind 10, the text "abc" with "YYYY/MM/DD" gives 3 +
  // 1 + 10 = 14 characters; other kinds get the text unchanged.
  std::string t = text ? text : "";
  if (kind != 10) return t;
  t += kDateSeparator;
  t += format ? format : "";
  return t;
}

// Runs the dialog until it no longer asks to run again: 1 confirmed.
int runDialog(CZelAntPropertyDlg& dlg) {
  // A result other than 1 ends the loop only when the dialog's reopen flag is off; with it on, the
  // dialog is shown again.
  int r;
  do r = dlg.DoModal();
  while (r != 1 && dlg.ReopenFlag());
  return r == 1 ? 1 : 0;
}

void fillDrawPart(ZelAntPropertyInfo& p, const ZelDefAntInfo& d) {
  p.lineStyle = d.LineStyle, p.lineWeight = d.LineWeight, p.lineColor = d.LineColor, p.fillColor = d.FillColor;
  p.fillMode = d.Halftone, p.arrowStyle = d.ArrowStyle, p.extent1 = d.ArrowSize[0], p.extent2 = d.ArrowSize[1];
}

// The dialog's record for a kind from defaults: every part empty.
ZelAntPropertyInfo recordFromDefaults(const CZelAntEditor& e, int32_t kind, const ZelDefAntInfo& d, bool newItem) {
  // Starting from zeros leaves the flags for draw, text, stamp and link off; the caller must
  // switch on the parts its item has.
  ZelAntPropertyInfo p{};
  p.kind = p.drawKind = p.textKind = p.stampKind = p.linkKind = kind;
  p.newItem = newItem ? 1 : 0;
  p.linkTab = e.AppMode() == 4 || e.AppMode() == 5 ? 0 : 1;
  fillDrawPart(p, d);
  p.font = d.Font;
  p.textColor = d.TextColor, p.backColor = d.BackColor, p.alignment = d.TextValue;
  // The strings are borrowed pointers and start as empty strings rather than null. Whatever a
  // caller puts in their place must live until the dialog has taken the record.
  p.text = "";
  p.stampList = static_cast<ZelImgHandle*>(e.StampHandle());
  p.stampValue1 = int32_t(d.TransparentColor), p.stampValue2 = d.StampValue, p.stampValue3 = d.TransparentRange;
  p.linkTarget = "";
  p.linkText2 = "";
  e.GetDefaultFont(p.defaultFont, p.defaultTextColor);
  return p;
}

// The dialog's answers into a creation record (text composed for Date
// items, the stamp as a new bitmap handle); `text` keeps the composed text.
void recordToCreate(const ZelAntPropertyInfo& p, ZelCreateAntInfo& c, std::string& text) {
  c.kind = p.kind;
  c.lineWeight = p.lineWeight, c.lineStyle = p.lineStyle, c.lineColor = p.lineColor, c.fillColor = p.fillColor;
  c.fillMode = p.fillMode, c.arrowStyle = p.arrowStyle, c.arrowHalfWidth = p.extent1, c.arrowLength = p.extent2;
  c.hasDraw = p.hasDraw;
  c.textColor = p.textColor, c.backColor = p.backColor, c.alignment = p.alignment, c.font = p.font;
  c.hasText = p.hasText;
  c.transparentColor = uint32_t(p.stampValue1), c.transparentRange = p.stampValue3;
  c.hasStamp = p.hasStamp;
  c.hasActive = p.hasLink;
  c.linkTarget = p.linkTarget;
  c.linkTitle = p.linkText2;
  // c.text points into the caller's string, so that string must outlive each use of the creation
  // record and must not be changed in between.
  text = composedText(p.kind, p.text, p.dateStyle);
  c.text = text.c_str();
  c.bitmap = nullptr;
  // This makes a new handle that the caller has to free or pass on; without a header and bits it
  // stays null.
  if (p.stampHeader && p.stampBits) ZelBmpCreateHandleIndirect(&c.bitmap, p.stampHeader, p.stampBits);
}

}  // namespace

// ---- creation

std::unique_ptr<CZelAntItemRef> CZelAntLayer::CreateItem(ZelAntCreateRequest& request, CZelKindDefaultList& defaults) {
  // An item cannot be made without page records to hold it or with a zoom of 0.
  if (!editor_ || !editor_->Zoom() || !info_) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  const int32_t kind = request.kind;
  ZelCreateAntInfo c{};
  ZelILGetCreateAntInfo(kind, &c);
  const ZelDefAntInfo d = defaults.DefaultsOf(kind);
  // The library's values for the kind come first, and remembered attributes are laid over them
  // only if this kind has an entry.
  if (defaults.Find(kind)) CZelKindDefaultList::FillCreateAntInfo(d, c);
  std::string text = request.text ? request.text : "";
  c.text = text.c_str();
  const AskRow ask = askRow(kind);
  // Set only when the dialog supplied the bitmap, so that a failed creation frees that one and
  // leaves the caller's alone.
  ZelBmpHandle* made = nullptr;
  if (ask.always || (ask.unlessStamp && !request.stamp) || ask.link) {
    ZelAntPropertyInfo p = recordFromDefaults(*editor_, kind, d, true);
    // The library's creation record for the kind decides which parts the dialog works with.
    p.hasDraw = c.hasDraw, p.hasText = c.hasText, p.hasStamp = c.hasStamp, p.hasLink = c.hasActive;
    p.dateStyle = d.DateFormat[0] ? d.DateFormat : kDateFormat;
    CZelAntPropertyDlg dlg;
    dlg.ExchangeAntInfo(p, 1);
    const int ok = runDialog(dlg);
    // The default font chosen in the dialog is kept even if the dialog was cancelled, so this
    // comes before the result is tested.
    editor_->SetDefaultFont(dlg.DefaultFont(), dlg.DefaultTextColor());
    if (!ok) return nullptr;
    dlg.ExchangeAntInfo(p, 0);
    recordToCreate(p, c, text);
    made = c.bitmap;
  }
  c.x1 = request.rect.left, c.x2 = request.rect.right, c.y1 = request.rect.top, c.y2 = request.rect.bottom;
  // The text box lies at the item's own corner: its offset stays 0.
  c.pageX = area_.left, c.pageY = area_.top;
  c.title = request.text ? request.text : "";
  c.xres = g.xres, c.yres = g.yres, c.pageWidth = g.width, c.pageHeight = g.height;
  c.zoom = uint32_t(editor_->Zoom());
  arrowHeadSizes(g.xres, g.yres, c.arrowHalfWidth, c.arrowLength);
  // A bitmap picked in the dialog wins; the requested stamp is used only when there is none.
  if (!c.bitmap) c.bitmap = request.stamp;
  ZelAntItem* item = nullptr;
  if (ZelILCreateAntItem(info_, &item, &c) || !item) {
    if (made && made != request.stamp) ZelILDeleteBitmapHandle(made);
    return nullptr;
  }
  // Reports the bitmap actually used, so that CreateItemInRect can adopt it if it had passed none.
  request.stamp = c.bitmap;
  auto ref = std::make_unique<CZelAntItemRef>(editor_, item, this);
  // The next item of this kind starts with the attributes just used.
  RememberDefaults(*ref, defaults);
  return ref;
}

bool CZelAntEditor::ChooseStamp() {
  ZelDefAntInfo d{};
  // The dialog starts from the library's defaults for kind 9, not from the attributes remembered
  // in defaults_.
  ZelILGetDefAntInfo(9, &d);
  ZelAntPropertyInfo p = recordFromDefaults(*this, 9, d, true);
  p.dateStyle = kDateFormat;
  p.hasStamp = 1;
  CZelAntPropertyDlg dlg;
  dlg.ExchangeAntInfo(p, 1);
  const int ok = runDialog(dlg);
  SetDefaultFont(dlg.DefaultFont(), dlg.DefaultTextColor());
  if (!ok) return false;
  dlg.ExchangeAntInfo(p, 0);
  ZelBmpHandle* bitmap = nullptr;
  if (!p.stampHeader || !p.stampBits || ZelBmpCreateHandleIndirect(&bitmap, p.stampHeader, p.stampBits) || !bitmap)
    return false;
  // The old stamp is freed only once the new handle exists, so a failed conversion leaves
  // stampBitmap_ as it was.
  FreeStampBitmap();
  stampBitmap_ = bitmap;
  return true;
}

// ---- the item's attributes

ZelDefAntInfo CZelAntItemRef::GetItemDefAntInfo() const {
  int32_t kind = 0;
  ZelDefAntInfo d{};
  ZelAntItem* info = nullptr;
  if (!GetKind(kind) || ZelILGetAntItemInfo(item_, &info) || !info) return d;
  // The library's defaults fill the parts the item lacks; the draw, text and stamp parts it has
  // then overwrite them.
  ZelILGetDefAntInfo(kind, &d);
  if (const ZelAntDraw* dr = info->draw) {
    d.LineStyle = dr->lineStyle, d.LineColor = dr->lineColor, d.LineWeight = dr->lineWeight;
    d.Halftone = dr->fillMode, d.FillColor = dr->fillColor, d.ArrowStyle = dr->arrowStyle;
  }
  if (const ZelAntText* t = info->text) {
    d.TextColor = t->textColor, d.BackColor = t->backColor, d.TextValue = t->alignment;
    if (t->font) d.Font = *t->font;
    const StoredText s = readItemText(item_);
    const std::string format = kind == 10 && !s.tail.empty() ? s.tail : "MM/DD/YYYY";
    // Clearing the field and copying one byte less than its size keeps the format terminated even
    // when it is cut short.
    std::memset(d.DateFormat, 0, sizeof d.DateFormat);
    std::strncpy(d.DateFormat, format.c_str(), sizeof d.DateFormat - 1);
  }
  if (const ZelAntStamp* st = info->stamp) {
    d.TransparentColor = st->transparentColor, d.TransparentRange = st->transparentRange;
  }
  return d;
}

void CZelAntLayer::RememberDefaults(const CZelAntItemRef& ref, CZelKindDefaultList& defaults) {
  int32_t kind = 0;
  if (!ref.GetKind(kind)) return;
  ZelDefAntInfo d = ref.GetItemDefAntInfo();
  // GetItemDefAntInfo returns an all-zero record when the item cannot be read, so the kind is set
  // here in each case.
  d.Kind = kind;
  defaults.Remember(d, ref.HasTextPart());
}

// Returns 1 when the item was changed, 0 when cancelled or unreadable, otherwise the library's
// error code; EditSelectedProperty relies on the difference to settle its snapshot.
int CZelAntLayer::EditItemProperty(CZelAntItemRef& ref, CZelKindDefaultList& defaults) {
  int32_t kind = 0;
  ZelAntItem* info = nullptr;
  if (!editor_ || !ref.GetKind(kind) || ZelILGetAntItemInfo(ref.Item(), &info) || !info) return 0;
  // Defaults are filled in first and the item's own values laid over them, so a part the item
  // lacks shows the remembered attributes if the user adds it.
  const ZelDefAntInfo d = defaults.DefaultsOf(kind);
  ZelAntPropertyInfo p = recordFromDefaults(*editor_, kind, d, false);
  p.dateStyle = d.DateFormat[0] ? d.DateFormat : kDateFormat;
  if (const ZelAntDraw* dr = info->draw) {
    p.lineStyle = dr->lineStyle, p.lineWeight = dr->lineWeight, p.lineColor = dr->lineColor;
    p.fillColor = dr->fillColor, p.fillMode = dr->fillMode, p.arrowStyle = dr->arrowStyle;
    p.extent1 = dr->arrowHalfWidth, p.extent2 = dr->arrowLength;
    p.hasDraw = 1;
  }
  // Declared outside the block because p.text and p.dateStyle point into it while the dialog is in
  // use.
  StoredText stored;
  if (info->text) {
    stored = readItemText(ref.Item());
    if (info->text->font) p.font = *info->text->font;
    p.textColor = info->text->textColor, p.backColor = info->text->backColor, p.alignment = info->text->alignment;
    p.text = stored.text.c_str();
    p.dateStyle = !stored.tail.empty() ? stored.tail.c_str() : kDateFormat;
    p.hasText = 1;
  }
  ZelBmpHandle* loaded = nullptr;
  if (info->stamp) {
    uint32_t tc = 0;
    int32_t tr = 0;
    if (ZelILGetAntItemStampInfo(ref.Item(), &tc, &tr, &loaded) == 0 && loaded) {
      BITMAPINFOHEADER* header = nullptr;
      int32_t row = 0;
      uint32_t size = 0;
      uint8_t* bits = nullptr;
      if (ZelBmpGetBitmapInfo(loaded, &header) == 0 && ZelBmpGetBitmapMemory(loaded, &row, &size, &bits) == 0)
        p.stampHeader = header, p.stampBits = bits;
    }
    p.stampValue1 = int32_t(tc), p.stampValue3 = tr;
    p.hasStamp = 1;
  }
  char target[261] = {}, caption[257] = {};
  if (info->active && ZelILGetAntItemActiveInfo(ref.Item(), target, caption) == 0) {
    p.linkTarget = target;
    p.hasLink = 1;
  }
  // Noted before ZelILSetAntItem, which can give the item a text part; read afterwards, a newly
  // added text would look like an old one.
  const bool hadText = info->text != nullptr;
  CZelAntPropertyDlg dlg;
  dlg.ExchangeAntInfo(p, 1);
  const int ok = runDialog(dlg);
  // The record's stamp bits may still point into this bitmap, so on the confirmed path it is freed
  // only after recordToCreate has made its own handle.
  auto freeLoaded = [&] {
    if (loaded) ZelILDeleteBitmapHandle(loaded);
  };
  if (!ok) {
    freeLoaded();
    return 0;
  }
  dlg.ExchangeAntInfo(p, 0);
  ZelCreateAntInfo c{};
  std::string text;
  recordToCreate(p, c, text);
  // A part the item already has stays switched on whatever the dialog answered: the dialog can add
  // a part but not remove one.
  c.hasDraw = info->draw ? 1 : c.hasDraw;
  c.hasText = hadText ? 1 : c.hasText;
  c.hasStamp = info->stamp ? 1 : c.hasStamp;
  c.hasActive = info->active ? 1 : c.hasActive;
  const int32_t r = ZelILSetAntItem(ref.Item(), &c, nullptr);
  if (c.bitmap) ZelILDeleteBitmapHandle(c.bitmap);
  freeLoaded();
  if (r) return r;
  RememberDefaults(ref, defaults);
  // Text added in the dialog is opened for typing at once. EditSelectedProperty sees the open
  // editor and leaves its snapshot pending, so both changes become one undo step.
  if (!hadText && c.hasText) EditItemText(ref, 0);
  editor_->SetDefaultFont(dlg.DefaultFont(), dlg.DefaultTextColor());
  return 1;
}

// ---- in-place text

void CZelAntLayer::CloseTextEdit() {
  CZelAntTextEdit* t = textEdit_;
  // The pointer is cleared before Close, so a call that comes back into the layer while the editor
  // closes finds none open and does not close it twice.
  textEdit_ = nullptr;
  if (t) t->Close();
}

// Modes 0 and 3 open the editor, 1 writes its text and closes it, 2 closes it without writing. For
// 1, a 0 also covers an unchanged text, which lets EditText drop its snapshot.
int CZelAntLayer::EditItemText(CZelAntItemRef& ref, int mode, ZelUndoItem** undo) {
  int32_t kind = 0;
  if (!ref.GetKind(kind)) return 0;
  if (!ref.HasTextPart()) {
    CloseTextEdit();
    return 0;
  }
  if (mode == 0 || mode == 3) {
    const RECT r = normalised(ref.GetRect());
    QWidget* window = editor_ ? editor_->Window() : nullptr;
    // A layer has one text editor at most, so an open one is closed, unsaved, before the next is
    // made.
    CloseTextEdit();
    if (emptyRect(r) || !window) return 0;
    auto* edit = new CZelAntTextEdit(editor_);
    if (!edit->Create(kind, r, window)) {
      // The editor object is ended through Close, here as in CloseTextEdit, and not deleted
      // directly.
      edit->Close();
      return 0;
    }
    textEdit_ = edit;
    if (mode == 3) edit->SetChanged(true);
    const PageGeometry g = editor_->GetPageImageInfo();
    LOGFONTA font{};
    // The item's font is fitted to the current zoom and resolution; if the library cannot supply
    // it, the editor keeps the font it was created with.
    if (ZelILGetAntModifyFont(ref.Item(), uint32_t(editor_->Zoom()), g.xres, g.yres, &font) == 0) edit->SetEditFont(font);
    // Only the visible text is shown; a date format stored behind it is left out and put back on
    // commit.
    edit->SetText(readItemText(ref.Item()).text);
    edit->ShowAndFocus();
    return 1;
  }
  if (mode == 2) {
    CloseTextEdit();
    return 1;
  }
  if (mode != 1 || !textEdit_) return 0;
  if (!textEdit_->Changed()) {
    CloseTextEdit();
    return 0;
  }
  // The old record supplies the colours, font and date format, which the text editor does not
  // change.
  const StoredText old = readItemText(ref.Item());
  // The text must be fetched before CloseTextEdit, which clears textEdit_ and ends the editor.
  std::string text = textEdit_->Text();
  // A stored "abc" with the format "YYYY/MM/DD" is edited as "abc"; typing "abcd" stores 4 + 1 +
  // 10 = 15 characters. Without this the item would lose its format.
  if (kind == 10 && !old.tail.empty()) text = composedText(kind, text.c_str(), old.tail.c_str());
  CloseTextEdit();
  return old.ok &&
         ZelILSetAntItemTextInfoEx(ref.Item(), text.c_str(), old.colour, old.back, &old.font, undo) == 0;
}

// Lets an open editor follow its item's current rectangle and the zoom, font included; 0 means
// that no editor was open.
int CZelAntLayer::FitTextEdit(const CZelAntItemRef& ref) {
  if (!textEdit_) return 0;
  textEdit_->FitTo(normalised(ref.GetRect()));
  const PageGeometry g = editor_->GetPageImageInfo();
  LOGFONTA font{};
  if (ZelILGetAntModifyFont(ref.Item(), uint32_t(editor_->Zoom()), g.xres, g.yres, &font) == 0)
    textEdit_->SetEditFont(font);
  return 1;
}

}  // namespace zelmain
