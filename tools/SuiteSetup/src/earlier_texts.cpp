// The texts that earlier builds shipped in the fax tools' label files and
// in dialog texts of the viewer's and the writer's cfg files for keys whose
// shipped text has changed since.  A kept label file whose text
// for such a key is one of these was never edited by the user there: the
// installer gives it the current text, since the program now shows that key
// in another place or with other words (a button or a menu item would
// otherwise be named for the one it replaced).  A text the user wrote
// stays.  When a shipped text changes, its earlier text joins this list.
#include "steps.h"

#include <plat/file.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace suitesetup {

namespace {

struct EarlierText {
  std::string_view file, section, key, text;
};

constexpr EarlierText kEarlierTexts[] = {
    {"CoverletLabel.ini", "CoverletLabelName", "name104", "Cover sheet editor"},
    {"CoverletLabel.ini", "CoverletLabelName", "name303", "Picture not found"},
    {"CoverletLabel.ini", "CoverletLabelName", "name305", "Replace sheet"},
    // Items of the Edit and Options menus and of the page's pop-up menu, which
    // holds both and the background's items, that shared their letter there.
    {"CoverletLabel.ini", "CoverletLabelName", "name315", "&Date format..."},
    {"CoverletLabel.ini", "CoverletLabelName", "name321", "&Date frame"},
    {"CoverletLabel.ini", "CoverletLabelName", "name329", "&Recipient fields"},
    {"CoverletLabel.ini", "CoverletLabelName", "name349", "&Font..."},
    {"CoverletLabel.ini", "CoverletLabelName", "name350", "Date format"},
    {"CoverletLabel.ini", "CoverletLabelName", "name353", "Text &alignment"},
    {"CoverletLabel.ini", "CoverletLabelName", "name367", "&Text frame"},
    {"CoverletLabel.ini", "CoverletLabelName", "name380", "Cover-sheet groups"},
    {"CoverletLabel.ini", "CoverletLabelName", "name381", "Group"},
    {"CoverletLabel.ini", "CoverletLabelName", "name384", "Group name"},
    {"CoverletLabel.ini", "CoverletLabelName", "name397", "&Delete bitmap"},
    {"CoverletLabel.ini", "CoverletLabelName", "name472", "The cover sheet was registered."},
    {"CoverletLabel.ini", "CoverletLabelName", "name473", "Registration"},
    {"CoverletLabel.ini", "CoverletLabelName", "name501", "Free space"},
    {"CoverletLabel.ini", "PhoneLabelName", "name1038", "Outside line"},
    {"CoverletLabel.ini", "PhoneLabelName", "name1039", "Outside line with prefix"},
    {"CoverletLabel.ini", "PhoneLabelName", "name1040", "Extension line"},
    {"CoverletLabel.ini", "PhoneLabelName", "name1041", "Extension line with prefix"},
    {"Language.ini", "DedidLabelName", "Check0", "Show the cover sheet warning"},
    {"Language.ini", "DedidLabelName", "Command0", "Add"},
    {"Language.ini", "DedidLabelName", "Command10", "Apply"},
    {"Language.ini", "DedidLabelName", "Command11", "Help"},
    {"Language.ini", "DedidLabelName", "Command4", "Send"},
    {"Language.ini", "DedidLabelName", "Command5", "Preview"},
    {"Language.ini", "DedidLabelName", "Command6", "Options"},
    {"Language.ini", "DedidLabelName", "Command7", "Add group"},
    {"Language.ini", "DedidLabelName", "Command8", "Clear"},
    {"Language.ini", "DedidLabelName", "Command9", "Close"},
    {"Language.ini", "DedidLabelName", "CommentCmd0", "Comment font..."},
    {"Language.ini", "DedidLabelName", "CoverSheet10", "New folder"},
    {"Language.ini", "DedidLabelName", "CoverSheet11", "Rename folder"},
    {"Language.ini", "DedidLabelName", "CoverSheet16", "Cover sheet folder"},
    {"Language.ini", "DedidLabelName", "CoverSheet17", "Cancel"},
    {"Language.ini", "DedidLabelName", "CoverSheet5", "Folder"},
    {"Language.ini", "DedidLabelName", "CoverSheet6", "Kind"},
    {"Language.ini", "DedidLabelName", "CoverSheet7", "Cover sheet file"},
    {"Language.ini", "DedidLabelName", "CoverSheet8", "Register"},
    {"Language.ini", "DedidLabelName", "CoverSheet9", "Cancel"},
    {"Language.ini", "DedidLabelName", "CrossCaption0", "Cover sheet"},
    {"Language.ini", "DedidLabelName", "CrossCaption1", "Cover sheet per recipient"},
    {"Language.ini", "DedidLabelName", "CrossCaption2", "One cover sheet for all recipients"},
    {"Language.ini", "DedidLabelName", "CrossCaption3", "No cover sheet"},
    {"Language.ini", "DedidLabelName", "CrossCaption4", "Cover sheet folders"},
    {"Language.ini", "DedidLabelName", "CrossCaption5", "Cover sheets"},
    {"Language.ini", "DedidLabelName", "CrossSelect0", "Per recipient"},
    {"Language.ini", "DedidLabelName", "CrossSelect1", "Common"},
    {"Language.ini", "DedidLabelName", "DesignateLabel0", "Name"},
    {"Language.ini", "DedidLabelName", "DesignateLabel1", "Fax number"},
    {"Language.ini", "DedidLabelName", "DesignateLabel2", "Company"},
    {"Language.ini", "DedidLabelName", "Filter00", "All documents (*.*)|*.*"},
    {"Language.ini", "DedidLabelName", "Filter01", "Fax pages (*.tif)|*.tif"},
    {"Language.ini", "DedidLabelName", "Filter02", "Word documents (*.doc)|*.doc"},
    {"Language.ini", "DedidLabelName", "Filter03", "Excel workbooks (*.xls)|*.xls"},
    {"Language.ini", "DedidLabelName", "FromHeight", "9000"},
    {"Language.ini", "DedidLabelName", "FromHeight", "6825"},
    {"Language.ini", "DedidLabelName", "FromVertical", "5400"},
    {"Language.ini", "DedidLabelName", "FromVertical", "4200"},
    {"Language.ini", "DedidLabelName", "FromWidth", "12600"},
    {"Language.ini", "DedidLabelName", "FromWidth", "9600"},
    {"Language.ini", "DedidLabelName", "Kaizoudo3", "Ultra fine"},
    {"Language.ini", "DedidLabelName", "LabelCaption0", "Subject"},
    {"Language.ini", "DedidLabelName", "LabelCaption1", "Comment"},
    {"Language.ini", "DedidLabelName", "ListColumn0", "Name"},
    {"Language.ini", "DedidLabelName", "ListColumn1", "Fax number"},
    {"Language.ini", "DedidLabelName", "MenuFile1", "&Add document..."},
    {"Language.ini", "DedidLabelName", "MenuOption7", "&Send options..."},
    {"Language.ini", "DedidLabelName", "MenuPhone1", "&Edit phone book..."},
    {"Language.ini", "DedidLabelName", "MenuPhone2", "&Add group"},
    {"Language.ini", "DedidLabelName", "MenuPhone3", "&Mail address book..."},
    {"Language.ini", "DedidLabelName", "MenuPhone5", "&Refresh"},
    {"Language.ini", "DedidLabelName", "MenuPhone6", "&Device address list"},
    {"Language.ini", "DedidLabelName", "MenuPop0", "&Remove"},
    {"Language.ini", "DedidLabelName", "MenuPop1", "Remove &all"},
    {"Language.ini", "DedidLabelName", "MenuPop10", "Subject &font..."},
    {"Language.ini", "DedidLabelName", "MenuPop11", "Comment f&ont..."},
    {"Language.ini", "DedidLabelName", "Message12",
     "This recipient is no longer in the phone book and was removed from the list."},
    {"Language.ini", "DedidLabelName", "Message2", "Norvalent Fax Sender"},
    {"Language.ini", "DedidLabelName", "Message4", "Add it again?"},
    {"Language.ini", "DedidLabelName", "Message42", "No mail address book is available."},
    {"Language.ini", "DedidLabelName", "Message5", "Recipients added:"},
    {"Language.ini", "DedidLabelName", "Message62", "Fax sender"},
    {"Language.ini", "DedidLabelName", "Message7", "The send queue is full. The fax sender tries again."},
    {"Language.ini", "DedidLabelName", "Message74",
     "The fax document holds pages that were not sent. Close the fax sender and discard them?"},
    {"Language.ini", "DedidLabelName", "MessageCaption14", "Mail address book"},
    {"Language.ini", "DedidLabelName", "OptionLabel0", "Paper size"},
    {"Language.ini", "DedidLabelName", "OptionLabel1", "Resolution"},
    {"Language.ini", "DedidLabelName", "OptionLabel2", "Quality"},
    {"Language.ini", "DedidLabelName", "PhoneCommand0", "Add to recipients"},
    {"Language.ini", "DedidLabelName", "PhoneCommand2", "Add all"},
    {"Language.ini", "DedidLabelName", "ReceiverLabel0", "recipients in the list"},
    {"Language.ini", "DedidLabelName", "ReceiverLabel0", "Recipients"},
    {"Language.ini", "DedidLabelName", "Tag0", "Phone book"},
    {"Language.ini", "DedidLabelName", "Tag1", "Direct entry"},
    {"Language.ini", "DedidLabelName", "Tag2", "Mail address book"},
    {"Language.ini", "DedidLabelName", "VerLabel0", "Norvalent Fax Sender"},
    {"Language.ini", "DedidLabelName", "VerLabel1", "Version 1.0"},
    {"Language.ini", "DedidLabelName", "VerLabel2", "Copyright Norvalent"},
    {"Language.ini", "DedidLabelName", "Version", "Version"},
    {"Language_Log.ini", "LogManagerLabelName", "ColumnHeaders4", "Sent at"},
    {"Language_Log.ini", "LogManagerLabelName", "ColumnSize1", "1300"},
    {"Language_Log.ini", "LogManagerLabelName", "ColumnSize2", "1300"},
    {"Language_Log.ini", "LogManagerLabelName", "ErrCode-10", "Interrupted"},
    // Dialog texts of the viewer's and the writer's cfg files that shared
    // their letter with another control of their dialog.
    {"LumoCheck.cfg", "DialogAnnotation", "Date", "D&ate:"},
    {"LumoCheck.cfg", "DialogAnnotation", "DateStyle", "Date st&yle:"},
    {"LumoCheck.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
    {"LumoEdit.cfg", "DialogAnnotation", "Date", "D&ate:"},
    {"LumoEdit.cfg", "DialogAnnotation", "DateStyle", "Date st&yle:"},
    {"LumoEdit.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
    {"LumoScan.cfg", "DialogAnnotation", "Date", "D&ate:"},
    {"LumoScan.cfg", "DialogAnnotation", "DateStyle", "Date st&yle:"},
    {"LumoScan.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
    {"LumoView.cfg", "DialogAnnotation", "Date", "D&ate:"},
    {"LumoView.cfg", "DialogAnnotation", "DateStyle", "Date st&yle:"},
    {"LumoView.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
    {"Scribe.cfg", "Tiff Option Dialog", "T6M2RCompression", "ITU-T T.6 MM&R"},
    {"ZelSet.cfg", "DialogAnnotation", "Date", "D&ate:"},
    {"ZelSet.cfg", "DialogAnnotation", "DateStyle", "Date st&yle:"},
    {"ZelSet.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
};

// Menu captions of the viewer's cfg files, in every menu section of each
// (the popups repeat the menus' items): each of these shared its letter
// with another item of its menu.
struct EarlierCaption {
  std::string_view key, text;
};

constexpr EarlierCaption kEarlierViewerCaptions[] = {
    {"ChangeOrderToNext", "Bring &Forward"}, {"ConvertToMonochrome", "Convert to &Black and White..."},
    {"CreateRectAnnotation", "&Rectangle"},  {"DragMode", "&Drag Mode"},
    {"MergeAnnotation", "Mer&ge into Page"}, {"MovePageToSelectPage", "To Page &Number..."},
    {"PrintSetting", "Print Se&tup..."},     {"ReplicatePage", "Dup&licate Page"},
    {"SelectAllPage", "Select All &Pages"},  {"ShowAnnotation", "&Show Annotations"},
    {"ShowPlugin", "Plug-in &Bar"},
};

}  // namespace

namespace {

// Files an earlier build shipped whole, which the user has no reason to
// edit, told by their size and FNV-1a hash.  When a shipped file of this
// kind changes, its earlier release joins this list.
struct EarlierFile {
  std::string_view file;
  size_t size;
  uint64_t hash;
};

constexpr EarlierFile kEarlierFiles[] = {
    // The device printer's PPD with its Duplex options in the order None,
    // DuplexNoTumble, DuplexTumble: the renderer, which selects them by
    // place, sent a long-edge job as short-edge.
    {"NVMF4000.PPD", 5978, 0x413c224b018e433aull},
};

}  // namespace

bool shippedEarlierFile(std::string_view file, const std::string& path) {
  const auto* e = std::find_if(std::begin(kEarlierFiles), std::end(kEarlierFiles),
                               [&](const EarlierFile& f) { return f.file == file; });
  if (e == std::end(kEarlierFiles)) return false;
  // A larger file is not read at all.
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes, e->size) != plat::file::Status::Ok || bytes.size() != e->size) return false;
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash == e->hash;
}

bool isViewerMenu(std::string_view file, std::string_view section) {
  return file.ends_with(".cfg") && section.starts_with("Menu") && !section.ends_with("_Tooltip") &&
         !section.ends_with("_Description");
}

bool shippedEarlier(std::string_view file, std::string_view section, std::string_view key, std::string_view text) {
  if (isViewerMenu(file, section))
    return std::any_of(std::begin(kEarlierViewerCaptions), std::end(kEarlierViewerCaptions),
                       [&](const EarlierCaption& e) { return e.key == key && e.text == text; });
  return std::any_of(std::begin(kEarlierTexts), std::end(kEarlierTexts), [&](const EarlierText& e) {
    return e.file == file && e.section == section && e.key == key && e.text == text;
  });
}

}  // namespace suitesetup
