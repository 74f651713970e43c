#pragma once
// The pane operations that reach a pane unchanged, one row each: the
// pane declares the operation (answering 0 until a part fills it), the
// main frame forwards it, and the application facade forwards it to the
// frame.  A row is
//   X(frame result, facade result, type, name, pane operation, (parameters), (arguments))
// where a result is V (the operation's value), B (1 for a value other
// than 0, else 0) or N (no facade method).  Operations whose forwarders
// add values of their own or do more are written out in main_frame.h and
// app.h.
#include <paperdesk/types.h>
#include <plat/global_memory.h>

#include <cstdint>
#include <string>

class QIcon;
class QMimeData;
struct II_ANNOINFO;
namespace plat::process {
class Process;
}

namespace paperdesk {

class CFdrDocCtrl;

// The update date of a document: year, month, day, hour, minute, second
// and milliseconds (14 bytes, as the document records store it).
struct DocumentDate {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
static_assert(sizeof(DocumentDate) == 14);

// The dates of a folder's record file, seconds since 1970.
struct FolderFileStatus {
  int64_t created = 0, modified = 0, accessed = 0;
};

// The scan in progress, shared by the main frame and the document area:
// the documents made of this scan's images so far (a block of `count`
// DocumentNo values), the image just transferred (the TWAIN library's
// packed DIB, freed with twGlobalFree; none when the call only groups)
// and whether more images follow it (0xFF) or it was the last (0).
struct TwainAcquisition {
  int32_t enabled = 0;
  uint32_t count = 0;
  plat::memory::Global documents = 0;
  void* image = nullptr;
  uint8_t more = 0;
};

// Folder tree operations.
#define PAPERDESK_TREE_OPERATIONS(X)                                                                             \
  X(B, B, int, GetDropTargetFolder, GetDropTargetFolder, (FolderNo * folder, int x, int y), (folder, x, y))      \
  X(B, B, int, GetFolderAtPoint, GetFolderAtPoint, (FolderNo * folder, int x, int y), (folder, x, y))            \
  X(V, B, int, CheckFolderName, CheckFolderName, (const std::string& name, FolderNo parent, FolderNo except),    \
    (name, parent, except))                                                                                      \
  X(V, B, int, GetFolderName, GetFolderName, (FolderNo folder, std::string * name, int withPath),                \
    (folder, name, withPath))                                                                                    \
  X(V, B, int, RenameFolder, RenameFolder, (FolderNo folder, const std::string& name, int flag1, int flag2),     \
    (folder, name, flag1, flag2))                                                                                \
  X(V, B, int, GetFolderPath, GetFolderPath, (FolderNo folder, std::string * path), (folder, path))              \
  X(V, B, int, GetFolderStatus, GetFolderStatus, (FolderNo folder, FolderFileStatus * status), (folder, status)) \
  X(V, B, int, GetFolderKindName, GetFolderKindName, (FolderNo folder, std::string * name), (folder, name))      \
  X(V, B, int, GetFolderLevel, GetFolderLevel, (FolderNo folder, uint32_t * level), (folder, level))             \
  X(V, B, int, GetFolderViewOrigin, GetFolderViewOrigin, (FolderNo folder, int* x, int* y), (folder, x, y))      \
  X(V, B, int, SetFolderViewOrigin, SetFolderViewOrigin, (FolderNo folder, int x, int y), (folder, x, y))        \
  X(V, B, int, GetFolderViewExtent, GetFolderViewExtent, (FolderNo folder, int* cx, int* cy), (folder, cx, cy))  \
  X(V, B, int, SetFolderViewExtent, SetFolderViewExtent, (FolderNo folder, int cx, int cy), (folder, cx, cy))    \
  X(V, V, uint32_t, GetNumberOfSubFolders, GetNumberOfSubFolders, (FolderNo folder), (folder))                   \
  X(V, V, FolderNo, GetSubFolderNo, GetSubFolderNo, (FolderNo folder, uint32_t index), (folder, index))          \
  X(V, B, int, GetNewFolderName, GetNewFolderName,                                                               \
    (const std::string& base, FolderNo parent, std::string* name, int flag), (base, parent, name, flag))         \
  X(B, N, int, UndoFolderOperation, UndoFolderOperation, (), ())                                                 \
  X(V, N, int, ArrangeFolder, ArrangeFolder, (int type), (type))                                                 \
  X(V, N, int, RenameSelectedFolder, RenameSelectedFolder, (), ())                                               \
  X(V, N, int, CreateNewFolder, CreateNewFolder, (), ())                                                         \
  X(V, N, int, CreateShareFolder, CreateShareFolder, (), ())                                                     \
  X(V, N, int, ReleaseShareFolder, ReleaseShareFolder, (FolderNo folder, int confirm, int progress),             \
    (folder, confirm, progress))                                                                                 \
  X(V, N, int, DeleteFolder, DeleteFolder, (FolderNo folder, int confirm, int dustBox, int progress, int rebuild), \
    (folder, confirm, dustBox, progress, rebuild))                                                               \
  X(V, N, int, BackupFolder, BackupFolder, (FolderNo folder), (folder))                                          \
  X(V, N, int, OpenFolderProperty, OpenFolderProperty, (FolderNo folder), (folder))

// Document area operations: on the open folder and the selection, and on
// a folder and document given by number.  Text receivers of the *Texts
// operations are arrays of as many texts as the operation names.
#define PAPERDESK_AREA_OPERATIONS(X)                                                                                  \
  X(V, N, int, UpdateViewArea, UpdateViewArea, (), ())                                                                \
  X(V, V, int, KeepTilesApart, KeepTilesApart, (), ())                                                                \
  X(V, V, int, ImportDocumentFromImageInformation, ImportDocumentFromImageInformation,                                \
    (plat::memory::Global information, int flag, DocumentNo* made), (information, flag, made))                        \
  X(V, B, int, ReoderSelectNumberOfSelectedFolderDocument, ReoderSelectNumberOfSelectedFolderDocument, (), ())        \
  X(V, B, int, BeginMovingOfSelectedFolderDocument, BeginMovingOfSelectedFolderDocument, (int x, int y), (x, y))      \
  X(V, B, int, MovingOfSelectedFolderDocument, MovingOfSelectedFolderDocument, (int x, int y), (x, y))                \
  X(V, B, int, EndMovingOfSelectedFolderDocument, EndMovingOfSelectedFolderDocument, (int x, int y), (x, y))          \
  X(V, N, int, OpenSelectedFolderDocument, OpenSelectedFolderDocument, (), ())                                        \
  X(V, N, plat::memory::Global, SetClipboardCopySelectedFolderDocument, SetClipboardCopySelectedFolderDocument, (),   \
    ())                                                                                                               \
  X(V, N, plat::memory::Global, SetCutSelectedFolderDocument, SetCutSelectedFolderDocument, (), ())                   \
  X(V, N, int, CheckDocumentHandlingOfFolder, CheckDocumentHandlingOfFolder, (FolderNo folder, int othersOnly),       \
    (folder, othersOnly))                                                                                             \
  X(V, B, int, DeleteAllFolderDocumentInSpecificFolder, DeleteAllFolderDocumentInSpecificFolder,                      \
    (FolderNo folder, int a, int b, int c), (folder, a, b, c))                                                        \
  X(V, B, int, DeletefolderDocumentInSpecificFolder, DeletefolderDocumentInSpecificFolder,                            \
    (FolderNo folder, DocumentNo document), (folder, document))                                                       \
  X(V, B, int, DuplicatingAllFolderDocumentToSpecificFolder, DuplicatingAllFolderDocumentToSpecificFolder,            \
    (FolderNo from, FolderNo to, int a, int b), (from, to, a, b))                                                     \
  X(V, N, int, DuplicatingFolderDocumentToSpecificFolder, DuplicatingFolderDocumentToSpecificFolder,                  \
    (FolderNo folder, DocumentNo document, FolderNo to, uint32_t fromPercent, uint32_t toPercent),                    \
    (folder, document, to, fromPercent, toPercent))                                                                   \
  X(V, N, int, MovingFolderDocumentToSpecificFolder, MovingFolderDocumentToSpecificFolder,                            \
    (FolderNo folder, DocumentNo document, FolderNo to, uint32_t fromPercent, uint32_t toPercent),                    \
    (folder, document, to, fromPercent, toPercent))                                                                   \
  X(V, B, int, AddPageFolderDocumentInSpecificFolder, AddPageFolderDocumentInSpecificFolder,                          \
    (FolderNo folder, DocumentNo document, plat::memory::Global page), (folder, document, page))                      \
  X(V, N, int, ThumbnailViewFolderDocument, ThumbnailViewFolderDocument, (DocumentNo document), (document))           \
  X(V, B, int, AddTileOfFolderDocument, AddTileOfFolderDocument, (DocumentNo document), (document))                   \
  X(V, V, DocumentNo, GetFolderDocumentNo, GetFolderDocumentNo, (FolderNo folder, uint32_t index), (folder, index))   \
  X(V, V, uint32_t, GetFolderDocumentNumberOfPages, GetFolderDocumentNumberOfPages,                                   \
    (FolderNo folder, DocumentNo document), (folder, document))                                                       \
  X(V, V, uint32_t, GetFolderDocumentSize, GetFolderDocumentSize, (FolderNo folder, DocumentNo document),             \
    (folder, document))                                                                                               \
  X(B, B, int, GetNewFolderDocumentName, GetNewFolderDocumentName,                                                    \
    (FolderNo folder, const std::string& base, std::string* name, int copyPrefix), (folder, base, name, copyPrefix))  \
  X(B, B, int, AttachFolderDocumentOriginalData, AttachFolderDocumentOriginalData,                                    \
    (FolderNo folder, DocumentNo document, uint32_t page, const std::string& name, const std::string& path),          \
    (folder, document, page, name, path))                                                                             \
  X(B, B, int, DeleteFolderDocumentAttachOroginalData, DeleteFolderDocumentAttachOroginalData,                        \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index), (folder, document, page, index))           \
  X(B, B, int, GetFolderDocumentType, GetFolderDocumentType, (FolderNo folder, DocumentNo document, uint32_t * type), \
    (folder, document, type))                                                                                         \
  X(B, B, int, CheckFolderDocumentName, CheckFolderDocumentName,                                                      \
    (const std::string& name, FolderNo folder, DocumentNo except), (name, folder, except))                            \
  X(B, B, int, GetFolderDocumentName, GetFolderDocumentName,                                                          \
    (FolderNo folder, DocumentNo document, std::string * name), (folder, document, name))                             \
  X(B, B, int, SetFolderDocumentName, SetFolderDocumentName,                                                          \
    (FolderNo folder, DocumentNo document, const std::string& name), (folder, document, name))                        \
  X(B, N, int, GetFolderDocumentImageTypes, GetFolderDocumentImageTypes,                                              \
    (FolderNo folder, DocumentNo document, uint32_t * types), (folder, document, types))                              \
  X(B, B, int, GetFolderDocumentUpdateDate, GetFolderDocumentUpdateDate,                                              \
    (FolderNo folder, DocumentNo document, DocumentDate * date), (folder, document, date))                            \
  X(B, B, int, GetFolderDocumentThumbnailSize, GetFolderDocumentThumbnailSize,                                        \
    (FolderNo folder, DocumentNo document, int* cx, int* cy), (folder, document, cx, cy))                             \
  X(B, B, int, GetFolderDocumentInformation, GetFolderDocumentInformation,                                            \
    (FolderNo folder, DocumentNo document, uint8_t * information, uint32_t page, plat::memory::Global * pageImage),   \
    (folder, document, information, page, pageImage))                                                                 \
  X(B, B, int, GetFolderDocumentPageInformation, GetFolderDocumentPageInformation,                                    \
    (FolderNo folder, DocumentNo document, uint32_t page, plat::memory::Global * out, int readImage),                 \
    (folder, document, page, out, readImage))                                                                         \
  X(B, B, int, GetFolderDocumentPageImageInformation, GetFolderDocumentPageImageInformation,                          \
    (FolderNo folder, DocumentNo document, uint32_t page, plat::memory::Global * out, int movable),                   \
    (folder, document, page, out, movable))                                                                           \
  X(B, B, int, GetFolderDocumentAnnotation, GetFolderDocumentAnnotation,                                              \
    (FolderNo folder, DocumentNo document, uint32_t page, II_ANNOINFO * *out, int merge),                            \
    (folder, document, page, out, merge))                                                                             \
  X(B, B, int, GetFolderDocumentThumbnail, GetFolderDocumentThumbnail,                                                \
    (FolderNo folder, DocumentNo document, uint32_t page, plat::memory::Global * out, int draw),                      \
    (folder, document, page, out, draw))                                                                              \
  X(B, B, int, GetFolderDocumentNumberOfAttachOriginalData, GetFolderDocumentNumberOfAttachOriginalData,              \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t * count, uint32_t * total),                        \
    (folder, document, page, count, total))                                                                           \
  X(B, B, int, GetFolderDocumentNameOfAttachOriginalData, GetFolderDocumentNameOfAttachOriginalData,                  \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index, std::string * name),                        \
    (folder, document, page, index, name))                                                                            \
  X(B, B, int, SetFolderDocumentNameOfAttachOriginalData, SetFolderDocumentNameOfAttachOriginalData,                  \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index, const std::string& name),                   \
    (folder, document, page, index, name))                                                                            \
  X(B, B, int, GetFolderDocumentFileNameOfAttachOriginalData, GetFolderDocumentFileNameOfAttachOriginalData,          \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index, std::string * path),                        \
    (folder, document, page, index, path))                                                                            \
  X(B, B, int, GetFolderDocumentTypeNameOfAttachOriginalData, GetFolderDocumentTypeNameOfAttachOriginalData,          \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index, std::string * typeName, int common),        \
    (folder, document, page, index, typeName, common))                                                                \
  X(B, B, int, GetFolderDocumentIconOfAttachOriginalData, GetFolderDocumentIconOfAttachOriginalData,                  \
    (FolderNo folder, DocumentNo document, uint32_t page, uint32_t index, QIcon * icon, int large),                   \
    (folder, document, page, index, icon, large))                                                                     \
  X(B, B, int, ExportDocumentToFile, ExportDocumentToFile,                                                            \
    (FolderNo folder, DocumentNo document, const std::string& directory, const std::string& name, int attachments,    \
     uint32_t fromPercent, uint32_t toPercent, int pagesRequired),                                                    \
    (folder, document, directory, name, attachments, fromPercent, toPercent, pagesRequired))                          \
  X(B, B, int, StartingWaitForViewerEndThread, StartingWaitForViewerEndThread,                                        \
    (plat::process::Process * process, FolderNo folder, DocumentNo document), (process, folder, document))            \
  X(V, V, int, CloseOfFolderDocumentViewer, CloseOfFolderDocumentViewer, (), ())                                      \
  X(B, N, int, UndoDocumentOperation, Undo, (), ())                                                                   \
  X(B, N, int, IsDropFilesAvailable, IsDropFilesAvailable, (const QMimeData* data), (data))                           \
  X(B, N, int, GetDropFilesfromOLEGDataObject, GetDropFilesfromOLEGDataObject,                                        \
    (const QMimeData* data, plat::memory::Global* list), (data, list))                                                \
  X(B, N, int, GetFileNameInDropFiles, GetFileNameInDropFiles,                                                        \
    (const uint8_t* list, uint32_t index, std::string* name), (list, index, name))                                    \
  X(V, V, int, GetDocumentThumbnailSize, GetDocumentThumbnailSize, (), ())                                            \
  X(B, B, int, GetReadOnlyExecuteMessageTexts, GetReadOnlyExecuteMessageTexts, (std::string * six), (six))            \
  X(B, B, int, GetAttachFileReadOnlyMessageTexts, GetAttachFileReadOnlyMessageTexts, (std::string * six), (six))      \
  X(B, B, int, GetPageRearrangeDialogTexts, GetPageRearrangeDialogTexts, (std::string * seven), (seven))              \
  X(B, B, int, GetPageSpecificationDialogTexts, GetPageSpecificationDialogTexts, (std::string * five), (five))        \
  X(B, B, int, GetDefaultDocumentName, GetDefaultDocumentName, (std::string * name), (name))                          \
  X(B, B, int, GetSpecifiedNameExistMessageTexts, GetSpecifiedNameExistMessageTexts, (std::string * two), (two))      \
  X(B, B, int, GetViewerPageErrorMessageTexts, GetViewerPageErrorMessageTexts, (std::string * three), (three))        \
  X(B, B, int, GetOperationErrorMessageTexts, GetOperationErrorMessageTexts, (std::string * seven), (seven))          \
  X(V, V, int, CompareDocument, CompareDocument, (const CFdrDocCtrl* a, const CFdrDocCtrl* b, int order), (a, b, order)) \
  X(V, N, int, ImportDocumentFromFile, ImportDocumentFromFile, (), ()) \
  X(V, N, int, RenameSelectedFolderDocument, RenameSelectedFolderDocument, (), ()) \
  X(V, N, int, PropetyOpenFolderDocument, PropetyOpenFolderDocument, (DocumentNo document), (document)) \
  X(V, N, int, DeleteSelectedFolderDocument, DeleteSelectedFolderDocument, (), ()) \
  X(V, N, int, AllSelectionOfFolderDocument, AllSelectionOfFolderDocument, (), ()) \
  X(V, N, int, ArrangeOfFolderDocument, ArrangeOfFolderDocument, (int type, int flag), (type, flag)) \
  X(V, N, int, LineupOfFolderDocument, LineupOfFolderDocument, (int flag), (flag)) \
  X(V, N, int, DuplicatingSelectedFolderDocument, DuplicatingSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageDuplicatingSelectedFolderDocument, CurrentPageDuplicatingSelectedFolderDocument, (), ()) \
  X(V, V, int, RotationFolderDocument, RotationFolderDocument, (DocumentNo document, int code), (document, code)) \
  X(V, V, int, PageRotationFolderDocument, PageRotationFolderDocument, (DocumentNo document, uint32_t page, int code), \
    (document, page, code)) \
  X(V, N, int, RotationSelectedFolderDocument, RotationSelectedFolderDocument, (int quarter), (quarter)) \
  X(V, N, int, CurrentPageRotationSelectedFolderDocument, CurrentPageRotationSelectedFolderDocument, (int quarter), (quarter)) \
  X(V, N, int, GroupingSelectedFolderDocument, GroupingSelectedFolderDocument, (int flag), (flag)) \
  X(V, N, int, TrumpGroupingSelectedFolderDocument, TrumpGroupingSelectedFolderDocument, (int flag, int reverse), (flag, reverse)) \
  X(V, N, int, UngroupingSelectedFolderDocument, UngroupingSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageUngroupingSelectedFolderDocument, CurrentPageUngroupingSelectedFolderDocument, (), ()) \
  X(V, N, int, SlantCorrectingSelectedFolderDocument, SlantCorrectingSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageSlantCorrectingSelectedFolderDocument, CurrentPageSlantCorrectingSelectedFolderDocument, (), ()) \
  X(V, N, int, EdgeEnhancementSelectedFolderDocument, EdgeEnhancementSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageEdgeEnhancementSelectedFolderDocument, CurrentPageEdgeEnhancementSelectedFolderDocument, (), ()) \
  X(V, N, int, NoizeEliminateSelectedFolderDocument, NoizeEliminateSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageNoizeEliminateSelectedFolderDocument, CurrentPageNoizeEliminateSelectedFolderDocument, (), ()) \
  X(V, N, int, InvertSelectedFolderDocument, InvertSelectedFolderDocument, (), ()) \
  X(V, N, int, CurrentPageInvertSelectedFolderDocument, CurrentPageInvertSelectedFolderDocument, (), ()) \
  X(V, N, int, PageDownOfSelectedFolderDocument, PageDownOfSelectedFolderDocument, (), ()) \
  X(V, N, int, PageUpOfSelectedFolderDocument, PageUpOfSelectedFolderDocument, (), ()) \
  X(V, N, int, ChangeFirstPageOfSelectedFolderDocument, ChangeFirstPageOfSelectedFolderDocument, (), ()) \
  X(V, N, int, ChangeEndPageOfSelectedFolderDocument, ChangeEndPageOfSelectedFolderDocument, (), ()) \
  X(V, N, int, SpecificationCurrentPageOfSelectedFolderDocument, SpecificationCurrentPageOfSelectedFolderDocument, (), ()) \
  X(V, N, int, PageRearrangeOfSelectedFolderDocument, PageRearrangeOfSelectedFolderDocument, (), ()) \
  X(V, N, uint32_t, GetCurrentPageNumberOfADocument, GetCurrentPageNumberOfADocument, (DocumentNo document), (document)) \
  X(V, N, uint32_t, GetNumberOfPagesOfADocument, GetNumberOfPagesOfADocument, (DocumentNo document), (document)) \
  X(V, N, int, AttachFileOpenFolderDocument, AttachFileOpenFolderDocument, (DocumentNo document), (document)) \
  X(V, N, int, CreateImageFolderDocumentOnlyAttachFile, CreateImageFolderDocumentOnlyAttachFile, (DocumentNo document), (document)) \
  X(V, N, int, PrintSelectedFolderDocument, PrintSelectedFolderDocument, (), ()) \
  X(V, N, int, SendingToPluginApplicationSelectedFolderDocument, SendingToPluginApplicationSelectedFolderDocument, (uint32_t index), (index)) \
  X(V, N, int, ImportDocumentFromTwain, ImportDocumentFromTwain, (TwainAcquisition * scan), (scan))

// A pane's operation that no part has filled yet.
template <class... A>
constexpr void unfilledOperation(const A&...) {}

}  // namespace paperdesk
