#pragma once
// The state that one loaded data source keeps: a single process-wide
// session, touched only on the application's thread (the source manager
// calls the source one triplet at a time, and the notices of the scanner
// host reach the event window on that thread too).
#include <scanner/records.h>

#include <plat/message.h>
#include <plat/process.h>
#include <plat/twain.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

namespace scansource {

using plat::message::HWND;

// An enumerated capability that the source keeps itself: its list, with
// the current and the default entry (both below NumItems).
struct CapEnum {
  static constexpr size_t kRoom = 8;
  TW_UINT32 NumItems = 0;
  TW_UINT32 CurrentIndex = 0;
  TW_UINT32 DefaultIndex = 0;
  TW_UINT16 ItemList[kRoom] = {};

  TW_UINT16 current() const { return ItemList[CurrentIndex]; }
  TW_UINT16 byDefault() const { return ItemList[DefaultIndex]; }
};

// The capabilities that supported and extended lists count.
inline constexpr size_t kSupportedCapCount = 25;

// The negotiated values that the source keeps itself, from the load on;
// an open or close of the source does not reset them.
struct TwnIfCapValues {
  TW_BOOL AutoFeed = 0, AutoFeedDefault = 0;
  uint32_t ExtendedCount = 0;
  TW_UINT16 ExtendedCaps[kSupportedCapCount] = {};
  std::bitset<kSupportedCapCount> Extended;  // by position in the supported list
  uint8_t FeederPresent = 0;                 // drvcfg.cfg AutoDocumentFeeder; 1 a feeder
  TW_BOOL FeederEnabled = 0, FeederEnabledDefault = 0;
  TW_BOOL Indicators = 1, IndicatorsDefault = 1;
  TW_INT16 XferCount = -1, XferCountDefault = -1;
  CapEnum BitOrderList, CompressionList, ImageFileFormatList, PixelFlavorList, PlanarChunkyList, UnitsList,
      XferMechList;
};

struct TwnIfSession {
  ~TwnIfSession();

  // The configuration of the load.
  bool Loaded = false;    // the load sequence succeeded; otherwise every triplet fails
  bool Logging = false;   // Config.cfg DebugMode not 0
  std::string DriverDir;  // "Directory Path", ending in a separator
  std::string HostPath;   // the program ScanHost
  std::string ImageFileLibPath;
  TwnIfCapValues CapValues;

  uint8_t State = 3;
  uint8_t OpenCount = 0;
  TW_IDENTITY AppIdentity{};
  TW_IDENTITY DsIdentity{};
  TW_UINT16 ReturnCode = TWRC_SUCCESS;
  TW_UINT16 ConditionCode = TWCC_SUCCESS;
  bool InCall = false;
  TW_INT16 PendingXfers = 0;
  TW_UINT16 XferImages = 0;
  TW_UINT32 MemLinesDone = 0;
  // A transfer since the enable failed because the host had gone: the
  // application has told its user already.
  bool HostLossReported = false;

  HWND hDevIF = 0;
  plat::message::Window TwnIF;  // the hidden event window "TWEVENT"
  HWND AppWindow = 0;
  std::string AppClassName;
  std::unique_ptr<plat::process::Process> ScanHostProcess;

  std::string XferFileName;
  TW_UINT16 XferFileFormat = 0;
  TW_UINT32 DocumentNumber = 1, PageNumber = 1, FrameNumber = 1;

  scanner::ScanConfigTable DevInfo{};

  HWND hTwnIF() const { return TwnIF.handle(); }
  // A failure of the triplet being handled.
  void Fail(TW_UINT16 condition) {
    ReturnCode = TWRC_FAILURE;
    ConditionCode = condition;
  }
  void Succeed() {
    ReturnCode = TWRC_SUCCESS;
    ConditionCode = TWCC_SUCCESS;
  }
};

TwnIfSession& Session();

// The current directory, a separator and "TWAIN.TMP": the default name of a
// file transfer.
std::string DefaultTransferFile();

}  // namespace scansource
