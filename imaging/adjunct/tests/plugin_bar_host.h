#pragma once
// What the bar host program and the tests that start it say to each other:
// messages the host posts to the test's window, and those the test posts to
// the host's window.
#include <plat/message.h>

#include <cstdint>

namespace barhost {

inline constexpr uint32_t kBase = plat::message::WM_USER + 500;

// Host to test.
inline constexpr uint32_t kReady = plat::message::WM_USER + 100;        // wParam: the bar's handle
inline constexpr uint32_t kListChanged = plat::message::WM_USER + 101;  // wParam: visible places; lParam: width of the first
inline constexpr uint32_t kGuard = plat::message::WM_USER + 102;        // wParam: 1 when the guard was taken
// Test to host.
inline constexpr uint32_t kTakeGuard = plat::message::WM_USER + 200;
inline constexpr uint32_t kQuit = plat::message::WM_USER + 201;

}  // namespace barhost
