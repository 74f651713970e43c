#pragma once
// The undo of the document area's page operations: groupings (sub-kind
// 3), ungroupings (4), split pages (5) and trump groupings (10, 11).
#include <cstdint>

namespace paperdesk {

class CPaperdeskView;

// Replays the record of `kind` through the document area's page
// operations the view half handed the store half; other kinds do nothing.
void replayPageOperationUndo(CPaperdeskView& view, uint32_t kind, void* record);

}  // namespace paperdesk
