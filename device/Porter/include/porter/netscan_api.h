#pragma once
// The entries of the network-scanner libraries that the port controller
// loads by name ("LpdHost.Dll", "AddrEnrol.Dll", "PdfForge.Dll"), and the
// records that cross them.
#include <cstddef>
#include <cstdint>

namespace porter {

// The arriving-job record the LPD receiver hands to the receive callback:
// the received file's path (zero-terminated) and the count of control items.
inline constexpr size_t kArrivingJobSize = 792;
inline constexpr size_t kArrivingPathAt = 524;
inline constexpr size_t kArrivingPathSize = 260;
inline constexpr size_t kArrivingItemCountAt = 788;
// One control item: its kind at byte 0, its value at byte 2.
inline constexpr size_t kControlItemSize = 258;
// The item kind that carries the job's data format (1: TIFF).
inline constexpr uint8_t kItemDataFormat = 3;

// The address-information record the registration library asks for.
inline constexpr size_t kAddressRecordSize = 512;

using LpdReceiveCallback = int32_t (*)(const uint8_t* job, int32_t unused, const uint8_t* items);
using AddressInfoCallback = int32_t (*)(uint8_t* record, uint32_t ipv4);

using LpdHostStartFn = int32_t (*)(int32_t port, const char* folder, LpdReceiveCallback callback);
using LpdHostEndFn = int32_t (*)();
using LpdHostPathChangeFn = int32_t (*)(const char* folder);
using NsAutoregInitializeFn = int32_t (*)(int32_t udpPort, uint32_t group, int32_t lease, AddressInfoCallback callback);
using NsAutoregTerminateFn = int32_t (*)();
using PdfForgeFromTiffFn = int32_t (*)(const char* tiff, const char* pdf, int32_t* pages);

}  // namespace porter
