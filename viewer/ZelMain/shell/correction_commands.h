#pragma once
// The image menu's corrections of the frame's page shown: the dialog
// corrections with their live preview in the page view, the inversion and
// the three conversions, each pushing its undo list; the dialogs' preview
// requests.  The frame owns one; it keeps the dialogs' preview flags
// between runs.
#include <zelcmn/document.h>

#include <functional>

namespace zelmain {

class CMainFrame;

class FrameCorrections {
 public:
  explicit FrameCorrections(CMainFrame& frame) : frame_(frame) {}

  // The commands, their enable rules (by the page's image type), the
  // preview and the colour management dialog's messages.
  void Register();

 private:
  // The library's correction with the wait cursor; its undo list pushed,
  // or its error shown (false).
  bool Run(const char* errorKey, const std::function<int32_t(ZelIdxInfo**)>& correct);
  bool AskBeforeConversion(const char* noticeKey);
  void EndPreview();
  void RefreshAfter();

  CMainFrame& frame_;
  int slantPreview_ = 0, noisePreview_ = 0, edgePreview_ = 0, contrastPreview_ = 0, colorPreview_ = 0, monoPreview_ = 0;
};

}  // namespace zelmain
