#pragma once
// Which tabs and controls of the annotation property dialog each kind of
// annotation may use: one record per kind, for new items and for existing
// ones (which may gain parts that new ones start without).
#include <cstdint>

namespace zelmain {

// The tabs, in the tab control's order.
enum AntTab : int32_t { kTabText = 0, kTabDraw = 1, kTabStamp = 2, kTabLink = 3 };

struct ZelAntKindRules {
  int32_t kind;
  int32_t initialTab;
  // The parts the kind may have (the tabs that can be shown).
  int32_t draw, text, stamp, link;
  // The controls the kind may use.
  int32_t lineStyle, lineWeight, lineColor, fill, halfTone, arrow, date;
  const char* name;  // the key of its name in "DialogAnnotationCaption"
};

// The record of a kind (1 to 13) by the new-item flag; null for another kind.
const ZelAntKindRules* AntKindRules(int32_t kind, bool newItem);
// Whether the rules allow the part of a tab.
bool AntPartAllowed(const ZelAntKindRules* rules, int32_t tab);

}  // namespace zelmain
