#pragma once
// The folder tree pane (PaperdeskTree): the Desktop and shared folders with
// their record files, for the main frame's left pane.
#include <paperdesk/panes.h>

#include <memory>

namespace paperdesk {

std::unique_ptr<FolderTreePane> makeFolderTree(QWidget* parent);

}  // namespace paperdesk
