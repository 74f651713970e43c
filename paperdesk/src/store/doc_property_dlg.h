#pragma once
// CDocPropertyDlg (template 158): the modeless Document Properties dialog
// of one document.  The thumbnail of its current page with the page-turn
// controls, its title, what the current page is (type, size, resolution,
// data size) and what the document is (location, pages, type, data size,
// modified).  It changes nothing.  The value columns are as wide as the
// widest value any page brings, so turning pages never moves a control.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_turn_controls.h>
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <QRect>

#include <memory>
#include <string>

struct II_PGIMGINFO;
struct II_TMBINFO;

namespace paperdesk {

class CDocPropertyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 158;
  enum {
    IdTitleLabel = 1059, IdTitle = 1075, IdPageGroup = 1074,
    IdPageType = 1065, IdPageSize = 1066, IdPageResolution = 1067, IdPageDataSize = 1068,
    IdDocumentGroup = 1060,
    IdLocation = 1069, IdPages = 1070, IdType = 1071, IdDataSize = 1072, IdModified = 1073,
    IdClose = 1046,
  };

  explicit CDocPropertyDlg(QWidget* parent = nullptr);
  ~CDocPropertyDlg() override;

  // Reads the document and makes the window (not shown); 0 when the
  // folder's name cannot be had or a document without pages is not one of
  // attached files.
  int Create(FolderNo folder, DocumentNo document, int templateId, QWidget* parent);
  int DestroyWindow();
  void OnPageUp();
  void OnPageDown();

  uint32_t currentPage() const { return current_; }
  const II_TMBINFO* thumbnail() const { return thumbnail_; }
  QRect thumbnailFrame() const { return frame_; }
  CPageNoCtrl& pageNumber() { return pageNo_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override { close(); }
  void OnCancel() override { close(); }
  void paintEvent(QPaintEvent* e) override;

 private:
  void close();
  void readThumbnail();
  void showPageValues();
  std::string text(int index) const { return texts_[size_t(index)]; }
  std::string typeName(uint32_t imgType) const;
  std::string commonAttachmentType() const;

  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  std::string location_;
  II_TMBINFO* thumbnail_ = nullptr;
  uint32_t current_ = 0, pages_ = 0;
  CPageNoCtrl pageNo_;
  CPageDownCtrl pageDown_;
  CPageUpCtrl pageUp_;
  QRect frame_;
  int32_t thumbnailWidth_ = 0, thumbnailHeight_ = 0;
  std::string texts_[26];
  std::unique_ptr<CFdrDocCtrl> reader_;
  uint32_t type_ = 0;
  bool attachOnly_ = false;
};

}  // namespace paperdesk
