#pragma once
// The start-up steps that the setting editors share: the single-instance
// name of a device, the connection with the device data service with the
// choice the user has when the device does not answer, and the model
// folder of offline mode.
#include <toollib/mfp_device.h>

#include <functional>
#include <string>

namespace toollib {

class CMfpSession;

// `prefix`, then the device's DeviceType as "%08x", its IPAddress and its
// Port, each after a dot; without a device 1, "" and "LPT1:".
std::string MfpInstanceName(const std::string& prefix, const CMfpDevice* device);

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

}  // namespace toollib
