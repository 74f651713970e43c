/*
 * Supplies the English wording of the frame's menus, tool-bar hints and shortcut keys as one
 * constant table. A row is found by section and key together, because a key alone is ambiguous:
 * "Open" stands in File Menu, Toolbar Hint and Accelerator Key with three different defaults. The
 * table is built at compile time, holds no state and needs no set-up call, so it can be read at
 * any moment, even during static initialisation. Being an inline variable, it is one shared object
 * however many source files include the header.
 */
#pragma once
// The main frame's texts: the menu items, the tool-bar hints and the
// accelerator keys, each key of its Paperdesk.cfg section with its English
// default.
namespace paperdesk {

// A plain aggregate filled by position, so the order of the three members must match the order in
// the rows below. All three are const char*, and swapping two of them would compile without a
// warning and send lookups to the wrong text. The pointers refer to string literals, which live
// for the whole run and must not be freed.
struct FrameText {
  // The section name is part of the lookup and contains a space, as in "File Menu". Eight sections
  // are used: the menu bar's titles, one for each of the five menus, the hints and the accelerator
  // keys.
  const char* section;
  // Unique within its section, which a new row must keep. The spelling ties the row to the
  // settings file, so changing a key such as "NoizeEliminate" would cut it off from a value stored
  // under the old name. Keys may begin with a digit, as "90Rotate" does.
  const char* key;
  // In menu texts the ampersand stands before the letter that picks the item from the keyboard:
  // "S&hare Folder..." answers to H and shows no ampersand. Moving it changes the key, so look at
  // the neighbouring items of the same menu first.
  const char* def;
};

// The degree sign of the rotation texts: byte 0xDF of the program's code
// page, a half-width mark.
#define PD_DEG "\xEF\xBE\x9F"

// The 270Rotate texts read "90 ... Counterclockwise" because 270 degrees clockwise ends in the
// same position as 90 the other way. Texts such as "&All Page" repeat under separate keys, so each
// command's wording can be set by itself. In the Accelerator Key section CtrlButton and DelButton
// name keys, while the other 17 rows hold one letter each, all different; a new default letter
// must avoid those already taken. The size is deduced from the rows, so adding one needs no count
// changed.
inline constexpr FrameText kFrameTexts[] = {
    {"Main Menu", "File", "&File"}, {"Main Menu", "Edit", "&Edit"}, {"Main Menu", "View", "&View"},
    {"Main Menu", "Document", "&Document"}, {"Main Menu", "Help", "&Help"},
    {"File Menu", "NewFolder", "&New Folder..."}, {"File Menu", "ShareFolder", "S&hare Folder..."},
    {"File Menu", "ReleaseShareFolder", "&Release Share Folder"}, {"File Menu", "Open", "&Open..."},
    {"File Menu", "SaveAs", "&SaveAs..."}, {"File Menu", "Rename", "Rena&me"},
    {"File Menu", "Property", "P&roperties..."}, {"File Menu", "Backup", "&Back up..."},
    {"File Menu", "Acquire", "&Acquire..."}, {"File Menu", "SelectSource", "S&elect Source..."},
    {"File Menu", "Print", "&Print"}, {"File Menu", "PrintSetup", "Print Set&up"}, {"File Menu", "Send", "&Send"},
    {"File Menu", "SendingPlaceSetup", "&Sending Place Setup..."}, {"File Menu", "DustBox", "Dust &Box"},
    {"File Menu", "OpenDustBox", "&Open..."}, {"File Menu", "EmptyDustBox", "&Empty Dust Box"},
    {"File Menu", "Exit", "E&xit"},
    {"Edit Menu", "Undo", "&Undo"}, {"Edit Menu", "Cut", "Cu&t"}, {"Edit Menu", "Copy", "&Copy"},
    {"Edit Menu", "Paste", "&Paste"}, {"Edit Menu", "Delete", "&Delete"}, {"Edit Menu", "AllSelect", "&All Select"},
    {"Edit Menu", "Find", "&Find..."},
    {"View Menu", "ToolBar", "&Tool Bar"}, {"View Menu", "StatusBar", "&Status Bar"},
    {"View Menu", "ThumbnailForm", "Thumbnail For&m"}, {"View Menu", "ListForm", "List For&m"},
    {"View Menu", "ArrangeFolder", "Arrange &Folder"}, {"View Menu", "ArrangeFolderByName", "By &Name"},
    {"View Menu", "ArrangeFolderByDate", "By &Date"}, {"View Menu", "ArrangeDocument", "Arrange &Document"},
    {"View Menu", "ArrangeDocumentByName", "By &Name"}, {"View Menu", "ArrangeDocumentByType", "By &Type"},
    {"View Menu", "ArrangeDocumentBySize", "By &Size"}, {"View Menu", "ArrangeDocumentByDate", "By &Date"},
    {"View Menu", "LineUpDocument", "Lin&e Up Document"}, {"View Menu", "Refresh", "&Refresh"},
    {"Document Menu", "DocumentOpen", "&Document Open..."}, {"Document Menu", "Duplicate", "&Duplicate"},
    {"Document Menu", "Rotate", "&Rotate"}, {"Document Menu", "90Rotate", "90" PD_DEG " &Clockwise"},
    {"Document Menu", "180Rotate", "180" PD_DEG " Clock&wise"},
    {"Document Menu", "270Rotate", "90" PD_DEG " Co&unterclockwise"}, {"Document Menu", "Group", "&Group"},
    {"Document Menu", "GroupEveryDocument", "Every &Document"}, {"Document Menu", "GroupTrumping", "&Trumping"},
    {"Document Menu", "GroupPageReverseTrumping", "&Reverse Trumping"}, {"Document Menu", "UnGroup", "&Un-Group"},
    {"Document Menu", "Correct", "&Correction"}, {"Document Menu", "SlantCorrect", "&Slant Correction"},
    {"Document Menu", "EdgeEnhance", "&Edge Enhancement"}, {"Document Menu", "NoizeEliminate", "&Noize Eliminate"},
    {"Document Menu", "Invert", "&Invert"}, {"Document Menu", "Page", "&Page"},
    {"Document Menu", "PrePage", "&Pre Page"}, {"Document Menu", "NextPage", "&Next Page"},
    {"Document Menu", "FirstPage", "&First Page"}, {"Document Menu", "EndPage", "&End Page"},
    {"Document Menu", "GoToPage", "&Go To.."}, {"Document Menu", "PageRearrangement", "&Rearrangement"},
    {"Document Menu", "AttachedFile", "Attac&hed File..."}, {"Document Menu", "CreateImage", "Creating Imag&e"},
    {"Document Menu", "DuplicateAllPage", "&All Page"}, {"Document Menu", "DuplicateCurrentPage", "&Current Page"},
    {"Document Menu", "90RotateAllPage", "&All Page"}, {"Document Menu", "90RotateCurrentPage", "&Current Page"},
    {"Document Menu", "180RotateAllPage", "&All Page"}, {"Document Menu", "180RotateCurrentPage", "&Current Page"},
    {"Document Menu", "270RotateAllPage", "&All Page"}, {"Document Menu", "270RotateCurrentPage", "&Current Page"},
    {"Document Menu", "UnGroupAllPage", "&All Page"}, {"Document Menu", "UnGroupCurrentPage", "&Current Page"},
    {"Document Menu", "SlantCorrectAllPage", "&All Page"}, {"Document Menu", "SlantCorrectCurrentPage", "&Current Page"},
    {"Document Menu", "EdgeEnhanceAllPage", "&All Page"}, {"Document Menu", "EdgeEnhanceCurrentPage", "&Current Page"},
    {"Document Menu", "NoizeEliminateAllPage", "&All Page"},
    {"Document Menu", "NoizeEliminateCurrentPage", "&Current Page"},
    {"Document Menu", "InvertAllPage", "&All Page"}, {"Document Menu", "InvertCurrentPage", "&Current Page"},
    {"Help Menu", "Contents", "&Contents"}, {"Help Menu", "About", "&About..."},
    {"Toolbar Hint", "DocumentOpen", "Document Open"}, {"Toolbar Hint", "NewFolder", "New Folder"},
    {"Toolbar Hint", "Open", "Open"}, {"Toolbar Hint", "SaveAs", "SaveAs"}, {"Toolbar Hint", "Acquire", "Acquire"},
    {"Toolbar Hint", "Print", "Print"}, {"Toolbar Hint", "Undo", "Undo"}, {"Toolbar Hint", "Cut", "Cut"},
    {"Toolbar Hint", "Copy", "Copy"}, {"Toolbar Hint", "Paste", "Paste"}, {"Toolbar Hint", "Find", "Find"},
    {"Toolbar Hint", "LineUp", "Line Up"}, {"Toolbar Hint", "AllSelect", "All Select"},
    {"Toolbar Hint", "Delete", "Delete"}, {"Toolbar Hint", "Duplicate", "Duplicate"},
    {"Toolbar Hint", "90Rotate", "90" PD_DEG " &Clockwise"}, {"Toolbar Hint", "180Rotate", "180" PD_DEG " Clock&wise"},
    {"Toolbar Hint", "270Rotate", "90" PD_DEG " Co&unterclockwise"}, {"Toolbar Hint", "Group", "Group"},
    {"Toolbar Hint", "UnGroup", "Un-Group"}, {"Toolbar Hint", "UnGroupCurrentPage", "Un-Group Of Current Page"},
    {"Toolbar Hint", "SlantCorrect", "Slant Correction"}, {"Toolbar Hint", "EdgeEnhance", "Edge Enhancement"},
    {"Toolbar Hint", "NoizeEliminate", "Noize Eliminate"}, {"Toolbar Hint", "Invert", "Invert"},
    {"Accelerator Key", "CtrlButton", "Ctrl"}, {"Accelerator Key", "DelButton", "Delete"},
    {"Accelerator Key", "NewFolder", "N"}, {"Accelerator Key", "ShareFolder", "H"}, {"Accelerator Key", "Open", "O"},
    {"Accelerator Key", "SaveAs", "S"}, {"Accelerator Key", "Print", "P"}, {"Accelerator Key", "Undo", "Z"},
    {"Accelerator Key", "Cut", "X"}, {"Accelerator Key", "Copy", "C"}, {"Accelerator Key", "Paste", "V"},
    {"Accelerator Key", "AllSelect", "A"}, {"Accelerator Key", "Find", "F"}, {"Accelerator Key", "LineUp", "L"},
    {"Accelerator Key", "DocumentOpen", "E"}, {"Accelerator Key", "Duplicate", "D"},
    {"Accelerator Key", "90Rotate", "R"}, {"Accelerator Key", "Group", "G"}, {"Accelerator Key", "UnGroup", "U"},
};

#undef PD_DEG

}  // namespace paperdesk
