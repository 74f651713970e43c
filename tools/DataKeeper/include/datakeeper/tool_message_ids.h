#pragma once
// The tool messages as the port queue reads them: their ids and records
// (the protocol's header), and where a transfer request's fields lie in its
// data.
#include <conduit/IpcMsg.h>

#include <cstddef>

namespace datakeeper {

inline constexpr size_t kTransferTypeAt = offsetof(IPC_PRN_DCTRANSFER_REQ, dwTransferType);
inline constexpr size_t kTransferLengthAt = offsetof(IPC_PRN_DCTRANSFER_REQ, dwCmdLen);
inline constexpr size_t kTransferBytesAt = sizeof(IPC_PRN_DCTRANSFER_REQ);

}  // namespace datakeeper
