// A system tray of the X desktop for tests: takes the tray manager
// selection of screen 0 as a panel does when it starts, tells the clients
// so, and prints "dock <window>" for every icon that asks to be docked.
// Runs until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

constexpr uint32_t kRequestDock = 0;

}  // namespace

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t tray = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, 64, 32, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S0");
  const xcb_atom_t manager = atom(c, "MANAGER");
  const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
  xcb_set_selection_owner(c, tray, selection, XCB_CURRENT_TIME);

  xcb_client_message_event_t announce{};
  announce.response_type = XCB_CLIENT_MESSAGE;
  announce.format = 32;
  announce.window = screen->root;
  announce.type = manager;
  announce.data.data32[0] = XCB_CURRENT_TIME;
  announce.data.data32[1] = selection;
  announce.data.data32[2] = tray;
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
  xcb_flush(c);
  std::printf("tray %u\n", tray);
  std::fflush(stdout);

  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (m->type == opcode && m->data.data32[1] == kRequestDock) {
        const xcb_window_t icon = m->data.data32[2];
        xcb_reparent_window(c, icon, tray, 0, 0);
        xcb_map_window(c, icon);
        xcb_flush(c);
        std::printf("dock %u\n", icon);
        std::fflush(stdout);
      }
    }
    std::free(e);
  }
  xcb_disconnect(c);
  return 0;
}
