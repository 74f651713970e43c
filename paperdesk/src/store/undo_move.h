#pragma once
// Undo of a move of documents into another folder (sub-kind 6): the source
// folder is selected and each recorded document of the destination is
// copied back into it under its recorded name, then deleted from the
// destination.  A document without pages stays in the destination, and
// the replay stops once the source folder is full.
namespace paperdesk {

class CPaperdeskView;

void replayMoveUndo(CPaperdeskView& view, void* record);

}  // namespace paperdesk
