// The enable rules of the main frame's commands over one reading of the
// selection, the open folder and the panes.
#include "command_rules.h"

#include <paperdesk/app.h>

#include "main_frame.h"

namespace paperdesk {

CommandState ReadCommandState(CMainFrame& frame, int command) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  CommandState s;
  s.S = app.GetCurrentSelectionKind();
  s.F = app.GetCurrentFolderNo();
  int readOnly = 0, usable = 1;
  if (frame.GetFolderKind(s.F, &s.K, &readOnly, &usable)) {
    s.RO = readOnly != 0;
    s.OK = usable != 0;
  } else {
    s.RO = true;
  }
  s.U = s.F != kDesktopRoot && s.F != kSharedRoot;
  if (!frame.GetFolderLevel(s.F, &s.L)) s.L = 0;
  s.N = app.GetNumberOfSelectedDocuments();
  s.A = app.GetNumberOfSelectedAttachOnlyDocuments();
  s.D = app.GetCurrentDocumentNo();
  s.P = app.GetSelectedPageCount();
  s.T = frame.GetNumberOfFolderDocumentControls();
  s.DF = frame.GetNumberOfFolders(0);
  s.SF = frame.GetNumberOfFolders(1);
  s.DB = app.GetDustBoxStatus() == 1;
  s.PR = frame.PrintJobRunning();
  s.majorVer = app.settings().majorVer;
  s.expand = app.settings().expandFunction;
  s.viewMode = app.GetViewMode();
  s.viewerGiven = app.viewer().workFolderGiven && !app.viewer().command.empty();
  s.undoPending = app.undo().valid != 0;
  s.findOpen = frame.findSheet() != nullptr;
  s.helpFile = !app.settings().helpFile.empty();
  if (command == 0 || command == cmd::Paste) s.dropFiles = frame.ClipboardOffersFiles();
  s.plugins = frame.NumberOfPluginApplications();
  if (s.N > 0) s.pagesOfD = frame.GetFolderDocumentNumberOfPages(s.F, s.D);
  if (s.N == 1 && frame.area()) {
    DocumentAreaPane& a = *frame.area();
    s.currentPage = a.GetCurrentPageNumberOfADocument(s.D);
    s.pageCount = a.GetNumberOfPagesOfADocument(s.D);
    s.types = a.GetImageTypesOfADocument(s.D);
    s.currentType = a.GetImageTypeOfCurrentPageADocument(s.D);
    uint32_t count = 0;
    s.attachedKnown = frame.GetFolderDocumentNumberOfAttachOriginalData(s.F, s.D, 0, &count, &s.attachedFiles) != 0;
  }
  return s;
}

bool IsCommandEnabled(int id, const CommandState& s) {
  using namespace cmd;
  const bool w = s.W();
  const bool one = s.N == 1;
  // A correction of the whole document or of its current page.
  const auto correction = [&](bool (*applies)(uint32_t), bool currentPage) {
    return w && one && s.A == 0 && applies(currentPage ? s.currentType : s.types);
  };
  const bool folderRename = s.OK && s.U && (!s.RO || s.L == 1);
  if (id >= FirstPlugin && id <= LastPlugin) return uint32_t(id - FirstPlugin) < s.plugins;
  switch (id) {
    case NewFolder:
      return s.OK && ((s.K == 0 && s.DF < kListCapacity) ||
                      (s.K == 1 && s.F != kSharedRoot && !s.RO && s.SF < kListCapacity));
    case ShareFolder: return s.SF < kListCapacity;
    case ReleaseShareFolder: return s.S == 1 && s.K == 1 && s.L == 1;
    case Open: return s.F != kSharedRoot && w && s.T < kListCapacity;
    case SaveAs: return one;
    case Rename: return s.OK && ((s.S == 1 && s.U && (!s.RO || s.L == 1)) || (s.S == 2 && !s.RO && one));
    case RenameFolder: return folderRename;
    case RenameDocument: return w && one;
    case Property: return (s.S == 1 && s.majorVer > 1 && s.U) || (s.S == 2 && one);
    case PropertyFolder: return s.S == 1 && s.U;
    case PropertyDocument: return s.S == 2 && one;
    case Backup: return s.S == 1;
    case Acquire: return s.OK && s.F != kSharedRoot && !s.RO && s.T < kListCapacity;
    case SelectSource: return true;
    case Print: return s.N > 0 && s.A == 0;
    case PrintSetup: return !s.PR;
    case SendingPlaceSetup: return true;
    case OpenDustBox:
    case EmptyDustBox: return s.DB;
    case Exit: return true;
    case Undo: return s.undoPending;
    case Cut: return w && s.N > 0;
    case Copy: return s.N > 0;
    case Paste: return w && s.dropFiles;
    case Delete: return (s.S == 1 && s.U && (!s.RO || s.L == 1)) || (s.S == 2 && s.N > 0 && !s.RO);
    case DeleteFolder: return s.U && (!s.RO || s.L == 1);
    case DeleteDocument: return s.OK && s.N > 0 && !s.RO;
    case AllSelect: return s.T > 0;
    case Find: return !s.findOpen;
    case ToolBar:
    case StatusBar:
    case ViewForm: return true;
    case ArrangeFolderByName:
    case ArrangeFolderByDate: return s.DF > 0 || (s.X2() && s.SF > 0);
    case ArrangeDocumentByName:
    case ArrangeDocumentByType:
    case ArrangeDocumentBySize:
    case ArrangeDocumentByDate: return s.T > 0;
    case LineUp: return s.viewMode == 0 && s.T > 0;
    case Refresh: return true;
    case DocumentOpen: return s.viewerGiven && s.N > 0 && s.pagesOfD > 0;
    case Duplicate: return w && s.N > 0;
    case DuplicateCurrentPage: return w && one;
    case Rotate90:
    case Rotate180:
    case Rotate270: return w && s.N > 0 && s.A == 0;
    case Rotate90CurrentPage:
    case Rotate180CurrentPage:
    case Rotate270CurrentPage: return w && one && s.A == 0;
    case Group:
    case GroupTrumping: return w && s.N > 1;
    case GroupReverseTrumping: return w && s.N == 2;
    case UnGroup: return w && s.N > 0 && (one ? s.P > 1 : s.N < s.P);
    case UnGroupCurrentPage: return w && one && s.P > 1;
    case SlantCorrect: return correction(IsSlantCorrectableImageType, false);
    case SlantCorrectCurrentPage: return correction(IsSlantCorrectableImageType, true);
    case EdgeEnhance: return correction(IsEdgeEnhanceableImageType, false);
    case EdgeEnhanceCurrentPage: return correction(IsEdgeEnhanceableImageType, true);
    case NoizeEliminate: return correction(IsNoizeEliminatableImageType, false);
    case NoizeEliminateCurrentPage: return correction(IsNoizeEliminatableImageType, true);
    case Invert: return correction(IsInvertibleImageType, false);
    case InvertCurrentPage: return correction(IsInvertibleImageType, true);
    case PrePage:
    case FirstPage: return one && s.P > 1 && s.currentPage > 1;
    case NextPage:
    case EndPage: return one && s.P > 1 && s.currentPage < s.pageCount;
    case GoToPage: return one && s.P > 1;
    case PageRearrangement: return w && one && s.P > 1;
    case AttachedFile: return s.X1() && s.S == 2 && one && s.attachedKnown && s.attachedFiles > 0;
    case CreateImage: return s.X1() && w && s.S == 2 && one && s.pagesOfD == 0;
    case HelpContents: return s.helpFile;
    case About: return true;
    default: return true;
  }
}

}  // namespace paperdesk
