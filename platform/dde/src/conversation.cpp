// The messages of a conversation, and the server window.
#include <plat/dde.h>

#include <algorithm>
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
  // An advise link: the item's atom is held for the link's life.
  struct Link {
    HWND client = 0;
    ATOM item = 0;
    std::string name;
    uint16_t format = 0;
    bool deferred = false, ackReq = false;
  };
  std::string service;
  std::vector<std::string> topics;
  ExecuteHandler onExecute;
  RequestHandler onRequest;
  PokeHandler onPoke;
  std::function<void()> terminated;
  std::function<bool()> busy;
  std::vector<Link> links;
  plat::message::Window window;

  ~State() {
    for (const Link& k : links) globalDeleteAtom(k.item);
  }

  // The topics that answer an initiate: none for another service; every
  // topic for a wild one (no topic), else the one asked for.
  std::vector<std::string> matching(ATOM app, ATOM top) const {
    const auto same = [](ATOM a, const std::string& want) {
      if (a == 0) return true;  // any service or topic
      const std::string name = globalGetAtomName(a);
      return strcasecmp(name.c_str(), want.c_str()) == 0;
    };
    std::vector<std::string> out;
    if (!same(app, service)) return out;
    for (const std::string& t : topics)
      if (same(top, t)) out.push_back(t);
    return out;
  }

  // The answer takes over the item atom's reference that came with the
  // message; the client deletes it.  A post that fails deletes it here.
  static void ack(HWND to, HWND self, bool ok, ATOM item, uint16_t status = 0) {
    if (plat::message::postMessage(to, WM_DDE_ACK, self, makeLParam(ok ? kAckPositive : status, item)) !=
            plat::message::Result::Ok &&
        item) {
      globalDeleteAtom(item);
    }
  }

  // Posts a data block for the item; the block is freed when the post fails.
  static void postData(HWND to, HWND self, uint16_t flags, uint16_t format, ATOM item,
                       const std::vector<uint8_t>* bytes) {
    const HGLOBAL block = bytes ? dataBlock(flags, format, *bytes) : 0;
    if (bytes && !block) {
      ack(to, self, false, item);
      return;
    }
    if (plat::message::postMessage(to, WM_DDE_DATA, self, packLParam(block, item)) != plat::message::Result::Ok) {
      if (block) globalFree(block);
      globalDeleteAtom(item);
    }
  }

  void dropLinks(HWND client, const std::string& name, uint16_t format, bool all) {
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const Link& k) {
                                 const bool gone = k.client == client &&
                                                   (all || (strcasecmp(k.name.c_str(), name.c_str()) == 0 &&
                                                            (format == 0 || k.format == format)));
                                 if (gone) globalDeleteAtom(k.item);
                                 return gone;
                               }),
                links.end());
  }

  int64_t handle(HWND self, uint32_t m, uint64_t w, int64_t l) {
    const HWND peer = static_cast<HWND>(w);
    if (m == WM_DDE_INITIATE) {
      // One answer for each (service, topic) pair that matches.
      for (const std::string& topic : matching(lowWord(l), highWord(l))) {
        const ATOM app = globalAddAtom(service), top = globalAddAtom(topic);
        plat::message::sendMessageTimeout(peer, WM_DDE_ACK, self, makeLParam(app, top), 2000);
        globalDeleteAtom(app);
        globalDeleteAtom(top);
      }
      return 0;
    }
    // While the server is busy, executes, requests and pokes are answered
    // busy and not processed.
    const bool isBusy = (m == WM_DDE_EXECUTE || m == WM_DDE_REQUEST || m == WM_DDE_POKE) && busy && busy();
    if (isBusy && m == WM_DDE_EXECUTE) {
      globalFree(static_cast<HGLOBAL>(l));
      plat::message::postMessage(peer, WM_DDE_ACK, self, makeLParam(kAckBusy, 0));
      return 0;
    }
    if (isBusy && m == WM_DDE_REQUEST) {
      ack(peer, self, false, highWord(l), kAckBusy);
      return 0;
    }
    if (isBusy && m == WM_DDE_POKE) {
      globalFree(packedBlock(l));
      ack(peer, self, false, packedAtom(l), kAckBusy);
      return 0;
    }
    if (m == WM_DDE_EXECUTE) {
      const HGLOBAL block = static_cast<HGLOBAL>(l);
      std::string command;
      const bool taken = globalText(block, command, kMostPeerBlockBytes);
      globalFree(block);
      const bool ok = taken && onExecute && onExecute(command);
      plat::message::postMessage(peer, WM_DDE_ACK, self, makeLParam(ok ? kAckPositive : 0, 0));
      return 0;
    }
    if (m == WM_DDE_REQUEST) {
      const uint16_t format = lowWord(l);
      const ATOM item = highWord(l);
      std::optional<std::vector<uint8_t>> data;
      if (onRequest) data = onRequest(globalGetAtomName(item), format);
      if (data) postData(peer, self, kDataResponse | kDataRelease, format, item, &*data);
      else ack(peer, self, false, item);
      return 0;
    }
    if (m == WM_DDE_POKE) {
      const HGLOBAL block = packedBlock(l);
      const ATOM item = packedAtom(l);
      const std::optional<DataBlock> d = readDataBlock(block, kMostPeerBlockBytes);
      globalFree(block);
      ack(peer, self, d && onPoke && onPoke(globalGetAtomName(item), d->format, d->bytes), item);
      return 0;
    }
    if (m == WM_DDE_ADVISE) {
      const HGLOBAL block = packedBlock(l);
      const ATOM item = packedAtom(l);
      const std::optional<DataBlock> d = readDataBlock(block, kMostPeerBlockBytes);
      globalFree(block);
      const std::string name = globalGetAtomName(item);
      const bool ok = d && onRequest && !name.empty();
      if (ok) {
        dropLinks(peer, name, d->format, false);
        links.push_back({peer, globalAddAtom(name), name, d->format, (d->flags & kAdviseDeferUpd) != 0,
                         (d->flags & kAdviseAckReq) != 0});
      }
      ack(peer, self, ok, item);
      return 0;
    }
    if (m == WM_DDE_UNADVISE) {
      const size_t before = links.size();
      dropLinks(peer, globalGetAtomName(highWord(l)), lowWord(l), highWord(l) == 0);
      ack(peer, self, links.size() < before, highWord(l));
      return 0;
    }
    if (m == WM_DDE_TERMINATE) {
      dropLinks(peer, {}, 0, true);
      postTerminate(peer, self);
      if (terminated) terminated();
      return 0;
    }
    return plat::message::defWindowProc(self, m, w, l);
  }

  void notify(std::string_view item) {
    const HWND self = window.handle();
    for (const Link& k : std::vector<Link>(links)) {
      if (k.name.size() != item.size() || strncasecmp(k.name.c_str(), item.data(), item.size()) != 0) continue;
      const uint16_t flags = kDataRelease | (k.ackReq ? kDataAckReq : 0);
      // Each notice carries a reference of its own.
      if (k.deferred) {
        postData(k.client, self, flags, k.format, globalAddAtom(k.name), nullptr);
        continue;
      }
      const std::optional<std::vector<uint8_t>> data = onRequest(k.name, k.format);
      if (data) postData(k.client, self, flags, k.format, globalAddAtom(k.name), &*data);
    }
  }
};

Server::~Server() = default;

bool Server::create(std::string_view service, std::string_view topic, ExecuteHandler onExecute) {
  return create(service, std::vector<std::string>{std::string(topic)}, std::move(onExecute));
}

bool Server::create(std::string_view service, const std::vector<std::string>& topics, ExecuteHandler onExecute) {
  if (topics.empty()) return false;
  auto state = std::make_shared<State>();
  state->service = std::string(service);
  state->topics = topics;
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

void Server::onRequest(RequestHandler handler) {
  if (state_) state_->onRequest = std::move(handler);
}

void Server::onPoke(PokeHandler handler) {
  if (state_) state_->onPoke = std::move(handler);
}

void Server::notifyChanged(std::string_view item) {
  if (state_) state_->notify(item);
}

void Server::onTerminate(std::function<void()> handler) {
  if (state_) state_->terminated = std::move(handler);
}

void Server::setBusy(std::function<bool()> busy) {
  if (state_) state_->busy = std::move(busy);
}

HWND Server::handle() const { return state_ ? state_->window.handle() : 0; }

}  // namespace plat::dde
