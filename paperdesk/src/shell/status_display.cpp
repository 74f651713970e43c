// The main frame's status bar: folder status (the open folder, the
// selection and its size), progress (the bar over the first pane, with the
// modeless progress window when asked for) and message mode (one text over
// the whole bar: the hint of the menu item or tool-bar button under the
// pointer).  Hints never replace a running progress.
#include <paperdesk/app.h>
#include <paperdesk/progress_dlg.h>
#include <plat/ui/status_bar.h>

#include "frame_status.h"
#include "main_frame.h"
#include "status_texts.h"

namespace paperdesk {

namespace {

constexpr int kFolderPane = 111, kDocumentPane = 112, kSizePane = 113;

}  // namespace

FrameStatus::FrameStatus(CMainFrame& frame) : frame_(frame) {}

FrameStatus::~FrameStatus() = default;

void FrameStatus::layoutStatusPanes() {
  plat::ui::StatusBar* s = frame_.statusPanes();
  if (!s) return;
  const int w = frame_.width();
  const int fourth = s->paneCount() > 3 ? s->paneWidth(3) : 120;
  if (statusMode_ == 2) {
    s->setPanes({{kFolderPane, w}, {kDocumentPane, 0}, {kSizePane, 0}, {kSizePane, fourth}});
  } else {
    s->setPanes({{kFolderPane, w / 3}, {kDocumentPane, w / 3}, {kSizePane, w / 3}, {kSizePane, fourth}});
  }
  if (s->progressVisible()) s->showProgress(0, int(percent_));
}

void FrameStatus::fillStatusPanes(bool mixtureForNoType) {
  plat::ui::StatusBar* s = frame_.statusPanes();
  if (!s) return;
  if (statusMode_ == 0) {
    s->hideProgress();
    s->setPaneText(0, FolderStatusText());
    s->setPaneText(1, DocumentStatusText(mixtureForNoType));
    s->setPaneText(2, SizeStatusText());
    return;
  }
  if (statusMode_ == 1) s->showProgress(0, int(percent_));
  for (int i = 0; i < 3; ++i) s->setPaneText(i, {});
}

int FrameStatus::SetProgressStatus(int mode, uint32_t percent, bool window, const std::string& caption,
                                  const std::string& message, const std::string& button) {
  if (mode < 0 || mode > 2) mode = 0;
  const bool wasProgress = statusMode_ == 1;
  if (mode == 1 && wasProgress && (progress_ || !window)) {
    // A step of a running progress: the panes stay as they are laid out
    // and filled, only the bars move.
    percent_ = std::min(percent, 100u);
    if (plat::ui::StatusBar* s = frame_.statusPanes()) s->showProgress(0, int(percent_));
    if (!progress_) return 1;
    if (!message.empty()) progress_->SetMessage(message);
    progress_->SetProgress(percent_);
    return progress_->CheckCancel();
  }
  statusMode_ = mode;
  percent_ = mode == 1 ? std::min(percent, 100u) : 0;
  layoutStatusPanes();
  int result = 1;
  if (mode != 0) {
    if (window && !progress_) {
      progress_ = std::make_unique<CProgressDlg>(&frame_);
      progress_->SetCaption(caption);
      progress_->SetCancelButtonText(button);
      progress_->SetMessage(message);
      progress_->Create(&frame_, true);
    }
    if (progress_) {
      if (!message.empty()) progress_->SetMessage(message);
      progress_->SetProgress(percent_);
      result = progress_->CheckCancel();
    }
  } else {
    progress_.reset();
  }
  fillStatusPanes(true);
  if (wasProgress && statusMode_ != 1) frame_.progressEnded();
  return result;
}

void FrameStatus::Register() {
  frame_.onUpdate(kFolderPane, [this](plat::ui::CommandUi& ui) {
    ui.enable();
    plat::ui::StatusBar* s = frame_.statusPanes();
    if (statusMode_ == 0) {
      if (s) s->hideProgress();
      ui.setText(FolderStatusText());
    } else if (statusMode_ == 1) {
      if (s) s->showProgress(0, int(percent_));
      ui.setText({});
    }
  });
  frame_.onUpdate(kDocumentPane, [this](plat::ui::CommandUi& ui) {
    ui.enable();
    if (statusMode_ == 0) ui.setText(DocumentStatusText());
    else if (statusMode_ == 1) ui.setText({});
  });
  frame_.onUpdate(kSizePane, [this](plat::ui::CommandUi& ui) {
    ui.enable();
    if (statusMode_ == 0) ui.setText(SizeStatusText());
    else if (statusMode_ == 1) ui.setText({});
  });
}

std::string FrameStatus::FolderStatusText() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const FolderNo f = app.GetCurrentFolderNo();
  std::string name;
  frame_.GetFolderName(f, &name, 0);
  if (f == kSharedRoot) return name;
  uint8_t kind = 0;
  int readOnly = 0;
  const bool ro = frame_.GetFolderKind(f, &kind, &readOnly, nullptr) && readOnly;
  const uint32_t documents = frame_.GetNumberOfFolderDocumentControls();
  return FolderText(name, ro, documents, frame_.text("Folder Information/TypeReadOnly"),
                    frame_.text(documents == 1 ? "Statusbar/NumberOfStoreDocumentMessage" : "Statusbar/NumberOfStoreDocumentsMessage"));
}

