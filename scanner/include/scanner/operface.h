#pragma once
// The scan panel's exports, as the scanner host binds them by name.  The
// panel runs in the host's process; its window handles are the platform's
// message windows.  Results: 1 success, 0 failure, unless said.
#include <scanner/records.h>

#include <cstdint>

namespace plat::message {
struct Msg;
}

namespace scanner {

using PanelWindow = uint32_t;  // plat::message::HWND; 0 none

// Error kinds of OperfaceErrorMsg.
enum PanelError : int32_t {
  MMER_NONPAPER = 0,
  MMER_JAM = 1,
  MMER_DEVICECANCEL = 2,
  MMER_DOOROPEN = 3,
  MMER_BUSY = 4,
  MMER_CONNECT = 5,
  MMER_LOWMEMORY = 6,
  MMER_INITIAL = 7,
  MMER_NONSUPPORT = 8,
  MMER_OTHER = 9,
  // The scanned page could not be written to its file (a full disk, a
  // folder that takes no file): the text "SaveFile", else "OtherError".
  MMER_SAVE = 10,
  // Why the device could not be reached, or what it said, where no kind
  // above names it: the port server not running or gone ("StackDown"), no
  // device at the configured port ("NoDevice"), the device's own error
  // ("DeviceError"). A file without its text gives "Connect" for the
  // first two (the device cannot be reached); for the last "Initial" while
  // the scanner starts (before OperfaceInitial), else "OtherError".
  MMER_STACKDOWN = 11,
  MMER_NODEVICE = 12,
  MMER_DEVICEERROR = 13,
  // The port is held by another program ("PortInUse"; "Busy" in a file
  // without it).
  MMER_PORTINUSE = 14,
  // The user has no right to open the port ("PortDenied"; "Initial" in a
  // file without it).
  MMER_PORTDENIED = 15,
};

extern "C" {
using OperfaceSetUpFn = int32_t (*)(const char* cfgPath);
using OperfaceInitialFn = int32_t (*)(const OperfaceSetupInfo* setup, const ScanConfigTable* table, int32_t mode);
using OperfaceOpenUIFn = PanelWindow (*)(PanelWindow owner, int32_t mode);
using OperfaceCloseUIFn = int32_t (*)();
using OperfaceScanStartReqFn = PanelWindow (*)(PanelWindow owner);
// The low byte counts: -1 when the user cancelled.
using OperfaceCheckUIFn = int32_t (*)(int32_t percent);
using OperfaceSuccessReqFn = int32_t (*)();
using OperfaceInterruptReqFn = int32_t (*)();
using OperfaceRestartUIFn = PanelWindow (*)();
// An E_ManInfo (an E_ManInfoV1 for a panel of interface version 1).
using OperfaceSetParameterFn = int32_t (*)(void* block);
using OperfaceGetParameterFn = int32_t (*)(void* block);
using OperfaceGetDefParameterFn = int32_t (*)(void* block, const ScanConfigTable* table, int32_t mode);
using OperfaceGetCaptionFn = int32_t (*)(char* buffer, uint32_t size);
using OperfaceGetIconFn = uint32_t (*)();
using OperfaceErrorMsgFn = int32_t (*)(int32_t kind);
using OperfaceMsgProcFn = int32_t (*)(const plat::message::Msg* msg);
}

}  // namespace scanner
