#pragma once
// The frame's document and its page: opened by path, by the open dialog
// and by dropped files, switched in and out of the page view, the
// thumbnails, the pan window and the bookmark tree, saved whole, by pages
// or by area, asked about before it goes, and paged through by hand or by
// the timer; the cached information of the page shown.
#include <zelcmn/win32.h>

#include <QTimer>

#include <cstdint>
#include <string>

struct ZelImgHandle;
struct ZelIdxInfo;

namespace zelmain {

class CMainFrame;

// The cached information of the current page.
struct PageInfoCache {
  uint32_t width = 0, height = 0, xDpi = 0, yDpi = 0, imgType = 0, fileSize = 0;
  int32_t paperCode = 0;
  std::string paperName;
};

class FrameDocument {
 public:
  explicit FrameDocument(CMainFrame& frame);
  ~FrameDocument();
  FrameDocument(const FrameDocument&) = delete;
  FrameDocument& operator=(const FrameDocument&) = delete;

  // The open, save and paging commands and the area-drawn message.
  void Register();

  ZelImgHandle* Image() const { return m_hImg; }
  uint32_t Page() const { return m_nCurPage; }
  uint32_t PageCount() const;
  bool AutoPaging() const { return m_bAutoPaging != 0; }
  bool NeedSaveAs() const { return m_bNeedSaveAs != 0; }
  void RequireSaveAs() { m_bNeedSaveAs = 1; }
  const PageInfoCache& Info() const { return cache_; }
  bool PageInfoStale() const { return m_bPageInfoStale != 0; }
  void MarkPageInfoStale() { m_bPageInfoStale = 1; }
  void ForgetPageInfo();
  // The page shown is at most the page count (the pages went by an undo).
  void ClampCurrentPage();
  // The page view turned the page itself: the frame's page follows.
  void FollowShownPage(uint32_t page);

  void SwitchDocument(ZelImgHandle* image, uint32_t page);
  int OpenDocumentFile(const std::string& path, uint32_t page);
  int CloseDocument();
  void OpenDroppedFile(const std::string& path);
  int GoToPage(uint32_t page, int follow);
  void NextPage();
  void PreviousPage();
  void FirstPage();
  void LastPage();
  int RefreshPageInfo();
  void EnsureCommonAnnotations();
  void StartAutoPaging();
  void StopAutoPaging();
  bool AskToSave(bool onlyWithPages);
  static RECT AreaInPagePixels(RECT area, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height);
  int SaveArea(const RECT& area);
  // The page view shows the page from that point; the visible rectangle
  // it shows then.
  RECT ShowPageAt(uint32_t page, POINT at);
  void ShowVisibleArea(uint32_t page, const RECT& visible, uint32_t thumbFlags);

 private:
  // Before a save draws the annotations into the pages of a file type that
  // cannot keep them: OK goes on, Cancel keeps them (the save stops).
  static int32_t AskToBurnIn(ZelImgHandle* image, void* part);
  // Keeps the changed document (titled `title`) in a new file of the suite
  // root's "unsent" folder and says on stderr where, or that it could not.
  void KeepChangedCopy(const std::string& title);
  // The folder of a document shown from a file is where the file dialogs
  // start next.
  void NoteDocumentFolder(ZelImgHandle* image) const;
  // The error text's key for a save of the document to its own file that
  // failed with `result`.
  const char* SaveRefusalKey(int32_t result) const;
  // One tick of the automatic paging: one page turned, the next armed.
  void AutoPageTick();

  CMainFrame& frame_;
  ZelImgHandle* m_hImg = nullptr;
  uint32_t m_nCurPage = 0;
  int m_bAutoPaging = 0;
  int m_bPageInfoStale = 1;
  int m_bNeedSaveAs = 0;
  uint32_t m_nFileFormat = 0;
  ZelIdxInfo* imageList_ = nullptr;  // the one-image list the thumbnails show
  PageInfoCache cache_;
  QTimer autoPager_;
};

}  // namespace zelmain
