// The attributes remembered per kind.
#include "kind_defaults.h"

#include <plat/gfx/fonts.h>
#include <zelcmn/ant_api.h>

#include <cstring>

namespace zelmain {

// The pointer leads into the list and stays valid until that entry is removed, which happens when
// its kind is remembered again or the list is cleared.
const ZelDefAntInfo* CZelKindDefaultList::Find(int32_t kind) const {
  for (const ZelDefAntInfo& e : entries_)
    if (e.Kind == kind) return &e;
  return nullptr;
}

// Dropping the kind's old entry before the push keeps one entry a kind and puts the newest in
// front. With no text item and no entry of kind 1 there is no source, and each entry keeps its own
// font and text colours.
void CZelKindDefaultList::Remember(const ZelDefAntInfo& entry, bool fromItemWithText) {
  entries_.remove_if([&](const ZelDefAntInfo& e) { return e.Kind == entry.Kind; });
  entries_.push_front(entry);
  const ZelDefAntInfo* source = fromItemWithText ? &entries_.front() : Find(1);
  if (!source) return;
  const ZelDefAntInfo s = *source;
  for (ZelDefAntInfo& e : entries_) {
    e.TextColor = s.TextColor;
    e.BackColor = s.BackColor;
    e.TextValue = s.TextValue;
    e.Font = s.Font;
  }
}

// Adds to the list without clearing it. Each record goes to the front, so an array of kinds 3, 5
// ends as 5, 3.
void CZelKindDefaultList::Set(const ZelDefAntInfo* records, int count) {
  if (!records) return;
  for (int k = 0; k < count; ++k)
    if (records[k].Kind != ZEL_NO_ANT_KIND) Remember(records[k], records[k].Kind == 1);
}

void CZelKindDefaultList::Get(ZelDefAntInfo* records, int count) const {
  if (!records || count <= 0) return;
  // Clearing the array first leaves zeroed records when the list is shorter than `count`; when it
  // is longer, the oldest entries are left out.
  std::memset(records, 0, sizeof(ZelDefAntInfo) * size_t(count));
  int k = 0;
  for (const ZelDefAntInfo& e : entries_) {
    if (k == count) break;
    records[k++] = e;
  }
}

// Factory values are returned without being remembered, so asking does not change the list.
ZelDefAntInfo CZelKindDefaultList::DefaultsOf(int32_t kind) const {
  if (const ZelDefAntInfo* d = Find(kind)) return *d;
  ZelDefAntInfo d{};
  ZelILGetDefAntInfo(kind, &d);
  return d;
}

void CZelKindDefaultList::FillCreateAntInfo(const ZelDefAntInfo& d, ZelCreateAntInfo& c) {
  c.kind = d.Kind;
  c.lineWeight = d.LineWeight;
  c.lineColor = d.LineColor;
  c.lineStyle = d.LineStyle;
  c.fillColor = d.FillColor;
  c.fillMode = d.Halftone;
  c.arrowStyle = d.ArrowStyle;
  c.arrowHalfWidth = d.ArrowSize[0];
  c.arrowLength = d.ArrowSize[1];
  c.textColor = d.TextColor;
  c.backColor = d.BackColor;
  c.alignment = d.TextValue;
  c.font = d.Font;
  // A record without a font (no size, no face) would draw its text at no
  // size at all: it takes the system's GUI font.
  if (c.font.lfHeight == 0 && c.font.lfFaceName[0] == '\0') c.font = plat::gfx::fonts::defaultGuiFont();
  c.transparentColor = d.TransparentColor;
  c.transparentRange = d.TransparentRange;
}

}  // namespace zelmain
