#pragma once
// The start-up steps that the setting editors share: the device entry,
// the single-instance name of a device, the session's settings, the
// connection with the device data service with the choice the user has
// when the device does not answer, the model folder (offline: one from
// disk) and the help file.
#include <toollib/mfp_device.h>

#include <functional>
#include <string>

namespace toollib {

class CMfpLog;
class CMfpSession;

// The model folder's name when the device gives no identifier.
inline constexpr const char* kMfpDefaultModel = "MFP1";

// Reads the entry of `deviceName` from the device list below `listKey`
// into `device`; false after the information box "Read Error
// RegistryDevice" captioned `title`.
bool MfpReadDeviceEntry(CMfpSession& session, const std::string& deviceName, const std::string& listKey,
                        const std::string& title, CMfpDevice& device);

// `prefix`, then the device's DeviceType as "%08x", its IPAddress and its
// Port, each after a dot; without a device 1, "" and "LPT1:".
std::string MfpInstanceName(const std::string& prefix, const CMfpDevice* device);

// What the session takes from an editor's texts file: `errorText` gives
// the [ErrorMessage] text of a key (the sixteen ConnectClass texts);
// `cfpWaitTime`, `maxBufferSize` (kilobytes) and the two waits (minutes)
// are the decimal texts of the file.
struct SessionSettings {
  CMfpLog* log = nullptr;
  std::function<std::string(const char* key)> errorText;
  std::string title, cfpWaitTime, maxBufferSize, receiveTimeOut, binaryReceiveTimeOut;
};
void MfpConfigureSession(CMfpSession& session, const SessionSettings& settings);

enum class ConnectResult { Failed, Online, Offline };

// Opens the session until it registers (then reads the device identifier)
// or fails.  When the device does not answer, `askNoReply` gives the
// user's choice (0 retry, 1 offline mode, 2 or any other exit).
ConnectResult MfpConnectDevice(CMfpSession& session, const std::function<int()>& askNoReply);

// The folders of `folder`: 0 none (or it cannot be listed), 1 exactly one,
// 2 two or more; `name` the first by name.
int MfpFindModelFolder(const std::string& folder, std::string& name);
// The platform's folder chooser at `start`: 1 with the chosen folder's
// path and name, 0 when cancelled.
int MfpBrowseModelFolder(const std::string& start, std::string& path, std::string& name);
// Offline mode's model: the only folder below the CFG folder, or the one
// the user chooses among several; false when there is none or the user
// cancels.
bool MfpChooseOfflineModel(const std::string& cfgFolder, std::string& model);
// The whole connection step: MfpConnectDevice, then in offline mode the
// session closed and the model chosen.  1 with `deviceId` (the device's,
// or the offline model's name) and `online` set; 0 to end.
int MfpOpenSession(CMfpSession& session, const std::function<int()>& askNoReply, const std::string& cfgFolder,
                   std::string& deviceId, bool& online);

// The CFG folder, the identifier (kMfpDefaultModel when empty) made into
// a file name, and a separator; made with its parents when `online`.  The
// logs take the identifier as their tag.
std::string MfpMakeModelFolder(const std::string& cfgFolder, const std::string& deviceId, bool online,
                               CMfpLog& commLog, CMfpLog& cfgLog);
// Removes `folder` when it is empty: a model folder made for a model whose
// definition file is not there.
void MfpRemoveEmptyFolder(const std::string& folder);

// The help file: the program folder, `helpPath` with one leading
// separator dropped and a trailing one added, and `helpFile` (`fallback`
// when empty).
std::string MfpHelpFile(const std::string& programFolder, std::string helpPath, const std::string& helpFile,
                        const std::string& fallback);

}  // namespace toollib
