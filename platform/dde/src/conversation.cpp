// The messages of a conversation, and the server window.
#include <plat/dde.h>

#include <strings.h>

namespace plat::dde {

void broadcastInitiate(HWND client, std::string_view service, std::string_view topic, uint32_t timeoutMs) {
  const ATOM app = service.empty() ? 0 : globalAddAtom(service);
  const ATOM top = topic.empty() ? 0 : globalAddAtom(topic);
  for (HWND w : plat::message::enumWindows()) {
    if (w == client) continue;
    plat::message::sendMessageTimeout(w, WM_DDE_INITIATE, client, makeLParam(app, top), timeoutMs);
  }
  if (app) globalDeleteAtom(app);
  if (top) globalDeleteAtom(top);
}

HGLOBAL commandBlock(std::string_view command, size_t blockSize) {
  const HGLOBAL block = globalAlloc(std::max(blockSize, command.size() + 1));
  if (block && !globalWrite(block, command.data(), command.size())) {
    globalFree(block);
    return 0;
  }
  return block;
}

bool postExecute(HWND server, HWND client, std::string_view command, size_t blockSize) {
  const HGLOBAL block = commandBlock(command, blockSize);
  if (!block) return false;
  if (plat::message::postMessage(server, WM_DDE_EXECUTE, client, block) != plat::message::Result::Ok) {
    globalFree(block);
    return false;
  }
  return true;
}

bool sendExecute(HWND server, HWND client, std::string_view command, size_t blockSize, uint32_t timeoutMs) {
  const HGLOBAL block = commandBlock(command, blockSize);
  if (!block) return false;
  const bool ok = plat::message::sendMessageTimeout(server, WM_DDE_EXECUTE, client, block, timeoutMs) ==
                  plat::message::Result::Ok;
  // A server that did not take the block leaves it to us.
  if (globalSize(block) > 0 && !ok) globalFree(block);
  return ok;
}

bool postTerminate(HWND to, HWND from) {
  return plat::message::postMessage(to, WM_DDE_TERMINATE, from, 0) == plat::message::Result::Ok;
}

struct Server::State {
  std::string service, topic;
  ExecuteHandler onExecute;
  std::function<void()> terminated;
  plat::message::Window window;

  bool matches(ATOM app, ATOM top) const {
    const auto same = [](ATOM a, const std::string& want) {
      if (a == 0) return true;  // any service or topic
      const std::string name = globalGetAtomName(a);
      return strcasecmp(name.c_str(), want.c_str()) == 0;
    };
    return same(app, service) && same(top, topic);
  }

  int64_t handle(HWND self, uint32_t m, uint64_t w, int64_t l) {
    const HWND peer = static_cast<HWND>(w);
    if (m == WM_DDE_INITIATE) {
      if (!matches(lowWord(l), highWord(l))) return 0;
      const ATOM app = globalAddAtom(service), top = globalAddAtom(topic);
      plat::message::sendMessageTimeout(peer, WM_DDE_ACK, self, makeLParam(app, top), 2000);
      globalDeleteAtom(app);
      globalDeleteAtom(top);
      return 0;
    }
    if (m == WM_DDE_EXECUTE) {
      const HGLOBAL block = static_cast<HGLOBAL>(l);
      const std::string command = globalText(block);
      globalFree(block);
      const bool ok = onExecute ? onExecute(command) : false;
      plat::message::postMessage(peer, WM_DDE_ACK, self, makeLParam(ok ? kAckPositive : 0, 0));
      return 0;
    }
    if (m == WM_DDE_TERMINATE) {
      postTerminate(peer, self);
      if (terminated) terminated();
      return 0;
    }
    return plat::message::defWindowProc(self, m, w, l);
  }
};

Server::~Server() = default;

bool Server::create(std::string_view service, std::string_view topic, ExecuteHandler onExecute) {
  auto state = std::make_shared<State>();
  state->service = std::string(service);
  state->topic = std::string(topic);
  state->onExecute = std::move(onExecute);
  State* raw = state.get();
  if (plat::message::Window::create("DDEServer", service,
                                    [raw](HWND h, uint32_t m, uint64_t w, int64_t l) { return raw->handle(h, m, w, l); },
                                    state->window) != plat::message::Result::Ok) {
    return false;
  }
  state_ = std::move(state);
  return true;
}

void Server::onTerminate(std::function<void()> handler) {
  if (state_) state_->terminated = std::move(handler);
}

HWND Server::handle() const { return state_ ? state_->window.handle() : 0; }

}  // namespace plat::dde
