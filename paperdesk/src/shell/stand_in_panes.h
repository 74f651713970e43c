#pragma once
// The folder tree and document area the frame shows until the parts that
// fill them are built: the Desktop root alone, and an empty area.  They
// import nothing and say so in the log.
#include <paperdesk/panes.h>

namespace paperdesk {

class StandInPanes : public PaneFactory {
 public:
  std::unique_ptr<FolderTreePane> makeTree(QWidget* parent) override;
  std::unique_ptr<DocumentAreaPane> makeArea(QWidget* parent) override;
};

}  // namespace paperdesk
