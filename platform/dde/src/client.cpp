// The client instance: conversations, synchronous transactions and data
// handles over the messages of a conversation.
#include <plat/dde.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace plat::dde {

namespace {

// Set while a thread waits in a synchronous transaction of any instance.
thread_local bool tInTransaction = false;

struct DataEntry {
  std::vector<uint8_t> bytes;
  HSZ item = 0;
  uint32_t format = 0;
};

struct Conv {
  HWND server = 0;
  bool alive = true;
};

// The transaction the instance waits for.
struct Pending {
  bool active = false, done = false, ok = false;
  uint32_t type = 0;
  HWND server = 0;
  ATOM item = 0;
  uint16_t status = 0;
  std::vector<uint8_t> bytes;
};

uint32_t timeoutError(uint32_t type) {
  switch (type) {
    case XTYP_REQUEST: return DMLERR_DATAACKTIMEOUT;
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_ADVSTOP: return DMLERR_UNADVACKTIMEOUT;
    default: return DMLERR_ADVACKTIMEOUT;
  }
}

}  // namespace

struct Client::State {
  plat::message::Window window;
  Callback callback;
  uint32_t lastError = DMLERR_NO_ERROR;
  std::map<HCONV, Conv> convs;
  HCONV nextConv = 1;
  std::map<HDDEDATA, DataEntry> data;
  HDDEDATA nextData = 0x100;  // 1 is the success of a transaction without data
  // The item references that went out with messages and come back with
  // their answers, however late.
  std::multiset<ATOM> outstanding;
  void handBack(ATOM item) {
    const auto it = outstanding.find(item);
    if (it == outstanding.end()) return;
    outstanding.erase(it);
    globalDeleteAtom(item);
  }
  // The format of each advise link, for notices that carry no data.
  std::map<std::pair<HCONV, ATOM>, uint32_t> links;
  bool connecting = false;
  std::vector<HWND> answered;
  Pending pending;
  // Transactions that timed out while the server may still answer them.  A
  // server answers a conversation's messages in order, so the next answer
  // naming such an item is that late one, not the answer to a newer try.
  std::vector<std::pair<HWND, ATOM>> abandoned;
  bool lateAnswer(HWND server, ATOM item) {
    const auto it = std::find(abandoned.begin(), abandoned.end(), std::pair{server, item});
    if (it == abandoned.end()) return false;
    abandoned.erase(it);
    return true;
  }
  // A server whose conversation ended owes no late answers any more.
  void forgetLateAnswers(HWND server) {
    std::erase_if(abandoned, [&](const auto& a) { return a.first == server; });
  }

  HCONV convOf(HWND server) const {
    for (const auto& [id, c] : convs) {
      if (c.server == server && c.alive) return id;
    }
    return 0;
  }

  HDDEDATA keep(std::vector<uint8_t> bytes, HSZ item, uint32_t format) {
    const HDDEDATA h = nextData++;
    data[h] = DataEntry{std::move(bytes), item, format};
    return h;
  }

  void onData(HWND self, HWND server, int64_t l) {
    const HGLOBAL block = packedBlock(l);
    const ATOM item = packedAtom(l);
    std::optional<DataBlock> d = block ? readDataBlock(block) : DataBlock{};
    if (block) globalFree(block);
    if (!d) return;
    if ((d->flags & kDataResponse) != 0) {
      handBack(item);
      // The answer to the request we wait for; any other is late and dropped.
      if (lateAnswer(server, item)) return;
      if (pending.active && !pending.done && pending.type == XTYP_REQUEST && pending.server == server &&
          pending.item == item) {
        pending.done = pending.ok = true;
        pending.bytes = std::move(d->bytes);
      }
      return;
    }
    // An advise notice brings a reference of its own.
    struct Release {
      ATOM atom;
      ~Release() {
        if (atom) globalDeleteAtom(atom);
      }
    } release{item};
    const HCONV conv = convOf(server);
    if (conv && callback) {
      const HDDEDATA h = block ? keep(std::move(d->bytes), item, d->format) : 0;
      const auto link = links.find({conv, item});
      const uint32_t format = block ? d->format : link != links.end() ? link->second : 0;
      callback(XTYP_ADVDATA, format, conv, item, h);
      if (h) data.erase(h);
    }
    if ((d->flags & kDataAckReq) != 0) {
      plat::message::postMessage(server, WM_DDE_ACK, self, makeLParam(kAckPositive, item));
    }
  }

  void onAck(HWND server, int64_t l) {
    if (connecting) {
      answered.push_back(server);
      return;
    }
    const ATOM item = highWord(l);
    if (item) handBack(item);
    if (item && lateAnswer(server, item)) return;
    if (!pending.active || pending.done || pending.server != server) return;
    if (pending.type != XTYP_EXECUTE && item != pending.item) return;
    pending.done = true;
    pending.status = lowWord(l);
    pending.ok = pending.type != XTYP_REQUEST && (pending.status & kAckPositive) != 0;
  }

