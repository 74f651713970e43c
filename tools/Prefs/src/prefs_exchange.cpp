// The main dialog's exchange of setting objects with the device and with
// settings files.
#include <prefs/common_cfg.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <prefs/settings_file.h>

#include <toollib/busy_close.h>
#include <toollib/cfg_text.h>
#include <plat/ui/application.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>

#include <QApplication>


namespace prefs {

namespace {

bool IsPageless(const std::string& group) {
  return group == "Journal" || group == "ListPrint" || group == "BinaryReceive" || group == "BinarySend" ||
         group == "StartAddress";
}

}  // namespace

void CPrefsDlg::BeginBusy(const std::string& status) {
  SetDlgItemText(kStatusId, status);
  setEnabled(false);
}

void CPrefsDlg::EndBusy() {
  SetDlgItemText(kStatusId, "");
  setEnabled(true);
}

void CPrefsDlg::WriteExchangeRecord(ExchangeKind kind, const std::string& object,
                                    const std::vector<std::string>& lines, std::time_t when) {
  app_.ExchangeLog().Write(kind, object, lines, when);
}

void CPrefsDlg::RebuildPage() { page_->Create(this, PageArea(), group_, object_); }

void CPrefsDlg::OnMfpRead() {
  if (group_ == "Journal") {
    DestroyJournalPage();
    BuildJournalPage();
    return;
  }
  if (Ask("MfpReceive") != plat::ui::id::Yes) return;
  page_->Clear();
  ReadObject();
  RebuildPage();
}

int CPrefsDlg::ReadObject() {
  if (object_.empty()) return 0;
  const std::time_t started = std::time(nullptr);
  std::vector<std::string> lines;
  int result = 0;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    BeginBusy(Text("StatusStrings", "ReadMFP"));
    if (app_.Online()) result = app_.Session().DCTTextUploadRetry(object_, lines);
    EndBusy();
  }
  if (result == 1) {
    app_.Store().StoreDeviceText(object_, lines);
    app_.Store().ClearModified();
  } else {
    lines.clear();
  }
  WriteExchangeRecord(ExchangeKind::Receive, object_, lines, started);
  return result;
}

void CPrefsDlg::OnMfpSend() {
  if (!page_->CheckAndStore()) return;
  if (Ask("MfpSend") == plat::ui::id::Yes && SendObject() == 1) Confirm("MfpSent");
}

int CPrefsDlg::SendObject() {
  if (!app_.Online()) return 1;
  const std::time_t started = std::time(nullptr);
  // A character the device has no code for would reach it as '?': the user
  // is told which setting and text it is (a password's text hidden, as the
  // exchange log hides it), and nothing is sent.
  if (std::string key, value; app_.Store().FindValueWithoutCode(object_, key, value)) {
    bool secret = false;
    const std::string field = app_.Setting().ItemTitle(object_, key, &secret);
    plat::ui::messageBox(this,
                              toollib::MfpNoCodeMessage(Text("ErrorMessage", "NoDeviceCode"), field,
                                                        secret ? std::string("********") : value),
                              app_.Title(), plat::ui::mb::Ok);
    return 0;
  }
  std::vector<std::string> lines;
  if (object_.empty() || !app_.Store().BuildDeviceText(object_, lines)) return 0;
  WriteExchangeRecord(ExchangeKind::Send, object_, lines, started);
  const plat::ui::CursorOverride wait(Qt::WaitCursor);
  BeginBusy(Text("StatusStrings", "SendMFP"));
  const int result = app_.Session().DCTTextDownloadRetry(object_, lines);
  EndBusy();
  if (result == 1) app_.Store().ClearModified();
  return result;
}

int CPrefsDlg::ReadMissingObjects() {
  int result = 1;
  if (!app_.Online()) return result;
  for (const ItemTree* tree : {&app_.Setting().UserItems, &app_.Setting().ServiceItems})
    for (size_t i = 0; i < tree->Count(); ++i) {
      const std::string& group = tree->job[i];
      const std::string& object = tree->object[i];
      if (IsPageless(group) || object.empty() || app_.Store().FindObject(object) >= 0) continue;
      // Ended with no one to answer (a logout cancelled this command's
      // no-reply box): every further object would be another request and a
      // whole receive wait, and the end waits for none of them.
      if (plat::ui::Application::endForced()) return 0;
      const std::time_t started = std::time(nullptr);
      std::vector<std::string> lines;
      {
        const plat::ui::CursorOverride wait(Qt::WaitCursor);
        result = app_.Session().DCTTextUploadRetry(object, lines);
      }
      if (result == 1) {
        app_.Store().StoreDeviceText(object, lines);
        if (group == group_ && object == object_) RebuildPage();
      } else {
        lines.clear();
      }
      WriteExchangeRecord(ExchangeKind::Receive, object, lines, started);
    }
  return result;
}

int CPrefsDlg::ChooseSettingsFile(bool open, std::string& path) {
  return files_.Choose(this, open,
                       {Text("FileDialog", open ? "ReadFileTitle" : "SaveFileTitle"), Text("FileDialog", "Filter"),
                        Text("FileDialog", "Extension")},
                       app_.ModelFolder(), path);
}

void CPrefsDlg::OnFileRead() {
  if (app_.Online()) {
    if (!page_->CheckAndStore()) return;
    page_->AskToSend();
  }
  if (object_.empty()) return;
  if (Ask("FileRead") != plat::ui::id::Yes) return;
  std::string path;
  if (!ChooseSettingsFile(true, path)) return;
  page_->Clear();
  SettingsFileError error = SettingsFileError::None;
  int read = 0;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    BeginBusy(Text("StatusStrings", "ReadFile"));
    read = ReadSettingsFile(app_.Store(), path, error);
    EndBusy();
  }
  if (error == SettingsFileError::Open) Tell("ErrorMessage", "MfpSetsvFileOpen", plat::ui::mb::IconInformation);
  if (error == SettingsFileError::Read) Tell("ErrorMessage", "MfpSetsvFileRead", plat::ui::mb::IconInformation);
  RebuildPage();
  if (read <= 0) Tell("ErrorMessage", "InvalidSaveFile", plat::ui::mb::Ok);
}

void CPrefsDlg::OnFileSave() {
  if (!page_->CheckAndStore()) return;
  if (object_.empty()) return;
  if (Ask("FileSave") != plat::ui::id::Yes) return;
  std::string path;
  if (!ChooseSettingsFile(false, path)) return;
  ReadMissingObjects();
  // At a forced end nothing more is written here: the end keeps the edits
  // not sent in a file of its own.
  if (plat::ui::Application::endForced()) return;
  int saved = 0;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    BeginBusy(Text("StatusStrings", "SaveFile"));
    saved = SaveSettingsFile(app_.Store(), path);
    EndBusy();
  }
  if (saved < 0) Tell("ErrorMessage", "MfpSetsvFileOpen", plat::ui::mb::IconInformation);
}

}  // namespace prefs
