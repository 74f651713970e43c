#pragma once
// The folder tree pane (PaperdeskTree): the Desktop and shared folders with
// their record files, for the main frame's left pane.
#include <paperdesk/panes.h>

#include <memory>
#include <string>

namespace paperdesk {

std::unique_ptr<FolderTreePane> makeFolderTree(QWidget* parent);
// The modeless Find sheet with its caption, over `parent` (the main frame).
std::unique_ptr<FindSheet> makeFindSheet(const std::string& caption, QWidget* parent);

}  // namespace paperdesk
