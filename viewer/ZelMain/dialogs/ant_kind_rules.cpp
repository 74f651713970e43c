/*
 * Looks up what an annotation kind may use in the property dialog, from one constant table for new
 * items and one for existing items. AntKindRules picks the row and AntPartAllowed reads a tab's
 * flag from it; a null row allows nothing, so the result of the first can go straight into the
 * second. The tables differ only in the draw, text and stamp flags, so a change to a control flag
 * belongs in both.
 */
#include "ant_kind_rules.h"

namespace zelmain {

namespace ant_kind_rules {

// New items.
constexpr ZelAntKindRules kNew[] = {
    {1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "TextAnnotation"},
    {2, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, "LineAnnotation"},
    {3, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, "RectAnnotation"},
    {4, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, "CircleAnnotation"},
    {5, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "WhiteAnnotation"},
    {6, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "BlackAnnotation"},
    {7, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "TagAnnotation"},
    {8, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "MarkerAnnotation"},
    {9, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, "StampAnnotation"},
    {10, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, "DateAnnotation"},
    {11, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "PageNoAnnotation"},
    {12, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "BookmarkAnnotation"},
    {13, 3, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, "ActiveAnnotation"},
};

// Existing items: text items may gain a draw part, rectangles and circles
// a text, date and page-number items a draw part, active items a text and
// a stamp.
constexpr ZelAntKindRules kExisting[] = {
    {1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "TextAnnotation"},
    {2, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, "LineAnnotation"},
    {3, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "RectAnnotation"},
    {4, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, "CircleAnnotation"},
    {5, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "WhiteAnnotation"},
    {6, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "BlackAnnotation"},
    {7, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "TagAnnotation"},
    {8, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "MarkerAnnotation"},
    {9, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, "StampAnnotation"},
    {10, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, "DateAnnotation"},
    {11, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, "PageNoAnnotation"},
    {12, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "BookmarkAnnotation"},
    {13, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, "ActiveAnnotation"},
};

}  // namespace ant_kind_rules

// Rows are found by position, not by their kind field: kind 3 is at index 2, while 0 and 14 give
// null. Both tables must stay in kind order without gaps, and a further kind needs a row in each
// and a higher limit here.
const ZelAntKindRules* AntKindRules(int32_t kind, bool newItem) {
  if (kind < 1 || kind > 13) return nullptr;
  return &(newItem ? ant_kind_rules::kNew : ant_kind_rules::kExisting)[kind - 1];
}

// For a rectangle (kind 3) the text tab is refused with the new-item row and allowed with the
// existing-item row.
bool AntPartAllowed(const ZelAntKindRules* rules, int32_t tab) {
  if (!rules) return false;
  switch (tab) {
    case kTabText: return rules->text != 0;
    case kTabDraw: return rules->draw != 0;
    case kTabStamp: return rules->stamp != 0;
    case kTabLink: return rules->link != 0;
    default: return false;
  }
}

}  // namespace zelmain
