#pragma once
// Dynamic data exchange between message windows of any process of the
// suite root, with Win32's message numbers and parameter layout:
//
// - global atoms: case-insensitive names with reference counts, shared by
//   every process (values 0xC000 and up);
// - shareable memory blocks: a handle (a 32-bit value valid in every
//   process) to bytes any process can read and write until freed;
// - a conversation: the client broadcasts WM_DDE_INITIATE (wParam its
//   window, lParam the service atom in the low word and the topic atom in
//   the high word) to every top-level window; a server answers by sending
//   WM_DDE_ACK (wParam its window, the same atoms) to the client; the client
//   posts or sends WM_DDE_EXECUTE (wParam its window, lParam a block holding
//   the command text) and ends with WM_DDE_TERMINATE, which the server
//   answers with a WM_DDE_TERMINATE of its own;
// - transactions on an item: WM_DDE_REQUEST (lParam the format in the low
//   word, the item atom in the high word) answered by WM_DDE_DATA or a
//   negative ACK; WM_DDE_POKE (a data block and the item) and
//   WM_DDE_ADVISE (an advise block and the item) answered by an ACK;
//   WM_DDE_UNADVISE (format, item); a server posts WM_DDE_DATA of its own
//   for an advise link.  A message that carries a block packs it as the
//   low 32 bits of lParam and the item atom above (packLParam).  The
//   sender of an item atom keeps it until the answer came; answers name
//   the same atom.
// - a client in the shape of the DDE management library (Client: string
//   handles, connect, synchronous transactions with a time-out, data
//   handles, the last error) and a server window with request, poke and
//   advise handlers (Server).
#include <plat/export.h>
#include <plat/message.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dde {

using plat::message::HWND;
using ATOM = uint16_t;
using HGLOBAL = uint32_t;

inline constexpr uint32_t WM_DDE_INITIATE = 0x03E0;
inline constexpr uint32_t WM_DDE_TERMINATE = 0x03E1;
inline constexpr uint32_t WM_DDE_ADVISE = 0x03E2;
inline constexpr uint32_t WM_DDE_UNADVISE = 0x03E3;
inline constexpr uint32_t WM_DDE_ACK = 0x03E4;
inline constexpr uint32_t WM_DDE_DATA = 0x03E5;
inline constexpr uint32_t WM_DDE_REQUEST = 0x03E6;
inline constexpr uint32_t WM_DDE_POKE = 0x03E7;
inline constexpr uint32_t WM_DDE_EXECUTE = 0x03E8;
// The positive-acknowledgement bit of an ACK's status word.
inline constexpr uint16_t kAckPositive = 0x8000;
inline constexpr uint16_t kAckBusy = 0x4000;  // not processed: the server is busy
// Clipboard formats the exchange carries.
inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_DIB = 8;

// The flag word of a data block (DDEDATA, DDEPOKE) and of an advise block
// (DDEADVISE).
inline constexpr uint16_t kDataResponse = 0x1000;  // the answer to a request
inline constexpr uint16_t kDataRelease = 0x2000;   // the receiver frees the block
inline constexpr uint16_t kDataAckReq = 0x8000;    // the receiver acknowledges
inline constexpr uint16_t kAdviseDeferUpd = 0x4000;  // notices without data
inline constexpr uint16_t kAdviseAckReq = 0x8000;