  void onTerminate(HWND self, HWND server) {
    for (auto& [id, c] : convs) {
      if (c.server != server || !c.alive) continue;
      c.alive = false;
      forgetLateAnswers(server);
      postTerminate(server, self);
      if (callback) callback(XTYP_DISCONNECT, 0, id, 0, 0);
    }
  }

  int64_t proc(HWND self, uint32_t m, uint64_t w, int64_t l) {
    const HWND from = static_cast<HWND>(w);
    if (m == WM_DDE_ACK) onAck(from, l);
    else if (m == WM_DDE_DATA) onData(self, from, l);
    else if (m == WM_DDE_TERMINATE) onTerminate(self, from);
    else return plat::message::defWindowProc(self, m, w, l);
    return 0;
  }

  // Dispatches the instance's messages until `done`, the time-out or the
  // server's end; false when not done.
  template <typename Done>
  bool waitFor(Done done, HWND server, uint32_t timeoutMs, bool& died) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    died = false;
    for (;;) {
      plat::message::Msg msg;
      while (plat::message::peekMessage(msg, plat::message::Peek::Remove, window.handle()))
        plat::message::dispatchMessage(msg);
      if (done()) return true;
      if (!plat::message::isWindow(server)) {
        died = true;
        return false;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      // Other messages of the thread wait for its own loop: do not spin on them.
      if (plat::message::waitMessage(static_cast<uint32_t>(std::min<int64_t>(left, 50))) &&
          !plat::message::peekMessage(msg, plat::message::Peek::NoRemove, window.handle())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
};

Client::Client() = default;

Client::~Client() { uninitialize(); }

uint32_t Client::initialize(Callback callback, uint32_t command) {
  if (state_ || (command & ~APPCMD_CLIENTONLY) != 0) return DMLERR_DLL_USAGE;
  auto state = std::make_unique<State>();
  State* raw = state.get();
  if (plat::message::Window::create("DDEMLClient", "",
                                    [raw](HWND h, uint32_t m, uint64_t w, int64_t l) { return raw->proc(h, m, w, l); },
                                    state->window) != plat::message::Result::Ok) {
    return DMLERR_DLL_NOT_INITIALIZED;
  }
  state->callback = std::move(callback);
  state_ = std::move(state);
  return DMLERR_NO_ERROR;
}

void Client::uninitialize() {
  if (!state_) return;
  // Disconnecting takes the conversation out of the map: walk a copy of the ids.
  std::vector<HCONV> live;
  for (const auto& [id, c] : state_->convs)
    if (c.alive) live.push_back(id);
  for (const HCONV id : live) disconnect(id);
  state_.reset();
}

HSZ Client::createStringHandle(std::string_view text, int codePage) {
  if (!state_) return 0;
  if (codePage != CP_WINANSI || text.empty()) {
    state_->lastError = DMLERR_INVALIDPARAMETER;
    return 0;
  }
  const HSZ h = globalAddAtom(text);
  if (!h) state_->lastError = DMLERR_MEMORY_ERROR;
  return h;
}

bool Client::freeStringHandle(HSZ hsz) { return state_ && hsz && globalDeleteAtom(hsz) == 0; }

std::string Client::queryString(HSZ hsz) const { return globalGetAtomName(hsz); }

HCONV Client::connect(HSZ service, HSZ topic, uint32_t timeoutMs) {
  if (!state_) return 0;
  if (tInTransaction) {
    state_->lastError = DMLERR_REENTRANCY;
    return 0;
  }
  State& s = *state_;
  s.connecting = true;
  s.answered.clear();
  broadcastInitiate(s.window.handle(), globalGetAtomName(service), globalGetAtomName(topic), timeoutMs);
  s.connecting = false;
  if (s.answered.empty()) {
    s.lastError = DMLERR_NO_CONV_ESTABLISHED;
    return 0;
  }
  // The first answer is the conversation; the others are ended again.
  for (size_t i = 1; i < s.answered.size(); ++i) postTerminate(s.answered[i], s.window.handle());
  const HCONV id = s.nextConv++;
  s.convs[id] = Conv{s.answered.front(), true};
  return id;
}

bool Client::disconnect(HCONV conv) {
  if (!state_) return false;
  auto it = state_->convs.find(conv);
  if (it == state_->convs.end()) return false;
  const HWND server = it->second.server;
  if (it->second.alive && postTerminate(server, state_->window.handle())) {
    // The server answers with a WM_DDE_TERMINATE of its own, which marks it ended.
    bool died = false;
    state_->waitFor([&] { return !state_->convs[conv].alive; }, server, 1000, died);
  }
  state_->convs.erase(conv);
  state_->forgetLateAnswers(server);
  return true;
}

HWND Client::serverWindow(HCONV conv) const {
  if (!state_) return 0;
  auto it = state_->convs.find(conv);
  return it == state_->convs.end() ? 0 : it->second.server;
}

HDDEDATA Client::clientTransaction(std::span<const uint8_t> data, HCONV conv, HSZ item, uint32_t format,
                                   uint32_t type, uint32_t timeoutMs, uint32_t* result) {
  if (result) *result = 0;
  if (!state_) return 0;
  State& s = *state_;
  if (tInTransaction) {
    s.lastError = DMLERR_REENTRANCY;
    return 0;
  }
  auto it = s.convs.find(conv);
  const uint32_t base = type & ~XTYPF_NODATA;
  if (it == s.convs.end() || (base != XTYP_EXECUTE && item == 0)) {
    s.lastError = DMLERR_INVALIDPARAMETER;
    return 0;
  }
  if (!it->second.alive) {
    s.lastError = DMLERR_SERVER_DIED;
    return 0;
  }
  const HWND server = it->second.server, self = s.window.handle();
  HGLOBAL block = 0;
  uint32_t message = 0;
  int64_t lParam = 0;
  switch (base) {
    case XTYP_REQUEST:
      message = WM_DDE_REQUEST;
      lParam = makeLParam(static_cast<uint16_t>(format), item);
      break;
    case XTYP_POKE:
      message = WM_DDE_POKE;
      block = dataBlock(kDataRelease, static_cast<uint16_t>(format), data);
      lParam = packLParam(block, item);
      break;
    case XTYP_EXECUTE:
      message = WM_DDE_EXECUTE;
      block = commandBlock(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      lParam = block;
      break;
    case XTYP_ADVSTART: {
      message = WM_DDE_ADVISE;
      const uint16_t flags = (type & XTYPF_NODATA) != 0 ? kAdviseDeferUpd : 0;
      block = dataBlock(flags, static_cast<uint16_t>(format), {});
      lParam = packLParam(block, item);
      break;
    }
    case XTYP_ADVSTOP:
      message = WM_DDE_UNADVISE;
      lParam = makeLParam(static_cast<uint16_t>(format), item);
      break;
    default:
      s.lastError = DMLERR_INVALIDPARAMETER;
      return 0;
  }
  if (base != XTYP_REQUEST && base != XTYP_ADVSTOP && !block) {
    s.lastError = DMLERR_MEMORY_ERROR;
    return 0;
  }
  s.pending = Pending{true, false, false, base, server, item, 0, {}};
  // The message carries a reference of the item atom, which its answer
  // hands back: a request the server takes late still names its item.
  if (item && globalAddAtom(queryString(item))) s.outstanding.insert(item);
  if (plat::message::postMessage(server, message, self, lParam) != plat::message::Result::Ok) {
    if (block) globalFree(block);
    if (item) s.handBack(item);
    s.pending.active = false;
    s.lastError = plat::message::isWindow(server) ? DMLERR_POSTMSG_FAILED : DMLERR_SERVER_DIED;
    return 0;
  }
  tInTransaction = true;
  bool died = false;
  const bool answered = s.waitFor([&] { return s.pending.done; }, server, timeoutMs, died);
  tInTransaction = false;
  Pending done = std::move(s.pending);
  s.pending = Pending{};
  if (!answered) {
    const auto now = s.convs.find(conv);
    const bool gone = died || now == s.convs.end() || !now->second.alive;
    // A posted block is the server's, which may still take it late; one
    // whose server ended is nobody's.
    if (block && gone) globalFree(block);
    if (gone) s.forgetLateAnswers(server);
    else if (base != XTYP_EXECUTE) s.abandoned.emplace_back(server, item);
    s.lastError = gone ? DMLERR_SERVER_DIED : timeoutError(base);
    return 0;
  }
  if (result) *result = done.status;
  if (!done.ok) {
    s.lastError = DMLERR_NOTPROCESSED;
    return 0;
  }
  if (base == XTYP_REQUEST) return s.keep(std::move(done.bytes), item, format);
  if (base == XTYP_ADVSTART) s.links[{conv, item}] = format;
  if (base == XTYP_ADVSTOP) s.links.erase({conv, item});
  return 1;
}

HDDEDATA Client::createDataHandle(std::span<const uint8_t> bytes, HSZ item, uint32_t format) {
  if (!state_) return 0;
  return state_->keep(std::vector<uint8_t>(bytes.begin(), bytes.end()), item, format);
}

size_t Client::getData(HDDEDATA data, void* buffer, size_t size, size_t offset) const {
  if (!state_) return 0;
  auto it = state_->data.find(data);
  if (it == state_->data.end()) return 0;
  const std::vector<uint8_t>& bytes = it->second.bytes;
  if (!buffer) return bytes.size();
  if (offset >= bytes.size()) return 0;
  const size_t n = std::min(size, bytes.size() - offset);
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(offset), n, static_cast<uint8_t*>(buffer));
  return n;
}

bool Client::freeDataHandle(HDDEDATA data) { return state_ && state_->data.erase(data) == 1; }

uint32_t Client::getLastError() {
  if (!state_) return DMLERR_DLL_NOT_INITIALIZED;
  const uint32_t e = state_->lastError;
  state_->lastError = DMLERR_NO_ERROR;
  return e;
}

}  // namespace plat::dde
