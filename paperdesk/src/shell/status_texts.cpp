// The status bar's texts and the keys of the menu hints.
#include "status_texts.h"

#include <map>

#include "main_frame.h"

namespace paperdesk {

std::string FolderText(const std::string& name, bool readOnly, uint32_t documents, const std::string& readOnlyText,
                       const std::string& documentsText) {
  std::string out = name;
  if (readOnly) out += " " + readOnlyText;
  return out + ", " + std::to_string(documents) + " " + documentsText;
}

std::string ImageTypeText(uint32_t types, const std::function<std::string(const char* key)>& text) {
  static const std::map<uint32_t, const char*> kNames = {
      {1, "TypeBlackWhiteName"},         {2, "Type16GrayscaleName"},     {4, "Type256GrayscaleName"},
      {8, "Type8RGBColorImageName"},     {16, "Type16RGBColorImageName"}, {32, "Type256RGBColorImageName"},
      {64, "Type16millionRGBColorImageName"}};
  const auto it = kNames.find(types);
  return text(it == kNames.end() ? "TypeMixtureImageName" : it->second);
}

std::string GroupedNumber(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string SizeText(uint64_t bytes, const std::string& byteUnit, const std::string& kiloUnit) {
  if (bytes <= 1024) return GroupedNumber(bytes) + byteUnit;
  const uint64_t k = bytes / 1024 + (bytes % 1024 > 512 ? 1 : 0);
  return GroupedNumber(k) + kiloUnit;
}

namespace {

struct HintRule {
  int command;
  const char* key;  // "Section/Key" (the command's own hint)
};

// The commands whose hint is their menu text key with "MenuHint".
constexpr HintRule kPlainHints[] = {
    {cmd::NewFolder, "File Menu/NewFolderMenuHint"},
    {cmd::Open, "File Menu/OpenMenuHint"},
    {cmd::SaveAs, "File Menu/SaveAsMenuHint"},
    {cmd::Backup, "File Menu/BackupMenuHint"},
    {cmd::Acquire, "File Menu/AcquireMenuHint"},
    {cmd::SelectSource, "File Menu/SelectSourceMenuHint"},
    {cmd::Print, "File Menu/PrintMenuHint"},
    {cmd::PrintSetup, "File Menu/PrintSetupMenuHint"},
    {cmd::SendingPlaceSetup, "File Menu/SendingPlaceSetupMenuHint"},
    {cmd::OpenDustBox, "File Menu/OpenDustBoxMenuHint"},
    {cmd::EmptyDustBox, "File Menu/EmptyDustBoxMenuHint"},
    {cmd::Exit, "File Menu/ExitMenuHint"},
    {cmd::ShareFolder, "File Menu/ShareFolderMenuHint"},
    {cmd::ReleaseShareFolder, "File Menu/ReleaseShareFolderMenuHint"},
    {cmd::RenameFolder, "File Menu/RenameFolderMenuHint"},
    {cmd::RenameDocument, "File Menu/RenameDocumentMenuHint"},
    {cmd::PropertyFolder, "File Menu/PropertyFolderMenuHint"},
    {cmd::PropertyDocument, "File Menu/PropertyDocumentMenuHint"},
    {cmd::Undo, "Edit Menu/UndoMenuHint"},
    {cmd::Cut, "Edit Menu/CutMenuHint"},
    {cmd::Copy, "Edit Menu/CopyMenuHint"},
    {cmd::Paste, "Edit Menu/PasteMenuHint"},
    {cmd::DeleteFolder, "Edit Menu/DeleteFolderMenuHint"},
    {cmd::DeleteDocument, "Edit Menu/DeleteDocumentMenuHint"},
    {cmd::AllSelect, "Edit Menu/AllSelectMenuHint"},
    {cmd::Find, "Edit Menu/FindMenuHint"},
    {cmd::ToolBar, "View Menu/ToolBarMenuHint"},
    {cmd::StatusBar, "View Menu/StatusBarMenuHint"},
    {cmd::LineUp, "View Menu/LineUpDocumentMenuHint"},
    {cmd::ArrangeFolderByName, "View Menu/ArrangeFolderByNameMenuHint"},
    {cmd::ArrangeFolderByDate, "View Menu/ArrangeFolderByDateMenuHint"},
    {cmd::ArrangeDocumentByName, "View Menu/ArrangeDocumentByNameMenuHint"},
    {cmd::ArrangeDocumentByType, "View Menu/ArrangeDocumentByTypeMenuHint"},
    {cmd::ArrangeDocumentBySize, "View Menu/ArrangeDocumentBySizeMenuHint"},
    {cmd::ArrangeDocumentByDate, "View Menu/ArrangeDocumentByDateMenuHint"},
    {cmd::Refresh, "View Menu/RefreshMenuHint"},
    {cmd::DocumentOpen, "Document Menu/DocumentOpenMenuHint"},
    {cmd::UnGroupCurrentPage, "Document Menu/UnGroupCurrentPageMenuHint"},
    {cmd::PrePage, "Document Menu/PrePageMenuHint"},
    {cmd::NextPage, "Document Menu/NextPageMenuHint"},
    {cmd::FirstPage, "Document Menu/FirstPageMenuHint"},
    {cmd::EndPage, "Document Menu/EndPageMenuHint"},
    {cmd::GoToPage, "Document Menu/GoToPageMenuHint"},
    {cmd::PageRearrangement, "Document Menu/PageRearrangementMenuHint"},
    {cmd::AttachedFile, "Document Menu/AttachedFileMenuHint"},
    {cmd::CreateImage, "Document Menu/CreateImageMenuHint"},
    {cmd::GroupTrumping, "Document Menu/GroupTrumpingMenuHint"},
    {cmd::GroupReverseTrumping, "Document Menu/GroupPageReverseTrumpingMenuHint"},
    {cmd::HelpContents, "Help Menu/ContentsMenuHint"},
    {cmd::About, "Help Menu/AboutMenuHint"},
};

// The operations with All Page and Current Page forms: the first
// command, its own hint and the stem of its two page hints.
struct PagedHint {
  int all, current;
  const char* stem;
};
constexpr PagedHint kPagedHints[] = {
    {cmd::Duplicate, cmd::DuplicateCurrentPage, "Duplicate"},
    {cmd::Rotate90, cmd::Rotate90CurrentPage, "90Rotate"},
    {cmd::Rotate180, cmd::Rotate180CurrentPage, "180Rotate"},
    {cmd::Rotate270, cmd::Rotate270CurrentPage, "270Rotate"},
    {cmd::UnGroup, 0, "UnGroup"},
    {cmd::SlantCorrect, cmd::SlantCorrectCurrentPage, "SlantCorrect"},
    {cmd::EdgeEnhance, cmd::EdgeEnhanceCurrentPage, "EdgeEnhance"},
    {cmd::NoizeEliminate, cmd::NoizeEliminateCurrentPage, "NoizeEliminate"},
    {cmd::Invert, cmd::InvertCurrentPage, "Invert"},
};

}  // namespace

std::string MenuHintKey(int command, const HintFacts& f) {
  for (const HintRule& r : kPlainHints)
    if (r.command == command) return r.key;
  const bool oneFolder = f.kind == 1, oneDocument = f.kind == 2 && f.documents == 1;
  const auto byKind = [&](const std::string& section, const std::string& op, bool several) {
    if (oneFolder) return section + op + "FolderMenuHint";
    if (oneDocument || (several && f.kind == 2 && f.documents > 0)) return section + op + "DocumentMenuHint";
    return section + op + "MenuHint";
  };
  if (command >= cmd::FirstPlugin && command <= cmd::LastPlugin) return "File Menu/SendMenuHint";
  switch (command) {
    case cmd::Rename: return byKind("File Menu/", "Rename", false);
    case cmd::Property:
      if (f.majorVer < 2) return "File Menu/PropertyDocumentMenuHint";
      return byKind("File Menu/", "Property", false);
    case cmd::Delete: return byKind("Edit Menu/", "Delete", true);
    case cmd::ViewForm: return f.listForm ? "View Menu/ThumbnailFormMenuHint" : "View Menu/ListFormMenuHint";
    case cmd::Group:
      return f.majorVer < 2 ? "Document Menu/GroupMenuHint" : "Document Menu/GroupEveryDocumentMenuHint";
    default: break;
  }
  const bool paged = f.documents == 1 && f.pages > 1;
  for (const PagedHint& h : kPagedHints) {
    if (command != h.all && command != h.current) continue;
    const std::string stem = std::string("Document Menu/") + h.stem;
    if (!paged) return stem + "MenuHint";
    return stem + (command == h.all ? "AllPageMenuHint" : "CurrentPageMenuHint");
  }
  return {};
}

std::string CutToFit(const std::string& text, size_t room) {
  if (room == 0) return {};
  if (text.size() < room) return text;
  size_t n = room - 1;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace paperdesk
