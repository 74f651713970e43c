#pragma once
// The parts of the library that show windows: the plug-in bar with its
// sending, the print routine and TWAIN acquisition.  They are Qt widgets.
// Adjunct.so holds the rest and loads them from AdjunctWnd.so (beside it)
// on the first call of one of their entries, which also starts them: a
// process that only draws annotations or reads documents never loads the
// window system's libraries.  Built as one (the tests), they start with
// the library.
#include <cstdint>

namespace adjunct {

struct CommSubState;

// At CommSubRoutinesInit, after the binding: false when the parts cannot
// start (they release what they took).
bool startWindowPart();
// At CommSubRoutinesExit, before the bound libraries go.
void stopWindowPart();

// The parts' own start and end, whichever library holds them.
bool startWindows();
void stopWindows();

// The entry points of AdjunctWnd.so besides the parts' own entries.
inline constexpr const char* kWindowLibrary = "AdjunctWnd.so";
// Gives the library the loading library's state; called once after the load.
using AttachEntry = void (*)(CommSubState* state);
inline constexpr const char* kAttachEntry = "AdjunctWndAttach";
using StartEntry = int32_t (*)();
inline constexpr const char* kStartEntry = "AdjunctWndStart";
using StopEntry = void (*)();
inline constexpr const char* kStopEntry = "AdjunctWndStop";

// An entry of the window parts, loaded and started as needed; null when
// the library cannot be loaded or its start failed (Adjunct.so only).
void* windowEntry(const char* name);

}  // namespace adjunct
