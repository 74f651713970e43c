#pragma once
// The device's capabilities merged into ScanConfigTable: the configured
// image types, halftones, resolutions, ranges and papers, kept only as far
// as the device reports them, in the device's order.
#include <scanhost/driver_config.h>

#include <scanner/records.h>
#include <scanproto/scanproto.h>

namespace scanhost {

struct Host;

// Asks the device (a connection of its own, ended on every path) and
// builds the table; on failure shows the panel's box for the device's
// state.  1 success, 0 failure.
int DevIfReadDevCap(Host& host);

// The merge alone: 1 when an image type and a paper are left.
int DevIfBuildConfigTable(scanner::ScanConfigTable& table, const PtlDevCap& cap, const DriverConfig& config);

}  // namespace scanhost
