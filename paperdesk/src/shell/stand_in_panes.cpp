#include "stand_in_panes.h"

#include <paperdesk/app.h>

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

namespace paperdesk {

namespace {

class StandInTree : public FolderTreePane {
 public:
  explicit StandInTree(QWidget* parent) : tree_(new QTreeWidget(parent)) {
    tree_->setObjectName("FolderTree");
    tree_->header()->hide();
    tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{"Desktop"}));
  }
  QWidget* widget() override { return tree_; }
  int SelectFolder(FolderNo f) override {
    if (f != kDesktopRoot || !tree_) return 0;
    tree_->setCurrentItem(tree_->topLevelItem(0));
    return CPaperdeskApp::current().SetCurrentSelection(1, f, 0);
  }
  uint32_t GetNumberOfFolders(int) override { return 0; }
  FolderNo GetFolderNoByIndex(uint32_t, int) override { return kSharedRoot; }
  int GetFolderKind(FolderNo f, uint8_t* kind, int*, int*) override {
    if (kind) *kind = f >= kSharedRoot ? 1 : 0;
    return 1;
  }
  FolderNo CreateFolder(FolderNo, const std::string&, const std::string&, int) override { return kSharedRoot; }
  int UpdateShareFolder() override { return 1; }
  int CancelFolderUndo() override { return 0; }

 private:
  QPointer<QTreeWidget> tree_;
};

class StandInArea : public EmptyAreaPane {
 public:
  explicit StandInArea(QWidget* parent) : EmptyAreaPane(parent) {
    QWidget* area = widget();
    area->setAutoFillBackground(true);
    QPalette p = area->palette();
    p.setColor(QPalette::Window, Qt::white);
    area->setPalette(p);
  }
  int ImportDocumentFromSpecificationFile(const std::string& path, int, DocumentNo*, int, int, int) override {
    CPaperdeskApp::current().WriteLog("CPaperdeskView::ImportDocumentFromSpecificationFile()",
                                      "no document store yet: " + path);
    return 0;
  }
};

}  // namespace

std::unique_ptr<FolderTreePane> makeStandInTree(QWidget* parent) { return std::make_unique<StandInTree>(parent); }
std::unique_ptr<DocumentAreaPane> makeStandInArea(QWidget* parent) { return std::make_unique<StandInArea>(parent); }

std::unique_ptr<FolderTreePane> StandInPanes::makeTree(QWidget* parent) { return makeStandInTree(parent); }
std::unique_ptr<DocumentAreaPane> StandInPanes::makeArea(QWidget* parent) { return makeStandInArea(parent); }

}  // namespace paperdesk
