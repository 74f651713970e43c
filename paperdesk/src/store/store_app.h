#pragma once
// The application object the store's operations ask for settings, folder
// facts and the log.
#include <paperdesk/app.h>

namespace paperdesk {
inline CPaperdeskApp& theApp() { return CPaperdeskApp::current(); }
// The local time now as a document date.
DocumentDate localNow();
// The longer side of page thumbnails ([Document Information]
// DocumentThumbnailSize of Paperdesk.cfg).
uint32_t documentThumbnailSize();
}  // namespace paperdesk
