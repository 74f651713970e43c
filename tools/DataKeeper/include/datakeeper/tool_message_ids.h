#pragma once
// The ids of the tool messages (dwMsgId of their head) that reach the port
// queue as device requests.
#include <cstddef>
#include <cstdint>

namespace datakeeper {

inline constexpr uint32_t MSG_ID_PRN_DCTRANSFER_REQ = 32;
inline constexpr uint32_t MSG_ID_PRN_STAT_GET_REQ = 80;
// The service's own periodic status poll carries the id of the notice it
// may cause.
inline constexpr uint32_t MSG_ID_PRN_STAT_CNG_NOTICE = 96;

// The data of a transfer request: the 21-byte device name, the transfer
// type, the length and the bytes.
inline constexpr size_t kTransferTypeAt = 21;
inline constexpr size_t kTransferLengthAt = 25;
inline constexpr size_t kTransferBytesAt = 29;

}  // namespace datakeeper
