#include <plat/ui/keyboard.h>

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <mutex>

#include "x11_connection.h"

namespace plat::ui {

namespace {

std::mutex fixedLock;
std::optional<KeyboardState> fixedState;

// The Lock modifier of the X server's core keyboard state.
bool capsLockOnX11() {
  xcb_connection_t* c = x11Connection();
  if (c == nullptr) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return false;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
  if (reply == nullptr) return false;
  const bool on = (reply->mask & XCB_MOD_MASK_LOCK) != 0;
  free(reply);
  return on;
}

// The US layout's characters of the punctuation keys, unshifted and shifted.
struct OemKey {
  int vk;
  char plain, shifted;
};
constexpr OemKey kOemKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                               {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                               {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

char translate(int vk, const KeyboardState& s) {
  if (vk >= 'A' && vk <= 'Z') {
    if (s.ctrl) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(s.shift != s.capsLock ? vk : vk - 'A' + 'a');
  }
  if (s.ctrl) return 0;
  if (vk >= '0' && vk <= '9') return s.shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
  if (vk >= 0x60 && vk <= 0x69) return static_cast<char>('0' + vk - 0x60);
  switch (vk) {
    case 0x08: return '\b';
    case 0x09: return '\t';
    case 0x0D: return '\r';
    case 0x1B: return 0x1B;
    case 0x20: return ' ';
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    default: break;
  }
  for (const OemKey& k : kOemKeys)
    if (k.vk == vk) return s.shift ? k.shifted : k.plain;
  return 0;
}

}  // namespace

KeyboardState keyboardState() {
  {
    std::lock_guard lock(fixedLock);
    if (fixedState) return *fixedState;
  }
  KeyboardState s;
  if (qGuiApp != nullptr) {
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    s.ctrl = held.testFlag(Qt::ControlModifier);
    s.shift = held.testFlag(Qt::ShiftModifier);
  }
  s.capsLock = capsLockOnX11();
  return s;
}

void setKeyboardStateForTesting(std::optional<KeyboardState> state) {
  std::lock_guard lock(fixedLock);
  fixedState = state;
}

int toAscii(int vk, const KeyboardState& state, std::string& out) {
  out.clear();
  const char c = translate(vk, state);
  if (c == 0) return 0;
  out.push_back(c);
  return 1;
}

}  // namespace plat::ui
