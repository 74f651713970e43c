#pragma once
// AddrFetch: the device's two address lists, the abbreviated-dial list and
// the one-touch list, uploaded over direct channels through "FaxProto.dll"
// and written into "DevPhone.csv" in the device stack's folder: one line
// per entry, the name, a TAB, the fax number with '-' turned into ',', CR
// LF, in UTF-8.
#include <cstdint>

namespace addrfetch {

// MfpGetAddressNote's results besides 0 and the device statuses.
inline constexpr int32_t kProtoMissing = -20;
inline constexpr int32_t kStartFailed = -19;
// The session start failed as the port server could not open the port:
// the user may not open it, or another program holds it (the codes the
// device stack gives these everywhere, as the journal's ErrCode).
inline constexpr int32_t kPortDenied = -406;
inline constexpr int32_t kPortHeldElsewhere = -407;
inline constexpr int32_t kAppendOpenFailed = -2;
inline constexpr int32_t kLineWriteFailed = -3;
inline constexpr int32_t kCreateFailed = -1;

inline constexpr const char* kAddressFileName = "DevPhone.csv";
// The file's limits.
inline constexpr size_t kMostNumberBytes = 63;
inline constexpr size_t kMostLineBytes = 259;

using MfpGetAddressNoteFn = int32_t (*)(const char* folder);

}  // namespace addrfetch

extern "C" int32_t MfpGetAddressNote(const char* folder);
