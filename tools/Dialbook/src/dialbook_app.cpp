// The address-book editor's start-up: what differs from the other device
// editor's.
#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <toollib/tool_start.h>

#include <plat/text.h>

namespace dialbook {

namespace {

// A line of the device's list of text objects names the object: its
// "OBJ=" word holds the name.
bool ListNames(const std::string& line, std::string_view name) {
  // "x OBJ=Book y" yields Book: the name starts 4 characters after the match and ends at a space,
  // a tab or the end of the line.
  const size_t at = line.find("OBJ=");
  if (at == std::string::npos) return false;
  const size_t from = at + 4, to = line.find_first_of(" \t", from);
  return plat::text::iequals(std::string_view(line).substr(from, to == std::string::npos ? to : to - from), name);
}

}  // namespace

CDialbookApp::CDialbookApp(std::vector<std::string> arguments, plat::ui::Application* application)
    : CMfpEditorApp(std::move(arguments),
                    {kDialbookMutexName, kCommLogName, kCfgLogName, kSplashBitmap, kDefaultExchangeLogName, "Dialbook"}, application) {}

CDialbookApp::~CDialbookApp() = default;

// The key table holds section names with their brackets, so MainWindow is looked up as
// [MainWindow].
std::string CDialbookApp::Text(const char* section, const char* key) const {
  return common_.Get("[" + std::string(section) + "]", key);
}

bool CDialbookApp::ReadTexts() {
  common_.SetFolder(cfgFolder_);
  if (common_.Load() < 0) return false;
  // Has to be known before the check, which reports a missing ListRegKey only for a named device.
  check_.SetDeviceNameGiven(!deviceName_.empty());
  check_.CheckCommonCfg();
  return true;
}

int CDialbookApp::RunDialog() {
  CDialbookDlg dialog(*this);
  // dialog_ points to a local object, so it is cleared before the function returns.
  dialog_ = &dialog;
  const int result = dialog.DoModal();
  dialog_ = nullptr;
  return result == CDialbookDlg::kFirstReadFailed ? 1 : 0;
}

int CDialbookApp::ReadDefinitions() {
  if (online_) {
    std::vector<std::string> list;
    session_.DCTTextListRetry(list);
    // Once one line has named the file, the flag stays true for the rest.
    for (const std::string& line : list) deviceListsDefinition_ = deviceListsDefinition_ || ListNames(line, kBookCfgName);
  }
  book_.SetFolder(modelFolder_);
  const std::string file = "\n" + modelFolder_ + kBookCfgName;
  // The error texts come from the common file, so ReadTexts has to run before this.
  if (book_.Load(Text("ErrorMessage", "DialbookFileOpen") + file, Text("ErrorMessage", "DialbookFileRead") + file,
                 Title()) < 0) {
    toollib::MfpRemoveEmptyFolder(modelFolder_);
    return 0;
  }
  check_.CheckBookCfg();
  return 1;
}

// Uses HelpPath and HelpFile of the book, so the book must be loaded first.
void CDialbookApp::SetHelpPath() {
  helpFile_ = toollib::MfpHelpFile(programFolder_, book_.HelpPath, book_.HelpFile, "Dialbook.HLP");
}

}  // namespace dialbook
