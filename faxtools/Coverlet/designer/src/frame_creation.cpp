// Frames put on the sheet: the recipient and sender field toggles, date
// and free-text frames, the comment and subject fields, lines, rectangles
// and image frames, each made from its array's template; and the text
// alignment of the focused frame.
#include <coverlet/designer/sheet_model.h>

#include <plat/imagekit.h>
#include <plat/text.h>

#include <algorithm>

namespace coverlet::designer {

// A set onFocus hook replaces the whole body and must then do the state changes itself. Without
// one, the marks of lines and rectangles are hidden and shape1, the outline, is laid over the
// frame.
void SheetModel::focus(ControlRef c) {
  if (onFocus) return onFocus(c);
  activeControl = c;
  line2Visible = shape4Visible = false;
  // Indexed by the text kind's number. Text5 and Text6 share code 5, as they do in focusCode of
  // the frame events; the two must agree.
  static const int kinds[] = {1, 2, 3, 4, 5, 5};
  if (isTextBox(c.kind)) activeFrameKind = kinds[int(c.kind)];
  else if (c.kind == Kind::Image1) activeFrameKind = 6;
  if (const Item* f = find(c.kind, c.index))
    shape1.left = f->left, shape1.top = f->top, shape1.width = f->width, shape1.height = f->height;
  shape1Visible = true;
}

namespace {

// Label number for field i. Field 3 gives 253 for a recipient and 263 for a sender. Fields 9 and
// 10 share 37 and 65 between both lists, and later ones give 259.
int fieldPlaceholder(bool recipient, int i) {
  if (i <= 8) return (recipient ? 250 : 260) + i;
  if (i == 9) return 37;
  if (i == 10) return 65;
  return 259;
}

}  // namespace

// Field i always lives at kFirstSheetElement + i, so the check flag and the frame share one
// number. Returns the new frame, or null when the field was taken off. The callers check the range
// of i.
static Item* toggleField(SheetModel& m, Kind k, bool* checked, int i, int placeholder) {
  m.clearFrameBuffers();
  m.sheetSaved = false;
  const int index = kFirstSheetElement + i;
  if (checked[i]) {
    // On the sheet: taken off into the undo slot, which unchecks it.
    m.focus({k, index});
    // The call names no frame, so the focus has to be on the one to remove beforehand. The buffers
    // were cleared above, before this fills one.
    m.saveFrameToBuffer(2);
    return nullptr;
  }
  checked[i] = true;
  Item& f = m.load(k, index);
  f.visible = true;
  f.tag = m.at(k, 0).tag;
  f.text = m.labels().get(placeholder);
  f.font.size = 14;
  // Comes after the frame is loaded and made visible, since focus copies its place and size into
  // the outline.
  m.focus({k, index});
  return &f;
}

Item* SheetModel::toggleRecipientField(int i) {
  // Tested before toggleField runs, so a number out of range leaves the buffers, the saved flag
  // and the sheet untouched.
  if (i < 0 || i >= kRecipientFields) return nullptr;
  return toggleField(*this, Kind::Text1, recipientChecked.data(), i, fieldPlaceholder(true, i));
}

Item* SheetModel::toggleSenderField(int i) {
  if (i < 0 || i >= kSenderFields) return nullptr;
  return toggleField(*this, Kind::Text2, senderChecked.data(), i, fieldPlaceholder(false, i));
}

Item* SheetModel::addDateFrame(const std::function<std::string(int)>& formatDate) {
  clearFrameBuffers();
  sheetSaved = false;
  // The limit is tested after the buffers are cleared and the sheet is marked changed, so a
  // refused call has those two effects as well.
  if (dateFrameCount >= int(kMaxDateFrames)) return nullptr;
  // The count doubles as the next free slot: with two date frames present the new one goes to
  // kFirstSheetElement + 2.
  const int index = kFirstSheetElement + dateFrameCount;
  Item& f = load(Kind::Text3, index);
  f.visible = true;
  f.tag = at(Kind::Text3, 0).tag;
  // The format number is kept as text beside the formatted date, so the frame still tells which
  // format it was made with.
  f.linkItem = std::to_string(dateFormatNo);
  f.text = formatDate ? formatDate(dateFormatNo) : std::string();
  f.font.size = 14;
  focus({Kind::Text3, index});
  if (++dateFrameCount >= int(kMaxDateFrames)) dateItemEnabled = false;
  return &f;
}

Item* SheetModel::addFreeTextFrame() {
  clearFrameBuffers();
  sheetSaved = false;
  if (textFrameCount >= int(kMaxFreeTextFrames)) return nullptr;
  const int index = kFirstSheetElement + textFrameCount;
  Item& f = load(Kind::Text4, index);
  f.visible = true;
  f.tag = at(Kind::Text4, 0).tag;
  f.text.clear();
  f.font.size = 14;
  focus({Kind::Text4, index});
  // Taking the last slot turns the menu item off at once, rather than at the next refused call.
  if (++textFrameCount >= int(kMaxFreeTextFrames)) textItemEnabled = false;
  return &f;
}

// These kinds use element 0 itself instead of a copy of a template, so place and text are set anew
// on each showing. Unlike toggleField, a second call does not take the frame off; it returns null.
static Item* showSingle(SheetModel& m, Kind k, bool& checked, int label) {
  m.clearFrameBuffers();
  m.sheetSaved = false;
  if (checked) return nullptr;
  checked = true;
  Item& f = m.at(k, 0);
  f.top = f.left = 0;
  f.text = m.labels().get(label);
  f.visible = true;
  f.font.size = 14;
  m.focus({k, 0});
  return &f;
}

Item* SheetModel::showComment() { return showSingle(*this, Kind::Text5, commentChecked, 73); }
Item* SheetModel::showSubject() { return showSingle(*this, Kind::Text6, subjectChecked, 700); }

// A line or a rectangle from its template, made the selection: its mark
// over it, the selection number counted before the count grows.
static bool addSelected(SheetModel& m, Kind k, int& count, int selectionBase) {
  m.clearFrameBuffers();
  if (count >= int(kMaxItems)) return false;
  Item& it = m.load(k, kFirstSheetElement + count);
  it.visible = true;
  const bool line = k == Kind::Line1;
  (line ? m.line2 : m.shape4) = it;
  m.activeFrameKind = 0;
  m.line2Visible = line;
  m.shape4Visible = !line;
  m.shape1Visible = false;
  // The number is taken before the count grows: with two already there, a new line is selected as
  // 2 and a new rectangle as 202. The base of 200 tells the two kinds apart.
  m.selectedGraphic = selectionBase + count++;
  return true;
}

bool SheetModel::addLine() { return addSelected(*this, Kind::Line1, lineCount, 0); }
bool SheetModel::addRectangle() { return addSelected(*this, Kind::Shape3, rectCount, 200); }

Item* SheetModel::addImageFrame(const std::string& tag, Picture picture) {
  clearFrameBuffers();
  if (imageFrameCount >= int(kMaxItems)) return nullptr;
  // Without a picture the frame keeps the template's size. Unlike the text frames, it is not given
  // the focus here.
  Item& f = load(Kind::Image1, kFirstSheetElement + imageFrameCount++);
  f.visible = true;
  // Unstretched the frame takes the picture's own size.
  if (picture) f.width = float(picture->width()), f.height = float(picture->height());
  f.picture = std::move(picture);
  f.tag = tag;
  return &f;
}

// The tag takes any k, while the alignment changes for 0 to 2 and non-blank text. A k of 5 stores
// "5" and leaves the alignment as it was. The sheet is marked changed even when the same value is
// applied again, so callers that merely reapply a tag restore sheetSaved.
void SheetModel::alignActive(int k) {
  if (!activeControl || !isTextBox(activeControl->kind)) return;
  Item* f = find(activeControl->kind, activeControl->index);
  if (!f) return;
  sheetSaved = false;
  if (!isSingle(activeControl->kind)) f->tag = std::to_string(k);
  if (!plat::text::trim(f->text).empty() && k >= 0 && k <= 2) {
    alignChecked = k;
    f->alignment = k;
  }
}

std::vector<ControlRef> SheetModel::shownItems() const {
  std::vector<ControlRef> shown;
  for (const ControlRef& c : order())
    if (const Item* it = find(c.kind, c.index); it && it->visible && (isSingle(c.kind) || c.index >= kFirstSheetElement))
      shown.push_back(c);
  return shown;
}

// `before` is the shownItems() list from before the additions; items not in it are moved, all to
// the same point. Negative coordinates become 0.
void SheetModel::moveNewItemsTo(const std::vector<ControlRef>& before, float x, float y) {
  x = std::max(0.0f, x), y = std::max(0.0f, y);
  const auto sameBox = [](const Item& a, const Item& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  };
  const auto sameLine = [](const Item& a, const Item& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  };
  for (const ControlRef& c : shownItems()) {
    if (std::find(before.begin(), before.end(), c) != before.end()) continue;
    Item& it = at(c.kind, c.index);
    // The old place is kept to recognise the marks: one that lay exactly on the item moves with
    // it, and one around something else stays.
    const Item was = it;
    if (c.kind == Kind::Line1) {
      // Both ends shift by the same amount, which keeps length and slope. A line from x 10 to 60
      // moved to 100 has dx 90 and runs from 100 to 150.
      const float dx = x - it.x1, dy = y - it.y1;
      it.x1 += dx, it.x2 += dx, it.y1 += dy, it.y2 += dy;
      if (sameLine(line2, was)) line2.x1 = it.x1, line2.x2 = it.x2, line2.y1 = it.y1, line2.y2 = it.y2;
      continue;
    }
    it.left = x, it.top = y;
    for (Item* mark : {&shape1, &shape4})
      if (sameBox(*mark, was)) mark->left = x, mark->top = y;
  }
}

}  // namespace coverlet::designer
