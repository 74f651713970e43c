// The main dialog's commands on one device text object: MFP READ and
// SEND, FILE READ and SAVE, Line Insert and Delete, and the exchange log
// records of the device's objects.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <toollib/busy_close.h>
#include <toollib/cfg_text.h>

#include <plat/ui/application.h>
#include <plat/ui/cursors.h>
#include <plat/ui/grid.h>
#include <plat/ui/message_box.h>

#include <QTabBar>

#include <ctime>

namespace dialbook {

namespace mb = plat::ui::mb;

void CDialbookDlg::OnMfpRead() {
  const int id = CurrentPageId();
  if (id < 0 || ask("MfpReceive", mb::YesNo) != plat::ui::id::Yes) return;
  repaint();
  readPage(id);
}

int CDialbookDlg::readObject(const std::string& object) {
  const std::time_t when = std::time(nullptr);
  std::vector<std::string> lines;
  int result = 0;
  {
    const plat::ui::CursorOverride wait(Qt::WaitCursor);
    beginBusy("ReadMFP");
    if (app_.Online()) result = app_.Session().DCTTextUploadRetry(object, lines);
    endBusy();
  }
  CAddressData& data = app_.Data();
  if (result == 1) {
    data.ReplaceTable(object, lines);
    data.ClearModified();
  } else {
    lines.clear();
    data.AddTable(object);
  }
  app_.ExchangeLog().Write(toollib::ExchangeKind::Receive, object, lines, when);
  return result;
}

int CDialbookDlg::readPage(int id) {
  const int result = readObject(ObjectOf(id));
  if (result == -1) return -1;
  // One-touch members are abbreviated dials: their table comes along, but
  // not at a forced end (a logout cancelled the first read's box), which
  // waits for no further request.
  if (id == PAGEID_ONETOUCH && !ObjectOf(PAGEID_ABBRNO).empty() && !plat::ui::Application::endForced())
    readObject(ObjectOf(PAGEID_ABBRNO));
  classify(id);
  pages_[id]->Fill();
  return result;
}

void CDialbookDlg::classify(int id) {
  if (id != PAGEID_ADDRESS && id != PAGEID_DIRECTORY && id != PAGEID_GROUP) return;
  const std::string& table = ObjectOf(id);
  const CAddrBookCfg& book = app_.Book();
  CAddressData& data = app_.Data();
  // Entries are told apart by their number of destinations where the
  // directory and the groups share one object; a group object of its own
  // holds groups only.
  const bool shared = table == ObjectOf(PAGEID_DIRECTORY) && table == ObjectOf(PAGEID_GROUP);
  const bool groups = table == ObjectOf(PAGEID_GROUP);
  const int n = data.GetEntryCount(table);
  for (int e = 0; e < n; ++e) {
    int cls = groups ? CLASS_GROUP : CLASS_SINGLE;
    if (shared) {
      std::vector<std::string> destinations;
      cls = book.GetArrangeValues(data, table, e, destinations) > 1 ? CLASS_GROUP : CLASS_SINGLE;
    }
    data.SetEntryClass(table, e, cls);
  }
}

void CDialbookDlg::OnMfpSend() {
  const int id = CurrentPageId();
  if (id < 0 || !validatePage(id)) return;
  endEditing(id);
  if (ask("MfpSend", mb::YesNo) != plat::ui::id::Yes) return;
  repaint();
  if (sendPage(id) != 1) return;
  // Said only when the texts file has the text.
  if (const std::string sent = text("NormalMessage", "MfpSent"); !sent.empty())
    plat::ui::messageBox(this, sent, app_.Title(), plat::ui::mb::IconInformation);
}

int CDialbookDlg::sendPage(int id) {
  if (!app_.Online()) return 1;
  const std::string& object = ObjectOf(id);
  const std::time_t when = std::time(nullptr);
  // A character the device has no code for would reach it as '?': the user
  // is told which text it is, and nothing is sent.
  if (std::string key, value; app_.Data().FindValueWithoutCode(object, key, value) >= 0) {
    plat::ui::messageBox(
        this,
        toollib::MfpNoCodeMessage(text("ErrorMessage", "NoDeviceCode"), app_.Book().ItemTitle(object, key), value),
        app_.Title(), plat::ui::mb::Ok);
    return 0;
  }
  std::vector<std::string> lines;
  if (!app_.Data().MakeLines(object, lines)) return 0;
  app_.ExchangeLog().Write(toollib::ExchangeKind::Send, object, lines, when);
  const plat::ui::CursorOverride wait(Qt::WaitCursor);
  beginBusy("SendMFP");
  const int result = app_.Session().DCTTextDownloadRetry(object, lines);
  endBusy();
  if (result == 1) app_.Data().ClearModified();
  return result;
}

void CDialbookDlg::OnFileRead() {
  const int id = CurrentPageId();
  if (id < 0) return;
  const plat::ui::CursorOverride wait(Qt::WaitCursor);
  endEditing(id);
  if (modifiedCheck(id) < 0) return;
  CAddressData& data = app_.Data();
  data.ClearModified();
  if (ask("FileRead", mb::YesNo) != plat::ui::id::Yes) return;
  std::string path;
  if (!files_.Choose(this, true,
                     {text("FileDialog", "ReadFileTitle"), text("FileDialog", "Filter"), text("FileDialog", "Extension")},
                     app_.ModelFolder(), path))
    return;
  beginBusy("ReadFile");
  const int loaded = data.ReadFile(path, ObjectOf(id));
  if (loaded > 0 && id == PAGEID_ONETOUCH && !ObjectOf(PAGEID_ABBRNO).empty()) data.ReadFile(path, ObjectOf(PAGEID_ABBRNO));
  endBusy();
  if (loaded <= 0) {
    tell("InvalidSaveFile");
  } else {
    classify(id);
    pages_[id]->Fill();
  }
  GetDlgItem(kTabId)->update();
}

void CDialbookDlg::OnFileSave() {
  const int id = CurrentPageId();
  if (id < 0) return;
  const plat::ui::CursorOverride wait(Qt::WaitCursor);
  if (!validatePage(id)) return;
  endEditing(id);
  if (ask("FileSave", mb::YesNo) != plat::ui::id::Yes) return;
  std::string path;
  if (!files_.Choose(this, false,
                     {text("FileDialog", "SaveFileTitle"), text("FileDialog", "Filter"), text("FileDialog", "Extension")},
                     app_.ModelFolder(), path))
    return;
  beginBusy("SaveFile");
  // The one-touch page saves the abbreviated dials its members name, so
  // that the file reads back whole.
  if (app_.Data().WriteFile(path, ObjectOf(id)) >= 0 && id == PAGEID_ONETOUCH && !ObjectOf(PAGEID_ABBRNO).empty())
    app_.Data().WriteFile(path, ObjectOf(PAGEID_ABBRNO));
  endBusy();
}

void CDialbookDlg::OnLineInsert() {
  const int id = CurrentPageId();
  if (id < 0) return;
  if (pages_[id]->InsertLine() >= 0) app_.Data().SetModified();
  UpdateRowButtons();
}

void CDialbookDlg::OnLineDelete() {
  const int id = CurrentPageId();
  if (id < 0) return;
  CGridPage* page = pages_[id];
  if (id != PAGEID_ONETOUCH && id != PAGEID_GROUP) {
    // Only an entry row (it carries its number) can go; not the new-entry row.
    plat::ui::Grid& grid = page->Grid();
    if (grid.text(grid.row(), 0).empty()) return;
  }
  if (ask("DeleteLine", mb::OkCancel) != plat::ui::id::Ok) return;
  if (page->DeleteLine() >= 0) app_.Data().SetModified();
  UpdateRowButtons();
}

}  // namespace dialbook
