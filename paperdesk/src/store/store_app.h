#pragma once
// The application object the store's operations ask for settings, folder
// facts and the log.
#include <paperdesk/app.h>

namespace paperdesk {
inline CPaperdeskApp& theApp() { return CPaperdeskApp::current(); }
}  // namespace paperdesk
