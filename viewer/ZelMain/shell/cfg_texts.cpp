// Menus, accelerators, text lookups and message boxes from the cfg file.
#include "cfg_texts.h"

#include <plat/text.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <zelcmn/menu_list.h>
#include <zelcmn/settings.h>

#include <QAction>
#include <QMenu>
#include <utility>
#include <vector>

namespace zelmain {

namespace cfg_texts {

// Turns the menu and text lists of the cfg file into menus, accelerator tables, captions and
// message boxes. Text lookups go through captionOf, and multiLine joins texts split over numbered
// keys; several lookups also note their key in asked_. BuildAllMenus has to run before
// GetMenuHandle can return the bar or a context menu: it calls BuildMenu, which calls itself for a
// sub-menu not built yet. The menus stay in menus_, and the sub-menus' accelerators in accels_
// under the same slot numbers. Dialog sections are loaded by DialogList when first asked for.
struct KeyCommand {
  const char* key;
  int id;
};

// CommandOfCfgKey scans this table from the top and takes the first match, so a key must stand
// here once. An entry whose key is neither here nor a sub-menu name is left out of the menus. No
// identifier may be 0, because 0 is the answer for an unknown key.
constexpr KeyCommand kCommands[] = {
    {"OpenFile", 32864}, {"SaveToFile", 32865}, {"Print", 32867}, {"PrintSetting", 32868}, {"End", 57665},
    {"SaveAllPage", 32773}, {"SaveSelectPage", 32776}, {"SaveSelectArea", 32780}, {"SelectDestination", 32784},
    {"OpenTrashBox", 32785}, {"EmptyTrashBox", 32786}, {"Undo", 32844},
    {"DeleteAnnotation", 32884}, {"CutAnnotation", 32869}, {"CopyAnnotation", 32870}, {"PasteAnnotation", 32871},
    {"SelectAllAnnotation", 32943},
    {"CopyPageToClipBoard", 32788}, {"CopySelectAreaToClipBoard", 32934}, {"DeletePage", 32790},
    {"ReplicatePage", 32789}, {"SelectAllPage", 32930},
    {"AddPageFromFile", 32912}, {"AddPageFromNormalScanner", 32913}, {"AddPageFromExtraScanner", 32914},
    {"AddPageFromTwainScanner", 32915}, {"AddPageFromTwain", 32935}, {"SelectTwain", 32936},
    {"InputFromTwain", 32947},
    {"InsertPageFromFile", 32916}, {"InsertPageFromNormalScanner", 32917}, {"InsertPageFromExtraScanner", 32918},
    {"InsertPageFromTwainScanner", 32919}, {"InsertPageFromTwain", 32937},
    {"SwitchPageFromFile", 32920}, {"SwitchPageFromNormalScanner", 32921}, {"SwitchPageFromExtraScanner", 32922},
    {"SwitchPageFromTwainScanner", 32923}, {"SwitchPageFromTwain", 32938},
    {"TurnToRight", 32804}, {"TurnToReverse", 32841}, {"TurnToLeft", 32842},
    {"NextPage", 32857}, {"PreviousPage", 32855}, {"TopPage", 32771}, {"LastPage", 32774}, {"SelectPage", 32775},
    {"StartForward", 32880}, {"StartBackward", 32910}, {"StopAutoTurning", 32881}, {"SetAutoPageTurner", 32779},
    {"MovePageToNextPage", 32787}, {"MovePageToPreviousPage", 32791}, {"MovePageToTopPage", 32796},
    {"MovePageToLastPage", 32845}, {"MovePageToSelectPage", 32846},
    {"ShowAnnotation", 32812}, {"AnnotationHeader", 32828}, {"AnnotationFooter", 32883},
    {"ChangeOrderToNext", 32848}, {"ChangeOrderToPrevious", 32847}, {"ChangeOrderToTop", 32939},
    {"ChangeOrderToLast", 32940}, {"MergeAnnotation", 32949},
    {"CreateTextAnnotation", 32817}, {"CreateLineAnnotation", 32818}, {"CreateRectAnnotation", 32819},
    {"CreateCircleAnnotation", 32854}, {"CreateWhiteAnnotation", 32821}, {"CreateBlackAnnotation", 32822},
    {"CreateMarkerAnnotation", 32823}, {"CreateTagAnnotation", 32856}, {"CreateStampAnnotation", 32825},
    {"CreateDateAnnotation", 32826}, {"CreatePageNoAnnotation", 32827}, {"CreateActiveAnnotation", 32909},
    {"AnnotationProperty", 32924}, {"EditText", 32946},
    {"AutoSlant", 32858}, {"MedianFilter", 32859}, {"Edge", 32860}, {"Contrast", 32861}, {"Color", 32862},
    {"ReverseGradation", 32863}, {"ConvertToMonochrome", 32866}, {"ConvertToGrayscale", 32873},
    {"ConvertToFullColor", 32874},
    {"Grayscale", 32894}, {"QualityMode", 32907}, {"ThumbnailImageMode", 32906}, {"ResolutionMode", 32905},
    {"ShowMainToolBar", 32792}, {"ShowPageToolBar", 32793}, {"ShowAnnotationToolBar", 32794},
    {"ShowImageToolBar", 32795}, {"ShowStatusBar", 32872}, {"ShowRuler", 32885}, {"ShowPlugin", 32886},
    {"ShowThumbnailList", 32843}, {"ShowBookmarkList", 32887}, {"ShowPan", 32931},
    {"ZoomIn", 32875}, {"ZoomOut", 32876}, {"FitOfWidth", 32852}, {"FitOfHeight", 32853}, {"FitOfWindow", 32810},
    {"OriginalSize", 32904}, {"Zoom25", 32802}, {"Zoom50", 32803}, {"Zoom75", 32942}, {"Zoom100", 32805},
    {"Zoom150", 32806}, {"Zoom200", 32807},
    {"Content", 32840}, {"Version", 32879},
    {"CreateBookmark", 32889}, {"DeleteBookmark", 32891}, {"BookmarkProperty", 32890}, {"BookmarkLevelUp", 32892},
    {"BookmarkLevelDown", 32893}, {"CreateBookmarkByOCR", 32944},
    {"AnnotationMode", 32902}, {"BookmarkMode", 32903}, {"DragMode", 32901},
    {"UnitIsMiliMeter", 32797}, {"UnitIsInch", 32798}, {"UnitIsPixel", 32799},
    {"EnvironmentProperty", 32945},
};


// The position is the section number callers pass, and it also indexes Cfg.Dialogs and
// dialogTried_. Inserting or reordering a name therefore shifts all three. The strings go to the
// cfg reader as they stand, so their spelling is data.
constexpr const char* kDialogSectionNames[kDialogSections] = {
    "DialogVersion", "DialogTrash", "DialogSelectPage", "DialogAutoPager", "DialogAutoSlant",
    "DialogMedainFilter", "DialogEdge", "DialogContrast", "DialogColor", "DialogMono",
    "DialogCMM", "DialogAddPage", "DialogInsertPage", "DialogSwitchPage", "DialogDeletePage",
    "DialogOcrBookmark", "DialogAnnotation", "DialogEnvironment", "LineStyleItems", "ArrowStyleItems",
    "DateStyleItems", "TextAlignItems", "DialogAnnotationCaption", "DialogBookmark", "DialogFile",
};

// The sub-menu slot a key names, -1 for none.
int subMenuSlot(std::string_view key) {
  // Only slots 1 to 24 and 30 can hang under an entry. Slot 0 and slots 25 to 29 and 31 are
  // top-level menus made by BuildAllMenus, so their section names never count as sub-menus.
  for (int n = 1; n < kMenuSlots; ++n)
    if ((n <= 24 || n == 30) && plat::text::iequals(key, kZelMenuSections[n])) return n;
  return -1;
}

// The key is copied into a string first because a string_view need not end in a zero byte, which
// the C call relies on. A null list, a failed lookup and an entry without caption all come out as
// null.
const char* captionOf(ZelMenuLst* list, std::string_view key) {
  const char* caption = nullptr;
  if (list == nullptr || ZelCfgGetMenuItemInfoByKey(list, std::string(key).c_str(), &caption, nullptr, nullptr) != 0)
    return nullptr;
  return caption;
}

// A key's text, or its numbered parts key_1 .. key_9 joined by line feeds.
int multiLine(ZelMenuLst* list, std::string_view key, std::string* out) {
  // Cleared before anything can return, so a caller reusing its string never keeps an old text. A
  // null out asks for the length alone.
  if (out) out->clear();
  if (list == nullptr) return 0;
  int32_t pos = 0;
  // The key itself wins over its numbered parts: when it is in the list, key_1 and the rest are
  // not looked at, even if its caption is empty.
  if (ZelCfgSearchMenuItemByID(list, &pos, std::string(key).c_str()) == 0 && pos > 0) {
    const char* caption = captionOf(list, key);
    const std::string text = caption ? caption : "";
    if (out) *out = text;
    return int(text.size());
  }
  int length = 0;
  // Stops at the first gap: with key_1, key_2 and key_4 present, only the first two are joined.
  for (char digit = '1'; digit <= '9'; ++digit) {
    const std::string part = std::string(key) + "_" + digit;
    const char* caption = captionOf(list, part);
    if (caption == nullptr) break;
    if (out) {
      if (digit != '1') *out += '\n';
      *out += caption;
    }
    // Counts two more for each part, although a single line feed goes between parts. For "ab" and
    // "cde" the text is 6 characters long, while the result is (2 + 2) + (3 + 2) = 9, so it must
    // not be taken for the size of out.
    length += int(std::string_view(caption).size()) + 2;
  }
  return length;
}

}  // namespace cfg_texts

using cfg_texts::captionOf;
using cfg_texts::kCommands;
using cfg_texts::kDialogSectionNames;
using cfg_texts::KeyCommand;
using cfg_texts::multiLine;
using cfg_texts::subMenuSlot;

int CommandOfCfgKey(std::string_view key) {
  for (const KeyCommand& c : kCommands)
    if (plat::text::iequals(key, c.key)) return c.id;
  return 0;
}

std::string GetMenuCaption(ZelMenuLst* list, std::string_view key) {
  const char* caption = captionOf(list, key);
  return caption ? caption : "";
}

CZelCfgTexts::CZelCfgTexts(ZelIniInfo* info, std::string cfgPath, std::string appName)
    : info_(info), cfgPath_(std::move(cfgPath)), appName_(std::move(appName)) {}

// QAction::setMenu does not take ownership, so the sub-menus belong to menus_ alone. Clearing all
// menus before the array is destroyed means no item still refers to a sub-menu that has already
// gone.
CZelCfgTexts::~CZelCfgTexts() {
  // Sub-menus hang under items of other menus: take every item off first.
  for (auto& m : menus_)
    if (m) m->clear();
}

std::unique_ptr<QMenu> CZelCfgTexts::BuildMenu(ZelMenuLst* list, plat::ui::AcceleratorTable* accel, bool popup) {
  (void)popup;  // plain and pop-up menus are one kind of menu here
  // Emptied even when the list turns out to be null or without entries, so a rebuilt table holds
  // no accelerators of an earlier build.
  if (accel) accel->clear();
  int32_t count = 0;
  if (list == nullptr || ZelCfgGetMenuItemCount(list, &count) != 0 || count <= 0) return nullptr;
  auto menu = std::make_unique<QMenu>();
  int items = 0;
  // List positions count from 1 to count inclusive; the same i reads the entry, reads its
  // accelerator and stores its command.
  for (int32_t i = 1; i <= count; ++i) {
    const char *key = nullptr, *caption = nullptr;
    if (ZelCfgGetMenuItemInfo(list, i, &key, &caption, nullptr, nullptr) != 0 || key == nullptr || caption == nullptr)
      continue;
    uint8_t vk = 0;
    int32_t modifier = ZEL_ACCEL_NONE;
    // An entry whose accelerator cannot be read still gets its menu item, just without a key.
    if (ZelCfgGetMenuAccelInfo(list, i, &vk, &modifier) != 0) modifier = ZEL_ACCEL_NONE;
    // The separator is known by its caption, before the key is looked at. It counts as an item, so
    // a list of separators alone still gives a menu.
    if (std::string_view(caption) == "-") {
      menu->addSeparator();
      ++items;
      continue;
    }
    // Sub-menu names are tried before commands. Each sub-menu is built once and then shared by
    // every entry that names it; one that came out empty is tried again at the next entry naming
    // it.
    if (const int slot = subMenuSlot(key); slot >= 0) {
      // A list still being built (one that names itself, directly or
      // through another) gives no item instead of endless recursion.
      if (!menus_[slot] && !building_[slot]) {
        building_[slot] = true;
        const bool plain = slot == 2 || slot == 3;
        // The nested call fills the slot's own accelerator table and not the caller's. Both arrays
        // have a fixed size, so the addresses in use by outer calls stay valid while inner calls
        // fill other slots.
        menus_[slot] = BuildMenu(info_->Cfg.Menus[slot], &accels_[slot], !plain);
        building_[slot] = false;
      }
      if (QMenu* sub = menus_[slot].get()) {
        // The new menu owns the item as its parent, while the sub-menu stays owned by its slot.
        auto* item = new QAction(QString::fromUtf8(caption), menu.get());
        item->setMenu(sub);
        menu->addAction(item);
        ++items;
      }
      continue;
    }
    const int id = CommandOfCfgKey(key);
    if (id == 0) continue;
    ZelCfgSetMenuID(list, i, uint32_t(id));
    auto* item = menu->addAction(QString::fromUtf8(caption));
    // The identifier travels in the item's data; OpenContextMenu reads it back from the chosen
    // item and passes it to the frame as a command.
    item->setData(id);
    ++items;
    // ZEL_ACCEL_NONE means that the entry has no key at all. With ZEL_ACCEL_CTRL, for instance,
    // the flags become VirtKey, NoInvert and Control together.
    if (accel && modifier != ZEL_ACCEL_NONE) {
      uint8_t flags = plat::ui::accel::VirtKey | plat::ui::accel::NoInvert;
      if (modifier == ZEL_ACCEL_SHIFT) flags |= plat::ui::accel::Shift;
      if (modifier == ZEL_ACCEL_CTRL) flags |= plat::ui::accel::Control;
      if (modifier == ZEL_ACCEL_ALT) flags |= plat::ui::accel::Alt;
      accel->push_back({flags, vk, uint16_t(id)});
    }
    // Zoom also on the keys desktop programs zoom with: Ctrl and the plus
    // or minus key, of the main keys or the keypad.
    if (accel && (std::string_view(key) == "ZoomIn" || std::string_view(key) == "ZoomOut")) {
      const bool in = std::string_view(key) == "ZoomIn";
      const uint8_t ctrl = plat::ui::accel::VirtKey | plat::ui::accel::NoInvert | plat::ui::accel::Control;
      using plat::ui::vk::Add, plat::ui::vk::OemMinus, plat::ui::vk::OemPlus, plat::ui::vk::Subtract;
      // These come on top of the key the cfg file gives. ZoomIn gains three accelerators, the main
      // plus key, the keypad's, and the main key with Shift; ZoomOut gains two.
      for (const int k : {in ? OemPlus : OemMinus, in ? Add : Subtract})
        accel->push_back({ctrl, uint16_t(k), uint16_t(id)});
      // "+" is Shift and "=" on the main keys.
      if (in) accel->push_back({uint8_t(ctrl | plat::ui::accel::Shift), uint16_t(OemPlus), uint16_t(id)});
    }
  }
  // The half-made menu is deleted here with its unique_ptr. The accelerator table is empty as well
  // in this case, since one is added only after its item.
  if (items == 0) return nullptr;
  return menu;
}

void CZelCfgTexts::BuildAllMenus() {
  plat::ui::AcceleratorTable unused;
  // A slot already filled is kept, so a second call builds only what is still missing. The
  // accelerators of these top-level lists land in the scratch table and are dropped; those of the
  // sub-menus met on the way are kept in accels_.
  for (const int slot : {0, 25, 26, 27, 28, 29, 31})
    if (!menus_[slot]) menus_[slot] = BuildMenu(info_->Cfg.Menus[slot], &unused, slot != 0);
}

void CZelCfgTexts::BuildEscapeAccel() {
  // Key code 27 is Escape. The slot lies behind the last menu slot, so no menu build overwrites
  // it.
  accels_[kEscapeAccelSlot] = {{plat::ui::accel::VirtKey | plat::ui::accel::NoInvert, 27, kEscapeCommand}};
}

// The pointer is borrowed: the menu goes away with this object. An unknown slot and an unbuilt or
// empty menu both give null.
QMenu* CZelCfgTexts::GetMenuHandle(int n) const {
  return n >= 0 && n < kMenuSlots ? menus_[size_t(n)].get() : nullptr;
}

const plat::ui::AcceleratorTable& CZelCfgTexts::GetAccelTable(int n) const {
  // Static because a reference is returned, which has to outlive the call for slots out of range
  // too.
  static const plat::ui::AcceleratorTable none;
  return n >= 0 && n < kAccelSlots ? accels_[size_t(n)] : none;
}

std::string CZelCfgTexts::GetCommandDescription(uint32_t id) const {
  char text[1000];
  ZelCfgGetDescription(info_, id, text);
  return text;
}

std::string CZelCfgTexts::GetCommandTooltip(uint32_t id) const {
  char text[1000];
  ZelCfgGetPopup(info_, id, text);
  return text;
}

void CZelCfgTexts::Asked(std::string_view section, std::string_view key) const {
  // The key is noted before the lookup and whatever its outcome, so keys missing from the cfg file
  // are in the set too. Duplicates fold into one entry.
  asked_.insert(std::string(section) + "/" + std::string(key));
}

int CZelCfgTexts::GetNoticeText(std::string_view key, std::string* out) const {
  Asked("NotifyMsgStr", key);
  return multiLine(info_->Cfg.NotifyMsgStr, key, out);
}

int CZelCfgTexts::GetErrorText(std::string_view key, std::string* out) const {
  Asked("ErrMsgStr", key);
  return multiLine(info_->Cfg.ErrMsgStr, key, out);
}

const char* CZelCfgTexts::GetImageTypeName(int type) const {
  static constexpr const char* kTypes[] = {"BW", "GRAY16", "GRAY256", "RGB8", "RGB16", "RGB256", "RGB16M"};
  // Types outside 0 to 6 are looked up as "Unknown", which keeps the index inside the table.
  return captionOf(info_->Cfg.ImageType, type >= 0 && type <= 6 ? kTypes[type] : "Unknown");
}

std::string CZelCfgTexts::GetPaperName(int code) const {
  static constexpr const char* kSizes[] = {"B3", "A3", "B4", "A4", "B5", "A5",
                                           "B6", "A6", "Letter", "HalfLetter", "Legal", "Postcard"};
  ZelMenuLst* list = info_->Cfg.PaperType;
  // Codes 0 to 12 share one name. From 13 on, each size takes two codes, the odd one for portrait
  // and the even one for landscape.
  if (code >= 0 && code <= 12) return GetMenuCaption(list, "Irregular");
  if (code < 13 || code > 36) return {};
  // Code 19 gives (19 - 13) / 2 = 3, so A4, and being odd adds the Portrait caption; code 20 is A4
  // with Landscape. The last code, 36, gives 11, the last size. A missing size caption leaves the
  // name empty, a missing side caption only drops the side.
  const char* size = captionOf(list, kSizes[(code - 13) / 2]);
  if (size == nullptr) return {};
  std::string name = size;
  if (const char* side = captionOf(list, code % 2 == 1 ? "Portrait" : "Landscape")) name += std::string(" ") + side;
  return name;
}

const char* CZelCfgTexts::GetTabCaption(std::string_view key) const {
  Asked("TabCaption", key);
  return captionOf(info_->Cfg.TabCaption, key);
}
const char* CZelCfgTexts::GetPageListCaption() const {
  Asked("WinPageList", "Caption");
  return captionOf(info_->Cfg.WinPageList, "Caption");
}
const char* CZelCfgTexts::GetPanCaption() const {
  Asked("WinPan", "Caption");
  return captionOf(info_->Cfg.WinPan, "Caption");
}

ZelMenuLst* CZelCfgTexts::DialogList(int section) {
  if (section < 0 || section >= kDialogSections) return nullptr;
  // A reference into the settings record, so a list loaded below is stored there and found again
  // by the next call.
  ZelMenuLst*& slot = info_->Cfg.Dialogs[section];
  // The flag is set before the attempt, so a section that cannot be read costs one try and then
  // stays null.
  if (slot == nullptr && !dialogTried_[size_t(section)]) {
    dialogTried_[size_t(section)] = true;
    ZelMenuLst* list = nullptr;
    if (ZelCfgCreateMenuLstHandleEx(&list, cfgPath_.c_str(), kDialogSectionNames[section]) == 0) slot = list;
    else ZelCfgDeleteMenuLstHandle(list);
  }
  return slot;
}

const char* CZelCfgTexts::GetDialogText(int section, std::string_view key) {
  // The range is tested before the name table is indexed. DialogList tests it again for itself and
  // gives null, which captionOf passes on.
  if (section >= 0 && section < kDialogSections) Asked(kDialogSectionNames[section], key);
  return captionOf(DialogList(section), key);
}

const char* CZelCfgTexts::GetDialogItemText(int section, int entry) {
  ZelMenuLst* list = DialogList(section);
  const char* caption = nullptr;
  // Entries count from 1. The key is not wanted here, so null goes in its place.
  if (list == nullptr || entry < 1 || ZelCfgGetMenuItemInfo(list, entry, nullptr, &caption, nullptr, nullptr) != 0)
    return nullptr;
  return caption;
}

int CZelCfgTexts::GetDialogItemCount(int section) {
  ZelMenuLst* list = DialogList(section);
  int32_t count = 0;
  if (list == nullptr || ZelCfgGetMenuItemCount(list, &count) != 0) return 0;
  return count;
}

int CZelCfgTexts::ShowErrorBox(std::string_view key) const {
  return ShowErrorBoxEx(key, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

int CZelCfgTexts::ShowErrorBoxEx(std::string_view key, unsigned style, const std::string& reason) const {
  std::string text;
  GetErrorText(key, &text);
  // The reason follows after one line feed: "Cannot save" with the reason "Disk full" shows as two
  // lines.
  if (!reason.empty()) text += "\n" + reason;
  return plat::ui::messageBox(nullptr, text, appName_, style);
}

int CZelCfgTexts::ShowNoticeBox(std::string_view key, unsigned style) const {
  std::string text;
  GetNoticeText(key, &text);
  return plat::ui::messageBox(nullptr, text, appName_, style);
}

}  // namespace zelmain
