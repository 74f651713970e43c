#pragma once
// The final scan into a file the user names (stand-alone) and the
// file-mapping scan that hands the TWAIN source its page band by band.
namespace scanhost {

struct Host;

// Asks for the file, opens it and starts the final-scan worker, which ends
// with DIF_SCNSVEND.
void DevIfScanSave(Host& host);
void DevIfScnSvThread(Host* host);

// Takes the TWAIN source's band request from DevIfFileMapScn and starts
// the band worker, which ends with DIF_FMSCNEND; 1 when it runs.
int DevIfFileMappingScan(Host& host);
void DevIfMemScnThread(Host* host);

}  // namespace scanhost
