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
//   answers with a WM_DDE_TERMINATE of its own.
#include <plat/export.h>
#include <plat/message.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dde {

using plat::message::HWND;
using ATOM = uint16_t;
using HGLOBAL = uint32_t;

inline constexpr uint32_t WM_DDE_INITIATE = 0x03E0;
inline constexpr uint32_t WM_DDE_TERMINATE = 0x03E1;
inline constexpr uint32_t WM_DDE_ACK = 0x03E4;
inline constexpr uint32_t WM_DDE_EXECUTE = 0x03E8;
// The positive-acknowledgement bit of an ACK's status word.
inline constexpr uint16_t kAckPositive = 0x8000;

inline int64_t makeLParam(uint16_t low, uint16_t high) {
  return static_cast<int64_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
inline uint16_t lowWord(int64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t highWord(int64_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }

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
// The block's bytes; false for no block.
PLAT_EXPORT bool globalRead(HGLOBAL block, std::vector<uint8_t>& out);
// The block's text up to its first zero byte.
PLAT_EXPORT std::string globalText(HGLOBAL block);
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

// A server window answering one service and topic (case ignored): every
// executed command goes to `onExecute`, whose answer is the ACK's
// positive bit; the command block is freed.  Lives on the creating thread,
// which must pump its messages.
class PLAT_EXPORT Server {
 public:
  using ExecuteHandler = std::function<bool(const std::string& command)>;
  Server() = default;
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  bool create(std::string_view service, std::string_view topic, ExecuteHandler onExecute);
  // Runs after the server has answered a client's WM_DDE_TERMINATE.
  void onTerminate(std::function<void()> handler);
  HWND handle() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plat::dde
