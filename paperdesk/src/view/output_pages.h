#pragma once
// The pages of the capture printer's output as the store takes them.
#include <paperdesk/app.h>
#include <scribe/records.h>

#include <cstdint>

namespace paperdesk {

// Page `page` of the printed output as a page that names it (page 0: its
// annotations alone), with the annotations the library reads of it; none
// when it cannot be had.  The caller frees it with FreeOfPageInformation.
II_PGINFO* outputPage(const CPaperdeskApp::ConvertStatus& output, uint32_t page);

}  // namespace paperdesk
