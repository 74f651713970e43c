#pragma once
// The key under HKEY_LOCAL_MACHINE of the clients' connection settings:
// StoreClient reads it, and the server's tray writes the ports it chooses
// there as well as under its own key.

namespace gatedb {

inline constexpr const char* kClientKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Client";

}  // namespace gatedb
