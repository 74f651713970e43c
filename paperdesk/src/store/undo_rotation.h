#pragma once
// Undo of the rotations of whole documents (sub-kind 1) and of current
// pages (sub-kind 2): the recorded folder is selected and each recorded
// document or page turned back by the inverse turn, in record order.
// A record whose turn is not 1 to 3 replays nothing.
#include <cstdint>

namespace paperdesk {

void replayRotationUndo(uint32_t operation, void* record);

}  // namespace paperdesk
