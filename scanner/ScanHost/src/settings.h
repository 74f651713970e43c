#pragma once
// The scan settings from one run to the next: the registry key Parameteres
// with one text value per setting, and drvcfg.dat with the master preview.
#include <string>

namespace scanhost {

struct Host;

// At the end of the run: the panel's settings into the key, the master
// preview into drvcfg.dat; frees the preview images.  1.
int DevIfSaveSettings(Host& host);

// At the start of serving: the panel's defaults with the saved values that
// fit the table, the panel's preview buffer and the master preview with
// the saved image.  0 when an image buffer cannot be had.
int DevIfRestoreSettings(Host& host);

// HKEY_LOCAL_MACHINE's path of the key.
std::string ParametersKeyPath(const Host& host);

}  // namespace scanhost
