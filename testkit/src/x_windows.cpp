#include <testkit/x_windows.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace testkit {

std::string describe(const Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

struct XDisplay::Connection {
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  int screenWidth = 0, screenHeight = 0;
  xcb_atom_t clientList = 0, pid = 0, name = 0, utf8 = 0, extents = 0, moveResize = 0, closeWindow = 0,
             activeWindow = 0, protocols = 0, deleteWindow = 0;

  xcb_atom_t atom(const char* n) const {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(n)), n), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }
  // The property's 32-bit values (or bytes, for a text).
  std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) const {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(x, xcb_get_property(x, 0, w, name, type, 0, 1 << 16), nullptr);
    std::string bytes;
    if (r && r->type != XCB_NONE)
      bytes.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return bytes;
  }
  std::vector<uint32_t> cardinals(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) const {
    const std::string bytes = property(w, name, type);
    std::vector<uint32_t> values(bytes.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
  }
  void toManager(xcb_window_t w, xcb_atom_t type, const uint32_t (&data)[5]) const {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = type;
    std::memcpy(e.data.data32, data, sizeof data);
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(x);
  }
};

XDisplay::XDisplay(const std::string& display) : c_(std::make_unique<Connection>()) {
  int screen = 0;
  c_->x = xcb_connect(display.c_str(), &screen);
  if (xcb_connection_has_error(c_->x)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_->x));
  for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
  c_->root = it.data->root;
  c_->screenWidth = it.data->width_in_pixels;
  c_->screenHeight = it.data->height_in_pixels;
  c_->clientList = c_->atom("_NET_CLIENT_LIST");
  c_->pid = c_->atom("_NET_WM_PID");
  c_->name = c_->atom("_NET_WM_NAME");
  c_->utf8 = c_->atom("UTF8_STRING");
  c_->extents = c_->atom("_NET_FRAME_EXTENTS");
  c_->moveResize = c_->atom("_NET_MOVERESIZE_WINDOW");
  c_->closeWindow = c_->atom("_NET_CLOSE_WINDOW");
  c_->activeWindow = c_->atom("_NET_ACTIVE_WINDOW");
  c_->protocols = c_->atom("WM_PROTOCOLS");
  c_->deleteWindow = c_->atom("WM_DELETE_WINDOW");
}

XDisplay::~XDisplay() {
  if (c_->x) xcb_disconnect(c_->x);
}

bool XDisplay::connected() const { return c_->x && !xcb_connection_has_error(c_->x) && c_->root != 0; }

bool XDisplay::managed() const {
  return connected() && !c_->cardinals(c_->root, c_->atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

std::vector<XWindow> XDisplay::windows() const {
  std::vector<XWindow> out;
  if (!connected()) return out;
  for (uint32_t id : c_->cardinals(c_->root, c_->clientList, XCB_ATOM_WINDOW)) {
    XWindow w;
    w.id = id;
    const std::vector<uint32_t> pid = c_->cardinals(id, c_->pid, XCB_ATOM_CARDINAL);
    w.pid = pid.empty() ? 0 : static_cast<int>(pid[0]);
    w.title = c_->property(id, c_->name, c_->utf8);
    out.push_back(w);
  }
  return out;
}

unsigned XDisplay::windowOf(int pid, const std::string& word) const {
  for (const XWindow& w : windows())
    if (w.pid == pid && w.title.find(word) != std::string::npos) return w.id;
  return 0;
}

Rect XDisplay::clientRect(unsigned window) const {
  Rect r;
  if (!connected()) return r;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_->x, xcb_get_geometry(c_->x, window), nullptr);
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c_->x, xcb_translate_coordinates(c_->x, window, c_->root, 0, 0), nullptr);
  if (g && t) r = {t->dst_x, t->dst_y, g->width, g->height};
  std::free(g);
  std::free(t);
  return r;
}

bool XDisplay::framed(unsigned window) const {
  return c_->cardinals(window, c_->extents, XCB_ATOM_CARDINAL).size() == 4;
}

Rect XDisplay::frameRect(unsigned window) const {
  Rect r = clientRect(window);
  const std::vector<uint32_t> e = c_->cardinals(window, c_->extents, XCB_ATOM_CARDINAL);  // left, right, top, bottom
  if (e.size() != 4) return r;
  const int left = static_cast<int>(e[0]), right = static_cast<int>(e[1]), top = static_cast<int>(e[2]),
            bottom = static_cast<int>(e[3]);
  return {r.x - left, r.y - top, r.width + left + right, r.height + top + bottom};
}

Rect XDisplay::screen() const { return {0, 0, c_->screenWidth, c_->screenHeight}; }

void XDisplay::moveResize(unsigned window, const Rect& inside) const {
  // Static gravity (the inside's own place), x, y, width and height given,
  // asked for by the user's side as a pager asks.
  constexpr uint32_t kStaticGravity = 10, kAllFourGiven = 0xF << 8, kFromUser = 2 << 12;
  c_->toManager(window, c_->moveResize,
                {kStaticGravity | kAllFourGiven | kFromUser, static_cast<uint32_t>(inside.x),
                 static_cast<uint32_t>(inside.y), static_cast<uint32_t>(inside.width),
                 static_cast<uint32_t>(inside.height)});
}

void XDisplay::activate(unsigned window) const {
  constexpr uint32_t kFromUser = 2;
  c_->toManager(window, c_->activeWindow, {kFromUser, XCB_CURRENT_TIME, 0, 0, 0});
}

void XDisplay::close(unsigned window) const {
  constexpr uint32_t kFromUser = 2;
  c_->toManager(window, c_->closeWindow, {XCB_CURRENT_TIME, kFromUser, 0, 0, 0});
}

void XDisplay::deleteRequest(unsigned window) const {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = c_->protocols;
  e.data.data32[0] = c_->deleteWindow;
  e.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c_->x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  // A reply comes once the server has handled the request before it.
  std::free(xcb_get_input_focus_reply(c_->x, xcb_get_input_focus(c_->x), nullptr));
}

}  // namespace testkit