std::string FrameStatus::DocumentStatusText(bool mixtureForNoType) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const uint32_t n = app.GetNumberOfSelectedDocuments();
  if (n == 0) return {};
  if (n > 1) return std::to_string(n) + " " + frame_.text("Statusbar/NumberOfSelectDocumentsMessage");
  const FolderNo f = app.GetCurrentFolderNo();
  const DocumentNo d = app.GetCurrentDocumentNo();
  std::string name;
  frame_.GetFolderDocumentName(f, d, &name);
  uint32_t types = 0;
  frame_.GetFolderDocumentImageTypes(f, d, &types);
  const std::string mixture = frame_.text("Document Information/TypeMixtureImageName");
  std::string type;
  if (types == 0) {
    uint32_t docType = 0;
    if (mixtureForNoType) {
      type = mixture;
    } else if (frame_.GetFolderDocumentType(f, d, &docType) && docType == 1 && frame_.GetFolderDocumentNumberOfPages(f, d) == 0) {
      if (!frame_.GetFolderDocumentTypeNameOfAttachOriginalData(f, d, 0, 0, &type, 1)) type = mixture;
    }
  } else {
    type = ImageTypeText(types, [this](const char* key) { return frame_.text(std::string("Document Information/") + key); });
  }
  return name + ", " + type;
}

std::string FrameStatus::SizeStatusText() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.GetNumberOfSelectedDocuments() == 0) return {};
  return SizeText(app.GetSelectedDataSize(), frame_.text("Statusbar/SizeByteName"), frame_.text("Statusbar/SizeKByteName"));
}

int FrameStatus::GetMenuHintText(int command, std::string* hint) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  HintFacts facts;
  facts.kind = app.GetCurrentSelectionKind();
  facts.documents = app.GetNumberOfSelectedDocuments();
  facts.pages = app.GetSelectedPageCount();
  facts.majorVer = app.settings().majorVer;
  facts.listForm = app.GetViewMode() == 1;
  const std::string key = MenuHintKey(command, facts);
  if (key.empty()) return 0;
  if (hint) *hint = frame_.text(key);
  return 1;
}

void FrameStatus::showHint(const std::string& hint) {
  SetProgressStatus(2, 0);
  if (plat::ui::StatusBar* s = frame_.statusPanes()) {
    s->setPaneText(0, hint);
    s->setPaneText(1, {});
    s->setPaneText(2, {});
  }
}

void FrameStatus::OnMenuSelect(int command, bool opensSubMenu) {
  if (!frame_.statusPanes()) return;
  std::string hint;
  if (command == 0 || opensSubMenu || statusMode_ == 1 || !GetMenuHintText(command, &hint)) {
    if (statusMode_ == 2) SetProgressStatus(0, 0);
    return;
  }
  showHint(hint);
}

void FrameStatus::OnToolTipShow(int command) {
  if (!frame_.statusPanes() || statusMode_ == 1) return;
  std::string hint;
  if (GetMenuHintText(command, &hint)) showHint(hint);
  else if (statusMode_ == 2) SetProgressStatus(0, 0);
}

void FrameStatus::OnToolTipPop() {
  if (statusMode_ == 2) SetProgressStatus(0, 0);
}

bool FrameStatus::OnToolTipNeedText(int command, std::string* out, size_t room) {
  const char* key = ToolBarHintKey(command);
  if (!key) return false;
  if (out) *out = CutToFit(frame_.text(std::string("Toolbar Hint/") + key), room);
  return true;
}

}  // namespace paperdesk
