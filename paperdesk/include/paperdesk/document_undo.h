#pragma once
// The records the undoable document operations leave as the one pending
// undo step (UndoInformation kind 1), one zero-filled global-memory block
// each, by sub-kind.  The writers fill them while they work, so that a
// record describes what was really done; CPaperdeskView::Undo replays the
// inverse and CPaperdeskView::CancelUndo frees a record with every block
// it holds.
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>

#include <cstddef>
#include <cstdint>

struct II_PGINFO;

namespace paperdesk {

enum DocumentUndoKind : uint32_t {
  UndoRename = 0,
  UndoRotateDocuments = 1,
  UndoRotatePages = 2,
  UndoGrouping = 3,
  UndoUngrouping = 4,
  UndoSplitPage = 5,
  UndoMoveToFolder = 6,
  UndoCopyToFolder = 7,
  UndoTileDrag = 8,
  UndoDuplicate = 9,
  UndoTrumpGrouping = 10,
  UndoReverseTrumpGrouping = 11,
};

// Sub-kind 0: folder, document, the old name (NUL-terminated) from byte 8.
struct RenameUndoRecord {
  FolderNo folder;
  DocumentNo document;
  char* oldName() { return reinterpret_cast<char*>(this + 1); }
};

// Sub-kinds 1 (documents) and 2 (document, page pairs).
struct RotationUndoRecord {
  FolderNo folder;
  uint32_t code;  // 1 90 degrees clockwise, 2 180, 3 90 counter-clockwise
  uint32_t count;
  uint32_t* items() { return reinterpret_cast<uint32_t*>(this + 1); }
};

// Sub-kinds 7 and 9 (folder, N numbers), and 5 (folder, N triples).
struct NumbersUndoRecord {
  FolderNo folder;
  uint32_t count;
  uint32_t* items() { return reinterpret_cast<uint32_t*>(this + 1); }
};

// Sub-kind 6: entries of E bytes, the number in the destination then the name.
struct MoveUndoRecord {
  FolderNo source, destination;
  uint32_t count;
  uint32_t entrySize;
  uint8_t* entry(uint32_t i) { return reinterpret_cast<uint8_t*>(this + 1) + size_t(i) * entrySize; }
};

// Sub-kind 8: the distances from the drop back to the start, the area's
// origin and extent before the drag, and the documents moved.
struct TileDragUndoRecord {
  FolderNo folder;
  int32_t dx, dy;
  int32_t originX, originY, extentX, extentY;
  uint32_t count;
  DocumentNo* documents() { return reinterpret_cast<DocumentNo*>(this + 1); }
};

// Sub-kinds 3, 10 and 11: one sub-record per selected document, at the
// header's byte offsets; sub-record 0 is the target before grouping.
struct GroupingSubRecord {
  DocumentNo document;  // 10 and 11 only
  uint32_t pageCount;
  int32_t left, top;
  DocumentDate date;
  uint8_t padding[2];
  II_PGINFO* page0;  // the document's page 0 (its annotations), or none
  char name[256];
  // A document of attached files only: how many went to the target, and
  // the entries the target's page had before them.
  uint32_t attached, attachedBefore;
};
struct GroupingUndoRecord {
  FolderNo folder;
  DocumentNo target;
  uint32_t used;  // sub-records filled, from 1
  uint32_t selected;
  uint32_t offsets[1];  // `selected` of them
  GroupingSubRecord* sub(uint32_t k) {
    return reinterpret_cast<GroupingSubRecord*>(reinterpret_cast<uint8_t*>(this) + offsets[k]);
  }
  // Sub-kinds 10 and 11: the page-owner table after the offsets, its
  // count M first, then for each page of the grouped target the document
  // it came from.
  uint32_t& ownerCount() { return offsets[selected]; }
  DocumentNo* owners() { return &offsets[selected] + 1; }
};

// Sub-kind 4: a pointer slot per ungrouped document, each to an entry
// block made as its ungrouping starts.  The block keeps the date and name
// before its numbers, so an ungrouping that stopped early leaves them
// where Undo reads them.
struct UngroupingEntry {
  uint32_t made;   // new documents made so far
  uint32_t pageSlots;  // one per page of the document
  DocumentDate date;
  uint8_t padding[2];
  char name[256];
  DocumentNo* numbers() { return reinterpret_cast<DocumentNo*>(this + 1); }
};
struct UngroupingUndoRecord {
  FolderNo folder;
  uint32_t used;
  uint32_t selected;
  uint32_t padding;
  UngroupingEntry** entries() { return reinterpret_cast<UngroupingEntry**>(this + 1); }
};

// The blocks of a record, allocated zero-filled (iiGlobalAlloc).
// A grouping record with room for `selected` sub-records (and, for the
// trump groupings, `owners` page-owner slots).
GroupingUndoRecord* newGroupingUndoRecord(uint32_t selected, uint32_t owners = 0);
UngroupingUndoRecord* newUngroupingUndoRecord(uint32_t selected);
UngroupingEntry* newUngroupingEntry(uint32_t pages);

}  // namespace paperdesk
