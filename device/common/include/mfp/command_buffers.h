#pragma once
// The four named mappings through which clients hand commands to the port
// server, and the thread messages that ask for each request.  All words are
// 32-bit little-endian; every change of a word that several processes
// change is one atomic operation on the shared word.
#include <plat/ipc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfp {

inline constexpr char kCountBufferName[] = "_MFP_SHARED_MEMORY_STATUS_BUFFER_";
inline constexpr char kSendBufferName[] = "_MFP_SHARED_MEMORY_SEND_BUFFER_";
inline constexpr char kRespBufferName[] = "_MFP_SHARED_MEMORY_RECV_BUFFER_";
inline constexpr char kDemandBufferName[] = "_MFP_SHARED_MEMORY_DEMAND_BUFFER_";

// The lock the port server holds from the moment its buffers are made until
// it lets go of them.  The system frees it when the server ends in any way,
// so that a client can tell an ended server from another program that has
// been given the same process id since.
inline constexpr char kServerRunningName[] = "_MFP_SERVER_RUNNING_MUTEX_";

inline constexpr size_t kCountBufferSize = 12;
inline constexpr size_t kDemandBufferSize = 128;
inline constexpr size_t kSendDataOffset = 4;
inline constexpr size_t kRespDataOffset = 8;

// The size S of the send and response mappings for "CFP MaxBufferSize".
inline constexpr uint64_t SharedBufferSize(uint32_t maxBufferKilobytes) {
  return static_cast<uint64_t>(maxBufferKilobytes) * 1024u + 13u;
}

// Thread messages to the server: wParam the client's thread id, lParam its
// process id.
inline constexpr uint32_t UM_PORT_OPEN = 0x401;
inline constexpr uint32_t UM_SEND = 0x402;
inline constexpr uint32_t UM_PORT_CLOSE = 0x403;
inline constexpr uint32_t UM_READ = 0x404;
inline constexpr uint32_t UM_WRITE = 0x405;
inline constexpr uint32_t UM_CANCEL = 0x406;
inline constexpr uint32_t UM_QUIT = 0x407;

// Words of the count buffer.
enum CountWord : size_t { kServerThreadId = 0, kPortCounter = 1, kOpenRefused = 2 };
// Words of the demand buffer.
enum DemandWord : size_t {
  kServedThreadId = 0,
  kPortBusy = 1,
  kPowerSave = 2,
  kWakeUpRequest = 3,
  kInitProcessId = 4,
  kInitResult = 5,
  // Reserved words put to use: the server's process id, so that a waiting
  // client can tell that the server has ended, and the process ids of the
  // clients that hold the port open, so that the server can let go of a
  // client that ended without closing.
  kServerProcessId = 6,
  kHolderFirst = 7,
  kHolderLast = 15,
  kJobOwnerFirst = 16,
  // A reserved word put to use: the device job number handed out last by
  // any client, so that the jobs of different processes (the port
  // controller's sends and receives, another program's direct channels)
  // never carry the same number on the device.
  kLastJobNumber = 29,
  // A reserved word put to use: what the port itself told of the operation
  // the server answers last (a PortFault), written before its answer and
  // read by the served client before it lets go of the answer.
  kPortFault = 30,
  // A reserved word put to use: while the server refuses opens (reconnect
  // mode, the port lost or not opened), why it last failed to open the port
  // (a PortFault), for the clients it refuses without serving them.
  kRefusedFault = 31,
};
// Values of kPortFault.  The open failed because another program holds the
// port; an exchange got no answer and nothing at all has come from the port
// since it was opened (no device there, or one that is off), as against a
// device that answered before and has gone silent since; the open failed
// because the user may not open the port (its mode and group deny it).
enum PortFault : int32_t { kPortFaultNone = 0, kPortHeldElsewhere = 1, kPortNeverAnswered = 2, kPortDenied = 3 };
inline constexpr size_t kJobKindCount = 13;

// Atomic access to word `index` of a mapped view.
inline std::atomic_ref<int32_t> SharedWord(uint8_t* view, size_t index) {
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(view + index * 4));
}
inline int32_t LoadWord(uint8_t* view, size_t index) { return SharedWord(view, index).load(); }
inline void StoreWord(uint8_t* view, size_t index, int32_t value) { SharedWord(view, index).store(value); }

// True while the process runs (a zombie of ours counts as ended).
bool ProcessAlive(uint32_t processId);

// True while the port server whose id `serverPid` the demand buffer
// `demand` holds still runs: the word still names it, the process is there
// and the server's running lock is held.
bool ServerAlive(uint8_t* demand, uint32_t serverPid);

// One mapping opened or created and its view.
struct SharedBuffer {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  uint8_t* data() const { return view.data(); }
  size_t size() const { return view.size(); }
  bool valid() const { return view.valid(); }
  void reset() {
    view.unmap();
    mapping.close();
  }
};

// Opens an existing mapping by name; false when there is none (no server).
bool OpenSharedBuffer(const char* name, SharedBuffer& out);

}  // namespace mfp
