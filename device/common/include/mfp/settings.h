#pragma once
// Settings of the device stack: plain registry reads and writes, and the
// lookup with seeds from PtlCtrl.cfg.  A seed section is named exactly like
// the registry key path; a value found there is copied into the registry the
// first time the registry lacks it, and from then on lives there.
//
// Every call opens the registry key anew and reads the file afresh, so the
// functions keep no state and run on any thread.
#include <plat/registry.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace mfp {

using Hive = plat::registry::Hive;
inline constexpr Hive HKEY_LOCAL_MACHINE = Hive::LocalMachine;

// The file's name and the path every reader builds: the current folder at
// the moment of the read.
inline constexpr const char* kPtlCtrlFileName = "PtlCtrl.cfg";
std::string PtlCtrlPath();

// The settings of the job matrix's rows, one per job kind (the `subkey`
// key; the port server reads them at its start).
inline constexpr const char* kJobMatrixSettings[] = {
    "mtx0_DCOpen_Print", "mtx1_DCOpen_Status", "mtx2_DCOpen_SetupIn", "mtx3_DCOpen_SetupOut", "mtx4_DCOpen_DEdid",
    "mtx5_DirectScan",   "mtx6_MemoryScan",    "mtx7_LocalCopy",      "mtx8_Download",        "mtx9_Msend",
    "mtx10_Mprint",      "mtx11_Upload",       "mtx12_EnqStatus"};

// The four key paths of section [initialization] ("" when missing).
struct InitializationKeys {
  std::string subkey;
  std::string mfpSubkey;
  std::string faxSubkey;
  std::string nsSubkey;
};
InitializationKeys ReadInitializationKeys(std::string_view cfgPath);

// Plain reads: false when the key does not open (the buffer is left as it
// was); a missing value, or one too long for the buffer, gives the default.
bool ReadRegString(Hive root, std::string_view keyPath, std::string_view valueName, char* buffer, uint32_t bufferSize,
                   const char* defaultText);
bool ReadRegDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t* value,
                  uint32_t defaultValue);

// Plain writes into an existing key: false when it does not open or the
// store fails.  `byteCount` bytes of `text` are stored (a terminator among
// them is dropped).
bool WriteRegString(Hive root, std::string_view keyPath, std::string_view valueName, const char* text,
                    uint32_t byteCount);
bool WriteRegDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t value);

// The lookup with seed fallback.  Always true.
bool ReadSettingString(Hive root, std::string_view keyPath, std::string_view valueName, char* buffer,
                       uint32_t bufferSize, const char* defaultText, std::string_view cfgPath);
bool ReadSettingDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t* value,
                      uint32_t defaultValue, std::string_view cfgPath);

// The same for C++ callers.
std::string SettingString(std::string_view keyPath, std::string_view valueName, std::string_view defaultText,
                          std::string_view cfgPath, uint32_t bufferSize = 256);
uint32_t SettingDword(std::string_view keyPath, std::string_view valueName, uint32_t defaultValue,
                      std::string_view cfgPath);

}  // namespace mfp
