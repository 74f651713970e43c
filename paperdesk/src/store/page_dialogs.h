#pragma once
// The page dialogs of a document tile: Page Rearrange (template 145), the
// page strip beside OK, Cancel and Reverse Order, handing back the new
// place of every page; and Page Specification (template 139), a page
// number with its up-down arrows, checked against the number of pages.
// Both are laid out from the GUI font's character cell.  The arithmetic
// is pure functions.
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <QRect>

#include <memory>
#include <string>
#include <vector>

namespace paperdesk {

class CPageStripWnd;

// The up-down arrows' start and range: the smaller of the current page and
// the number of pages, at most 32767; 1 to the number of pages, at most 32767.
int32_t pageSpinStart(uint32_t current, uint32_t pages);
int32_t pageSpinMaximum(uint32_t pages);
// The page an entry chooses: 0 for an empty, non-numeric or out-of-range entry.
uint32_t chosenPage(const std::string& entry, uint32_t pages);

class CPageRearrangeDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 145;
  enum { IdOK = 1001, IdCancel = 1002, IdReverse = 1117, IdLabel = 1005 };

  explicit CPageRearrangeDlg(QWidget* parent = nullptr);
  ~CPageRearrangeDlg() override;

  int SetCaption(const std::string& s) { return set(caption_, s); }
  int SetDocumentLabel(const std::string& s) { return set(label_, s); }
  int SetOKButtonText(const std::string& s) { return set(ok_, s); }
  int SetCancelButtonText(const std::string& s) { return set(cancel_, s); }
  int SetReverseOrderButtonText(const std::string& s) { return set(reverse_, s); }
  int SetErrorDocumentMessage(const std::string& s) { return set(errorDocument_, s); }
  int SetErrorPageMessage(const std::string& s) { return set(errorPage_, s); }
  int SetFolderNo(FolderNo f) {
    folder_ = f;
    return 1;
  }
  int SetDocumentNo(DocumentNo d) {
    document_ = d;
    return 1;
  }
  int SetThumbnailSize(int32_t w, int32_t h) {
    thumbnailWidth_ = w;
    thumbnailHeight_ = h;
    return 1;
  }
  // IDOK, IDCANCEL, or -1 (after the warning box) for fewer than two pages.
  int DoModal();
  // The new place of document page i + 1; i + 1 beyond the pages.
  uint32_t GetNewPageNo(uint32_t i) const { return i < newNumbers_.size() ? newNumbers_[i] : i + 1; }
  uint32_t pageCount() const { return pages_; }
  CPageStripWnd* strip() const { return strip_.get(); }
  QRect stripRect() const { return stripRect_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void done(int r) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  static int set(std::string& field, const std::string& s) {
    field = s;
    return 1;
  }
  std::string caption_, label_, ok_, cancel_, reverse_, errorDocument_, errorPage_;
  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  uint32_t pages_ = 0;
  int32_t thumbnailWidth_ = 0, thumbnailHeight_ = 0;
  std::vector<uint32_t> newNumbers_;
  std::unique_ptr<CPageStripWnd> strip_;
  QRect stripRect_;
};

class CPageSpecificationDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 139;
  enum { IdLabel = 1000, IdEdit = 1003, IdSpin = 1004, IdOK = 1001, IdCancel = 1002 };

  explicit CPageSpecificationDlg(QWidget* parent = nullptr);

  int SetCaption(const std::string& s) { return set(caption_, s); }
  int SetPageNumberLabel(const std::string& s) { return set(label_, s); }
  int SetOKButtonText(const std::string& s) { return set(ok_, s); }
  int SetCancelButtonText(const std::string& s) { return set(cancel_, s); }
  int SetErrorMessage(const std::string& s) { return set(error_, s); }
  int SetCurrentPage(uint32_t p) {
    current_ = p;
    return 1;
  }
  int SetNumberOfPages(uint32_t n) {
    pages_ = n;
    return 1;
  }
  uint32_t GetCurrentPage() const { return current_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void done(int r) override;

 private:
  static int set(std::string& field, const std::string& s) {
    field = s;
    return 1;
  }
  std::string caption_, label_, ok_, cancel_, error_;
  uint32_t current_ = 0, pages_ = 0;
};

// Hands the document tiles these dialogs for their go-to-page and
// rearrange commands.
void InstallPageDialogs();

}  // namespace paperdesk
