#pragma once
// The bookmark dialogs: the title of one bookmark, with an insert-before
// box where the caller offers it (template 140), and the registration of a
// bookmark from a recognised area of the page: its picture, the recognised
// texts as title candidates and the insert-before choice (template 2145).
#include <zelmain/ant_property.h>

#include <cstdint>
#include <string>

#include "zel_dialog.h"

namespace zelmain {

class CZelImageViewStatic;

class CZelBookmarkDlg : public CZelDialog {
 public:
  enum : int { IdTitle = 2114, IdInsertBefore = 2238 };
  CZelBookmarkDlg();

  // Direction 1: the record in (shown while the dialog runs); 0: the
  // dialog's values back (read from the controls while it runs).
  void ExchangeBookmarkInfo(ZelBookmarkTitleInfo& record, int direction);
  const std::string& Title() const { return title_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void done(int r) override;

 private:
  void ToControls();
  void FromControls();
  void LayOut();

  int32_t insertBefore_ = 0, offer_ = 0;
  std::string title_;
  bool running_ = false;
};

class CZelOcrBookmarkDlg : public CZelDialog {
 public:
  enum : int {
    IdPictureLabel = 2236, IdPicture = 2237, IdFitArea = 2241, IdFitWidth = 2239, IdFitHeight = 2240,
    IdTitleLabel = 2235, IdTitle = 2234, IdInsertBefore = 2238
  };
  CZelOcrBookmarkDlg();

  // The candidates, the picture and the insert-before value of the record.
  void SetUp(const ZelOcrBookmarkInfo& record);
  // The outcome into the record: result, insert-before, and the title in
  // the caller's buffer (empty after Cancel, cut at a character to fit).
  void HandBack(ZelOcrBookmarkInfo& record) const;
  CZelImageViewStatic* ImageView() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ModeClicked(int id);
  void LayOut();

  ZelIdxInfo* candidates_ = nullptr;
  const BITMAPINFOHEADER* header_ = nullptr;
  const void* bits_ = nullptr;
  int32_t insertBefore_ = 0, result_ = 0;
  std::string title_;
};

}  // namespace zelmain
