#pragma once
// The link to the scanner device interface ScanHost: its start and search,
// the DIF_ messages with their mappings, the open, enable, disable and close
// sequences, and the hidden event window that takes ScanHost's notices.
#include <scanner/records.h>

#include <plat/twain.h>

#include <cstdint>

namespace scansource {

// The triplet handlers; each sets the session's return and condition codes.
void OpenDs(const TW_IDENTITY& origin, TW_IDENTITY& source);
void CloseDs();
void EnableDs(TW_USERINTERFACE& ui);
void DisableDs();

// The fall-backs that several handlers share.
void StopPendingImages();
void BackToState5();
void BackToState4();

// ScanHost's current scan settings through "DevIfScnParaGet", read afresh
// each time; false when the mapping cannot be made or ScanHost gave none.
bool FetchScanSettings(scanner::ScanParaBlock& out);
// New settings through "DevIfScnParaSet"; true only when ScanHost took them.
bool StoreScanSettings(const scanner::ScanParaBlock& block);

// Posts a DIF_ message without parameters to ScanHost's window.
void PostToHost(uint32_t message);

// The event window's procedure: 1 for a message it handled.
int64_t EventProc(uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam);

// At unload: a ScanHost that still runs for this source is told to end.
void DetachLink();

}  // namespace scansource