inline int64_t makeLParam(uint16_t low, uint16_t high) {
  return static_cast<int64_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
inline uint16_t lowWord(int64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t highWord(int64_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
// A block and an atom in one lParam.
inline int64_t packLParam(uint32_t block, uint16_t atom) {
  return static_cast<int64_t>(static_cast<uint64_t>(block) | (static_cast<uint64_t>(atom) << 32));
}
inline uint32_t packedBlock(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu); }
inline uint16_t packedAtom(int64_t v) { return static_cast<uint16_t>((static_cast<uint64_t>(v) >> 32) & 0xFFFF); }

// GlobalAddAtom: the atom of the name (made, or its count raised); 0 for
// an empty name, one longer than 255 characters, or a full table.
PLAT_EXPORT ATOM globalAddAtom(std::string_view name);
// GlobalFindAtom: 0 when the name has no atom.
PLAT_EXPORT ATOM globalFindAtom(std::string_view name);
// GlobalGetAtomName: "" for no atom.
PLAT_EXPORT std::string globalGetAtomName(ATOM atom);
// GlobalDeleteAtom: lowers the count, removing the atom at zero; 0 on
// success, the atom itself when it was none.
PLAT_EXPORT ATOM globalDeleteAtom(ATOM atom);

// GlobalAlloc of a shareable block of `size` zero bytes; 0 on failure.
PLAT_EXPORT HGLOBAL globalAlloc(size_t size);
// Writes bytes into the block (never past its size); false for no block.
PLAT_EXPORT bool globalWrite(HGLOBAL block, const void* data, size_t size, size_t offset = 0);
// The block's bytes; false for no block, or for one larger than `most`
// bytes, which is left unread.
PLAT_EXPORT bool globalRead(HGLOBAL block, std::vector<uint8_t>& out, size_t most = SIZE_MAX);
// The block's text up to its first zero byte.
PLAT_EXPORT std::string globalText(HGLOBAL block);
// The same, false (and no text) for no block or for one larger than `most`.
PLAT_EXPORT bool globalText(HGLOBAL block, std::string& out, size_t most);
PLAT_EXPORT size_t globalSize(HGLOBAL block);
// GlobalFree: false for no block.
PLAT_EXPORT bool globalFree(HGLOBAL block);

// Sends WM_DDE_INITIATE from `client` to every window but the client's own
// (each with a time-out), atoms made before and deleted after.  Servers
// answer with WM_DDE_ACK to the client's window procedure while this runs.
PLAT_EXPORT void broadcastInitiate(HWND client, std::string_view service, std::string_view topic,
                                   uint32_t timeoutMs = 2000);
// A block of max(blockSize, text + 1) bytes holding the command, for
// WM_DDE_EXECUTE; 0 on failure.
PLAT_EXPORT HGLOBAL commandBlock(std::string_view command, size_t blockSize = 0);
// Posts WM_DDE_EXECUTE with a command block (the receiver frees it).
PLAT_EXPORT bool postExecute(HWND server, HWND client, std::string_view command, size_t blockSize = 0);
// Sends it and waits for the server's handling (`timeoutMs`).
PLAT_EXPORT bool sendExecute(HWND server, HWND client, std::string_view command, size_t blockSize = 0,
                             uint32_t timeoutMs = 30000);
PLAT_EXPORT bool postTerminate(HWND to, HWND from);

// A data block: the flag word, the format word, then the bytes; 0 on
// failure.
PLAT_EXPORT HGLOBAL dataBlock(uint16_t flags, uint16_t format, std::span<const uint8_t> bytes);
struct DataBlock {
  uint16_t flags = 0;
  uint16_t format = 0;
  std::vector<uint8_t> bytes;
};
// Reads a data or advise block; nothing for no block, one shorter than its
// two words or one larger than `most` bytes.
PLAT_EXPORT std::optional<DataBlock> readDataBlock(HGLOBAL block, size_t most = SIZE_MAX);

// The largest block a server reads of what a peer hands it (an execute's
// command, a poke's data, an advise's options): 1 MiB, far above any command
// line or document text a client sends.  A larger block is answered with a
// negative acknowledgement unread, so that a peer's huge (or sparse) block
// costs the server no memory.
inline constexpr size_t kMostPeerBlockBytes = size_t{1} << 20;

// ---- the client, in the shape of the DDE management library

using HSZ = ATOM;
using HCONV = uint32_t;
using HDDEDATA = uint32_t;

inline constexpr uint32_t APPCMD_CLIENTONLY = 0x10;
inline constexpr int CP_WINANSI = 1004;
// Transaction types.
inline constexpr uint32_t XTYP_ADVSTART = 0x1030;
inline constexpr uint32_t XTYP_ADVDATA = 0x4010;
inline constexpr uint32_t XTYP_EXECUTE = 0x4050;
inline constexpr uint32_t XTYP_POKE = 0x4090;
inline constexpr uint32_t XTYP_ADVSTOP = 0x8040;
inline constexpr uint32_t XTYP_REQUEST = 0x20B0;
inline constexpr uint32_t XTYP_DISCONNECT = 0x80C2;
inline constexpr uint32_t XTYPF_NODATA = 0x0004;  // with XTYP_ADVSTART: notices without data
// Results of DdeGetLastError.
inline constexpr uint32_t DMLERR_NO_ERROR = 0;
inline constexpr uint32_t DMLERR_ADVACKTIMEOUT = 0x4000;
inline constexpr uint32_t DMLERR_DATAACKTIMEOUT = 0x4002;
inline constexpr uint32_t DMLERR_DLL_NOT_INITIALIZED = 0x4003;
inline constexpr uint32_t DMLERR_DLL_USAGE = 0x4004;
inline constexpr uint32_t DMLERR_EXECACKTIMEOUT = 0x4005;
inline constexpr uint32_t DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr uint32_t DMLERR_MEMORY_ERROR = 0x4008;
inline constexpr uint32_t DMLERR_NOTPROCESSED = 0x4009;
inline constexpr uint32_t DMLERR_NO_CONV_ESTABLISHED = 0x400A;
inline constexpr uint32_t DMLERR_POKEACKTIMEOUT = 0x400B;
inline constexpr uint32_t DMLERR_POSTMSG_FAILED = 0x400C;
inline constexpr uint32_t DMLERR_REENTRANCY = 0x400D;
inline constexpr uint32_t DMLERR_SERVER_DIED = 0x400E;
inline constexpr uint32_t DMLERR_UNADVACKTIMEOUT = 0x4010;

// One client instance: a message window of the creating thread through
// which its conversations run.  Transactions are synchronous: they wait
// for the answer (handling the messages sent to this thread meanwhile and
// dispatching the instance's own), and one started while the thread waits
// in another fails with DMLERR_REENTRANCY.  String handles are global
// atoms; data handles are the instance's own and live until freed or the
// instance ends.
class PLAT_EXPORT Client {
 public:
  // The callback hears XTYP_ADVDATA (the data handle is valid during the
  // call) and XTYP_DISCONNECT (the server ended the conversation).
  using Callback = std::function<void(uint32_t type, uint32_t format, HCONV conv, HSZ item, HDDEDATA data)>;
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // DdeInitialize: DMLERR_NO_ERROR, DMLERR_DLL_USAGE for a second call or
  // a command other than client-only, DMLERR_DLL_NOT_INITIALIZED when no
  // window can be made.
  uint32_t initialize(Callback callback = {}, uint32_t command = APPCMD_CLIENTONLY);
  // DdeUninitialize: ends every conversation and frees every data handle.
  void uninitialize();

  HSZ createStringHandle(std::string_view text, int codePage = CP_WINANSI);
  bool freeStringHandle(HSZ hsz);
  std::string queryString(HSZ hsz) const;

  // DdeConnect: the first server that answers the service and topic; 0
  // with DMLERR_NO_CONV_ESTABLISHED when none does.
  HCONV connect(HSZ service, HSZ topic, uint32_t timeoutMs = 2000);
  // DdeDisconnect: terminates and waits (a short while) for the answer.
  bool disconnect(HCONV conv);
  HWND serverWindow(HCONV conv) const;

  // DdeClientTransaction, synchronous: REQUEST gives a new data handle
  // (the caller frees it); POKE, EXECUTE, ADVSTART and ADVSTOP give 1.  0
  // on failure, the reason in getLastError(): a time-out of the type, a
  // negative answer (NOTPROCESSED), a server that ended (SERVER_DIED), a
  // post that failed, REENTRANCY.  `data` is the poked bytes or the
  // executed command.
  HDDEDATA clientTransaction(std::span<const uint8_t> data, HCONV conv, HSZ item, uint32_t format, uint32_t type,
                             uint32_t timeoutMs, uint32_t* result = nullptr);

  HDDEDATA createDataHandle(std::span<const uint8_t> bytes, HSZ item = 0, uint32_t format = CF_TEXT);
  // DdeGetData: with no buffer the size; otherwise the bytes copied (at
  // most `size` from `offset`).  0 for no such handle.
  size_t getData(HDDEDATA data, void* buffer, size_t size, size_t offset = 0) const;
  bool freeDataHandle(HDDEDATA data);
  // DdeGetLastError: the last error, which it clears.
  uint32_t getLastError();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A server window answering one service and its topics (case ignored): every
// executed command goes to `onExecute`, whose answer is the ACK's
// positive bit; the command block is freed.  Requests, pokes and advise
// links go to the handlers set for them (none: a negative ACK).  Lives on
// the creating thread, which must pump its messages.
class PLAT_EXPORT Server {
 public:
  using ExecuteHandler = std::function<bool(const std::string& command)>;
  // The data of an item in a format; nothing for a negative answer.
  using RequestHandler = std::function<std::optional<std::vector<uint8_t>>(const std::string& item, uint32_t format)>;
  using PokeHandler = std::function<bool(const std::string& item, uint32_t format, const std::vector<uint8_t>& data)>;
  Server() = default;
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  bool create(std::string_view service, std::string_view topic, ExecuteHandler onExecute);
  // Several topics that behave the same: a connect names one of them, a
  // wild connect (no service, no topic or neither) is answered once for
  // each topic that matches.
  bool create(std::string_view service, const std::vector<std::string>& topics, ExecuteHandler onExecute);
  // Also answers advise links: their data comes from the request handler.
  void onRequest(RequestHandler handler);
  void onPoke(PokeHandler handler);
  // Runs after the server has answered a client's WM_DDE_TERMINATE.
  void onTerminate(std::function<void()> handler);
  // While it answers true, executes, requests and pokes get a busy ACK
  // and reach no handler.
  void setBusy(std::function<bool()> busy);
  // The item changed: every advise link on it gets WM_DDE_DATA (without
  // data for a deferred link).
  void notifyChanged(std::string_view item);
  HWND handle() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plat::dde
