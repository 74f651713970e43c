#pragma once
// The viewer's main frame: the menus of the cfg file, four dockable
// toolbars (standard, page, annotation, image correction) and the status
// bar around the client window; the open document with its page; the
// window state read from the settings record at creation and written back
// at close.
#include <plat/ui/frame.h>
#include <zelcmn/colour.h>
#include <zelcmn/win32.h>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct ZelImgHandle;
struct ZelIdxInfo;
struct ZelIniInfo;

namespace zelmain {

class CZelCfgTexts;
class CZelMainFrameWnd;

// The status bar's indicators.
inline constexpr int kPane0 = 61449, kPane1 = 61447, kPane2 = 61448;

// The toolbars in creation order.
enum BarIndex { kMainBar = 0, kPageBar = 1, kAntBar = 2, kImgBar = 3, kBarCount = 4 };

// The cached information of the current page.
struct PageInfoCache {
  uint32_t width = 0, height = 0, xDpi = 0, yDpi = 0, imgType = 0, fileSize = 0;
  int32_t paperCode = 0;
  std::string paperName;
};

class CMainFrame : public plat::ui::Frame {
 public:
  CMainFrame(ZelIniInfo& settings, CZelCfgTexts& texts, int runMode, std::string appName);
  ~CMainFrame() override;

  // Placement and title, then every child, library and bar; false when the
  // frame is not to be shown (its message was shown).
  bool Create();
  // The tooltips of the toolbar buttons from the cfg file.
  void AttachTooltips();
  void UpdateTitle();
  void RefreshStatus();
  void ShowProgress(uint32_t done, uint32_t total);

  // --- documents
  void SwitchDocument(ZelImgHandle* image, uint32_t page);
  int OpenDocumentFile(const std::string& path, uint32_t page);
  int CloseDocument();
  int GoToPage(uint32_t page, int follow);
  void NextPage();
  void PreviousPage();
  void FirstPage();
  void LastPage();
  int RefreshPageInfo();
  void EnsureCommonAnnotations();
  void StartAutoPaging();
  void StopAutoPaging();
  // The save question; false when the user cancelled.
  bool AskToSave(bool onlyWithPages);
  // The page view's clipping rectangle (left, top, right, bottom as it
  // reports it) in page pixels of a page at those resolutions and size.
  static RECT AreaInPagePixels(RECT area, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height);
  // Saves an area of the current page (page pixels) as a new document.
  int SaveArea(const RECT& area);
  void OpenDroppedFile(const std::string& path);

  ZelImgHandle* Document() const { return m_hImg; }
  uint32_t CurrentPage() const { return m_nCurPage; }
  bool AutoPaging() const { return m_bAutoPaging != 0; }
  bool NeedSaveAs() const { return m_bNeedSaveAs != 0; }
  const PageInfoCache& PageInfo() const { return cache_; }
  int RunMode() const { return m_nRunMode; }
  int EditMode() const { return m_nEditMode; }
  CZelMainFrameWnd* Client() const { return client_; }
  plat::ui::ToolBar* Bar(BarIndex b) const { return bars_[b]; }
  QWidget* PageView() const;
  QWidget* Thumbnails() const;
  uint32_t PageCount() const;

 protected:
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void PlaceWindow();
  bool CreateClient();
  void SetUpMenus();
  void RemoveAbsentScanners();
  bool CreateBars();
  void ApplyBarPositions();
  void SetUpColourManagement();
  void SetUpTwain();
  void RecordPlacement();
  void SetPaneWidths();
  bool OnClose();
  void StoreWindowState();
  void StoreBarStates();
  void SaveStampAtClose();
  void RegisterCommands();
  void RegisterMessages();
  void RegisterDocumentCommands();
  // The image corrections (correction_commands.cpp).
  void RegisterCorrectionCommands();
  bool RunCorrection(const char* errorKey, const std::function<int32_t(ZelIdxInfo**)>& correct);
  bool AskBeforeConversion(const char* noticeKey);
  void KeepCorrectionUndo(ZelIdxInfo* list);
  void EndCorrectionPreview();
  void RefreshAfterCorrection();
  // The colour management dialog's Apply: the sender's record, as applied.
  void ApplyColourManagement(ZelCmmInfo& sent);
  void ShowBar(BarIndex b, bool show);
  // Where the file dialogs start: the working folder.
  static std::string StartFolder();
  void ErrorBox(const char* key);

  ZelIniInfo& settings_;
  CZelCfgTexts& texts_;
  std::string appName_;
  CZelMainFrameWnd* client_ = nullptr;
  plat::ui::ToolBar* bars_[kBarCount] = {};

  int m_bAutoPaging = 0;
  uint32_t m_nCurPage = 0;
  int m_nRunMode = 4;
  int m_nEditMode = 1;
  int m_bAntBarHiddenByDrag = 0, m_bImgBarHiddenByDrag = 0;
  int m_bPageInfoStale = 1;
  int m_bShowPaper = 0, m_bShowFileSize = 0;
  ZelImgHandle* m_hImg = nullptr;
  ZelIdxInfo* m_undoStack = nullptr;
  ZelIdxInfo* imageList_ = nullptr;  // the one-image list the thumbnails show
  ZelImgHandle* m_hStampAtClose = nullptr;
  int m_bNeedSaveAs = 0;
  uint32_t m_nFileFormat = 0;
  int m_bAccelOn = 1;
  // The correction dialogs' preview flags, kept between calls.
  int m_bSlantPreview = 0, m_bNoisePreview = 0, m_bEdgePreview = 0, m_bContrastPreview = 0, m_bColorPreview = 0,
      m_bMonoPreview = 0;
  PageInfoCache cache_;
  std::unique_ptr<ZelCmmInfo> m_pCmm;
  std::unique_ptr<uint8_t[]> twain_;  // the scan settings, identity and warning texts of the TWAIN functions
  QTimer autoPager_;
  bool created_ = false;
  bool closing_ = false;
};

}  // namespace zelmain
