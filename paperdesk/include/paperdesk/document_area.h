#pragma once
// The document area of the main frame: the view half of CPaperdeskView,
// the pane that shows the open folder's tiles or its list.
#include <paperdesk/panes.h>

#include <memory>

namespace paperdesk {

std::unique_ptr<DocumentAreaPane> makeDocumentArea(QWidget* parent);

}  // namespace paperdesk
