// The two-slot frame buffer behind the Edit menu: slot 1 holds a copied or
// cut frame for Paste, slot 2 a deleted one for Undo.  A filled slot of a
// counted kind or a field is the array's element 1 or 2, a hidden copy of
// the frame; the comment and subject fields stay on the sheet, hidden.
// Counted kinds keep their elements without gaps.
#include <coverlet/designer/sheet_model.h>

#include <plat/profile.h>

namespace coverlet::designer {

namespace {

// What a text frame's saved copy holds besides its place: the font, the
// size, the text, and its alignment (code and box).
void copyTextFrame(Item& to, const Item& from) {
  to.font = from.font;
  to.width = from.width;
  to.height = from.height;
  to.text = from.text;
  to.tag = from.tag;
  to.alignment = from.alignment;
}

void copyPlace(Item& to, const Item& from) {
  to.left = from.left;
  to.top = from.top;
}

void copyRectangle(Item& to, const Item& from) {
  to.width = from.width;
  to.height = from.height;
  to.borderWidth = from.borderWidth;
  to.borderStyle = from.borderStyle;
  to.shape = from.shape;
  to.fillStyle = from.fillStyle;
}

void copyLineStyle(Item& to, const Item& from) {
  to.borderWidth = from.borderWidth;
  to.borderStyle = from.borderStyle;
}

void copyEnds(Item& to, const Item& from) {
  to.x1 = from.x1, to.y1 = from.y1, to.x2 = from.x2, to.y2 = from.y2;
}

// A copied line keeps its length and direction; its smaller x and its
// smaller y lie one grid pitch from the visible page's corner.
void moveToPitch(float& a, float& b, float fromA, float fromB, float pitch) {
  if (fromA > fromB) b = pitch, a = fromA - fromB + pitch;
  else a = pitch, b = fromB - fromA + pitch;
}

}  // namespace

int* SheetModel::counter(Kind k) {
  switch (k) {
    case Kind::Text3: return &dateFrameCount;
    case Kind::Text4: return &textFrameCount;
    case Kind::Line1: return &lineCount;
    case Kind::Image1: return &imageFrameCount;
    case Kind::Shape3: return &rectCount;
    default: return nullptr;
  }
}

void SheetModel::clearFrameBuffers() {
  for (int slot : {1, 2}) {
    if (const auto k = kindNamed(bufferKind[size_t(slot)]); k && !isSingle(*k)) unload(*k, slot);
    bufferKind[size_t(slot)].clear();
  }
}

void SheetModel::saveFrameToBuffer(int mode) {
  clearFrameBuffers();
  if (mode < 0 || mode > 2) return;
  const int slot = mode == 0 ? 1 : mode;
  std::string& held = bufferKind[size_t(slot)];
  const bool takeOff = mode != 0, withPlace = mode == 2;
  if (activeControl && isTextBox(activeControl->kind)) {
    const ControlRef c = *activeControl;
    Item* f = find(c.kind, c.index);
    const int field = c.index - kFirstSheetElement;
    if (!f) return;
    switch (c.kind) {
      case Kind::Text1:
      case Kind::Text2: {
        // A field always leaves the sheet, Copy too, and returns to its
        // own element and place.
        const bool recipient = c.kind == Kind::Text1;
        if (field < 0 || field >= (recipient ? kRecipientFields : kSenderFields)) return;
        Item& s = load(c.kind, slot);
        copyTextFrame(s, *f);
        s.linkItem = std::to_string(c.index);
        copyPlace(s, *f);
        held = kindName(c.kind);
        (recipient ? recipientChecked.data() : senderChecked.data())[field] = false;
        unload(c.kind, c.index);
        break;
      }
      case Kind::Text3:
      case Kind::Text4: {
        Item& s = load(c.kind, slot);
        copyTextFrame(s, *f);
        s.linkItem = f->linkItem;
        if (withPlace) copyPlace(s, *f);
        held = kindName(c.kind);
        if (takeOff) removeFrame(c);
        (c.kind == Kind::Text3 ? dateItemEnabled : textItemEnabled) = true;
        break;
      }
      default:  // the comment or subject field: hidden where it stands
        held = kindName(c.kind);
        f->visible = false;
        (c.kind == Kind::Text5 ? commentChecked : subjectChecked) = false;
        break;
    }
  } else if (const int n = selectedGraphic; n >= 0) {
    const Kind k = n < 100 ? Kind::Line1 : n < 200 ? Kind::Image1 : Kind::Shape3;
    const int index = n < 100 ? n + kFirstSheetElement : n < 200 ? n : n - 100;
    const Item* f = find(k, index);
    if (!f) return;
    const Item frame = *f;
    Item& s = load(k, slot);
    if (k == Kind::Line1) {
      copyLineStyle(s, frame);
      if (withPlace) {
        copyEnds(s, frame);
      } else {
        moveToPitch(s.x1, s.x2, frame.x1, frame.x2, gridPitchPixels);
        moveToPitch(s.y1, s.y2, frame.y1, frame.y2, gridPitchPixels);
      }
    } else {
      if (withPlace) copyPlace(s, frame);
      if (k == Kind::Image1) {
        s.width = frame.width;
        s.height = frame.height;
        s.tag = frame.tag;
        s.picture = frame.picture;
      } else {
        copyRectangle(s, frame);
      }
    }
    held = kindName(k);
    if (takeOff) removeFrame({k, index});
  }
  if (takeOff) shape1Visible = shape4Visible = line2Visible = false;
}

bool SheetModel::restoreFrameFromBuffer(int slot) {
  if (slot != 1 && slot != 2) return true;
  const std::optional<Kind> k = kindNamed(bufferKind[size_t(slot)]);
  if (!k) return true;
  const bool undo = slot == 2;
  // The saved frame leaves the slot: the slot empty, the copy gone.
  const auto release = [&] {
    bufferKind[size_t(slot)].clear();
    if (!isSingle(*k)) unload(*k, slot);
  };
  if (isSingle(*k)) {
    release();
    at(*k, 0).visible = true;
    (*k == Kind::Text5 ? commentChecked : subjectChecked) = true;
    focus({*k, 0});
    return true;
  }
  const Item saved = at(*k, slot);
  if (*k == Kind::Text1 || *k == Kind::Text2) {
    const bool recipient = *k == Kind::Text1;
    const int index = plat::profile::parseInt(saved.linkItem).value_or(-1);
    const int field = index - kFirstSheetElement;
    if (field < 0 || field >= (recipient ? kRecipientFields : kSenderFields)) {
      release();
      return true;
    }
    Item& f = load(*k, index);
    copyTextFrame(f, saved);
    f.linkItem.clear();
    f.visible = true;
    copyPlace(f, saved);
    (recipient ? recipientChecked.data() : senderChecked.data())[field] = true;
    release();
    focus({*k, index});
    return true;
  }
  int& count = *counter(*k);
  const int limit = isTextBox(*k) ? int(kMaxDateFrames) : int(kMaxItems);
  if (count >= limit) return false;
  const ControlRef made{*k, kFirstSheetElement + count};
  Item& f = load(made.kind, made.index);
  switch (*k) {
    case Kind::Text3:
    case Kind::Text4:
      copyTextFrame(f, saved);
      f.linkItem = saved.linkItem;
      break;
    case Kind::Line1:
      copyLineStyle(f, saved);
      copyEnds(f, saved);
      break;
    case Kind::Image1:
      f.width = saved.width;
      f.height = saved.height;
      f.tag = saved.tag;
      f.picture = saved.picture;
      break;
    default: copyRectangle(f, saved); break;
  }
  f.visible = true;
  ++count;
  if (undo) {
    if (*k != Kind::Line1) copyPlace(f, saved);
    release();
    if (*k == Kind::Text3) focus(made);
  }
  return true;
}

void SheetModel::removeFrame(ControlRef c) {
  int* count = counter(c.kind);
  if (!count || *count <= 0) return;
  const int last = kFirstSheetElement + *count - 1;
  Item* f = find(c.kind, c.index);
  const Item* l = find(c.kind, last);
  if (f && l && c.index != last) {
    switch (c.kind) {
      case Kind::Text3:
      case Kind::Text4:
        copyPlace(*f, *l);
        copyTextFrame(*f, *l);
        f->linkItem = l->linkItem;
        break;
      case Kind::Line1:
        copyEnds(*f, *l);
        copyLineStyle(*f, *l);
        break;
      case Kind::Image1:
        copyPlace(*f, *l);
        f->width = l->width;
        f->height = l->height;
        f->tag = l->tag;
        f->picture = l->picture;
        break;
      default:
        copyPlace(*f, *l);
        copyRectangle(*f, *l);
        break;
    }
  }
  unload(c.kind, last);
  --*count;
  selectedGraphic = -1;
  shape1Visible = shape4Visible = line2Visible = false;
}

}  // namespace coverlet::designer
