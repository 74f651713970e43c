#pragma once
// The binding of the fax and print protocol library FaxProto.  The library
// is loaded on first use from the folder that the service's configuration
// names: MfpCtrl.cfg in the current folder (the service's program folder)
// gives in [initialization] "subkey" a key under HKEY_LOCAL_MACHINE whose
// value "Directory Path" is the folder of "FaxProto.dll".  Every wrapper
// loads the library if it is not loaded yet, resolves its entry by name,
// traces the call and calls it; without the library or the entry it gives
// the entry's failure value without calling.  A load that failed is tried
// again at the next call.
//
// The module handle is shared by all instances: the last instance to go
// unloads the library.
#include <cstdint>

namespace faxproto {
struct MfpDcTransfer;
}

namespace datakeeper {

inline constexpr const char* kMfpCtrlCfgName = "MfpCtrl.cfg";
inline constexpr const char* kFaxProtoName = "FaxProto.dll";

class CCfplibDelayLoader {
 public:
  CCfplibDelayLoader();
  virtual ~CCfplibDelayLoader();
  CCfplibDelayLoader(const CCfplibDelayLoader&) = delete;
  CCfplibDelayLoader& operator=(const CCfplibDelayLoader&) = delete;

  // 1 when the library is loaded (already or now), 0 when not.
  int LoadLib();
  void UnloadLib();

  int32_t MfpCtlStart();                                                  // -1
  int32_t MfpCtlEnd();                                                    // -1
  int32_t MfpCtlDCOpen(uint16_t* job, uint32_t format, uint32_t* bufferSize);  // -1
  int32_t MfpCtlDCTransfer(uint16_t job, faxproto::MfpDcTransfer* block);      // -1
  int32_t MfpCtlDCClose(uint16_t job);                                    // -1
  int32_t MfpCtlGetDevStatus();                                           // -20 (RMCDS_ERROR)
  int32_t MfpCtlFaxRcvReq();                                              // -1
  int32_t MfpCtlPowerSave(uint16_t mode);                                 // -1
  int32_t MfpCtlGetPowerSave();                                           // -1

 private:
  // The entry, or null (traced) without the library or the entry.
  void* Resolve(const char* name);
};

}  // namespace datakeeper
