#pragma once
// The panel's preview requests (MIF_PRESCANREQ) and their end check, and
// the prescan worker that scans a preview from the device.
#include <scanner/records.h>

#include <cstdint>

namespace scanhost {

struct Host;

// Carries out the request in PrescanInfo's Request byte.  Requests that
// need the device start the worker; every other one ends here with
// DIF_PRESCNEND (wParam 0).
void DevIfPreScan(Host& host);

// Commits the request's preview into PrescanInfo and PrescanLast, or rolls
// back to the last good preview.
void DevIfPreScnEndChk(Host& host);

// The prescan worker; ends with DIF_PRESCNEND (wParam 1) to the window.
void DevIfPreScnThread(Host* host);

// The candidate resolution of a scan entry for a target in dots per inch:
// the lowest X that reaches the target and, among candidates of that X,
// the first Y that does; the highest candidate when none reaches it.
// -1 for an entry without resolutions.
struct Candidate {
  int index = -1;   // the ScanResEntry
  float x = 0, y = 0;  // dots per inch
};
Candidate PickResolution(const scanner::ScanTypeEntry& entry, double target);

// The lines of one block of the worker: a twentieth of the page (at least
// one line), cut to 65536 bytes (at least one line).
uint32_t LinesPerBlock(uint32_t lines, uint32_t bytesPerLine);

}  // namespace scanhost
