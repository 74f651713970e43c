#pragma once
// Pages brought into the frame's open document: added, inserted and
// replacing pages from an image file or the outside scanner programs
// through the page-edit dialog (page_input.cpp), and the images of a TWAIN
// acquisition one at a time (twain_input.cpp).  Every command builds one
// undo list; a command that fails part-way reverts it.
#include <zelcmn/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelmain {

class CMainFrame;

class PageInput {
 public:
  explicit PageInput(CMainFrame& frame) : frame_(frame) {}
  ~PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // The TWAIN functions' records: the scan settings, the identity with its
  // ten messages and the warning texts, kept for the life of the frame.
  void SetUpTwain();
  // The page-edit commands and the TWAIN commands and messages.
  void RegisterPageCommands();
  void RegisterTwain();

  // 1 done or cancelled, 0 failed; `kind` 0 to 2 a scanner program, 3 a file.
  int AddPages(int kind);
  int InsertPages(int kind);
  int ReplacePages(int kind);
  int AddAcquiredPage(const void* dib, int first, int more);
  int InsertAcquiredPage(const void* dib, int first, int more);
  int ReplaceAcquiredPage(const void* dib, int first, int more);
  // -1 none, 0 add or new document, 1 insert, 2 replace.
  int TwainPurpose() const { return purpose_; }

 private:
  void StartAcquisition(int purpose);
  void OnImageAcquired(uint64_t block, int64_t more);
  void CloseAcquisition();
  // The pages of a source kind for the page-edit dialog: 1 with `out` set
  // or null (nothing to take), 0 failed.
  int TakeSourcePages(int kind, ZelIdxInfo** out, uint32_t* count);
  // The selection after an acquired page: the one before (page numbers
  // from `shiftFrom` on moved up by one), with `page` unless 0; the view
  // brought to `page`.
  void SelectAcquired(uint32_t page, uint32_t shiftFrom);
  // An acquired image added at the end or inserted before the page shown.
  int TakeAcquiredPage(const void* dib, int first, int more, bool insert);
  // The page to show after an acquired image, shown with the last one.
  void ShowAcquired(uint32_t page, int more);
  void ShowAcquiredNow();

  CMainFrame& frame_;
  // The file chosen for the last page command that could not be opened, ""
  // when none was: the failure names it.
  std::string unopened_;
  std::unique_ptr<uint8_t[]> twain_;  // the TWAIN functions' records
  // The acquisition: its purpose, the pages to replace and the images used
  // for them, its undo list and the counter of numbered titles.
  int purpose_ = -1;
  int first_ = 1;
  std::vector<uint32_t> replaced_;
  uint32_t replacedDone_ = 0;
  ZelIdxInfo* undo_ = nullptr;
  uint32_t scanTitleNo_ = 0;
  uint32_t showAfter_ = 0;
  // The views keep what they showed while an acquisition's images come in.
  bool held_ = false;
};

}  // namespace zelmain
