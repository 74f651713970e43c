#pragma once
// qtxrzdlg: the printer driver's About dialog, with a Detail dialog that
// lists the installed driver's registration and its dependent files.
#include <plat/export.h>
#include <plat/spool.h>

#include <cstdint>

extern "C" {

// The parameter block of ShowVersionModalDialog, in the field order of the
// original 20-byte record (pointers native here); `size` is 20.
struct VersionDialogParams {
  uint16_t size;
  uint16_t reserved;
  uint32_t owner;  // window handle of this process, or 0
  plat::spool::Handle printer;
  const char* modelName;  // also the driver's registered name
  uint16_t major;
  uint16_t minor;
};

// Shows the About dialog modally; 0 when it closes.
NV_ENTRY uint32_t ShowVersionModalDialog(const VersionDialogParams* params);
// The About dialog for the first printer (in registration order) that uses
// the driver `driverName`; without one, the dialog shows no driver data.
NV_ENTRY uint32_t ShowVersionDialog3232(uint32_t owner, const char* driverName, uint16_t major, uint16_t minor);
}
