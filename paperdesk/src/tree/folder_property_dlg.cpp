// The Folder Properties window: the folder read through the facade, the
// layout from the GUI font's character cell (three etched rules between
// the name, the kind, location and date rows, and the path row), the
// date and time written by the pictures of Paperdesk.cfg in the user's
// locale, and OK renaming the folder when its name changed.
#include "folder_property_dlg.h"

#include <paperdesk/app.h>
#include <paperdesk/panes.h>
#include <paperdesk/ui_text_table.h>
#include <plat/date_format.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>

#include <QLineEdit>

#include <algorithm>
#include <ctime>

#include "record_files.h"
#include "window_layout.h"

namespace paperdesk {

struct CFolderPropertyDlg::Texts {
  std::string caption, name, kind, place, created, path, ok, cancel, dateFormat, timeFormat;
  static constexpr const char* kSection = "Folder Property Dialog";
  static constexpr UIText<Texts> kTable[] = {
      {kSection, "Caption", "Properties", &Texts::caption},
      {kSection, "FolderName", "Folder &Name", &Texts::name},
      {kSection, "TypeTxtName", "Type:", &Texts::kind},
      {kSection, "PlaceTxtName", "Location:", &Texts::place},
      {kSection, "CreatedDateTxtName", "Created:", &Texts::created},
      {kSection, "FolderPathTxtName", "Folder Path:", &Texts::path},
      {kSection, "OKBtnName", "&OK", &Texts::ok},
      {kSection, "CancelBtnName", "&Cancel", &Texts::cancel},
      {kSection, "DateFormat", "dddd','MM','dd','yyyyy", &Texts::dateFormat},
      {kSection, "TimeFormat", "hh':'mm':'ss tt", &Texts::timeFormat},
  };
};

namespace {


// The record file's creation time in local time, as the date pictures take it.
plat::datetime::LocalTime localTime(int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

CFolderPropertyDlg::CFolderPropertyDlg(QWidget* parent) : Dialog(parent) {}
CFolderPropertyDlg::~CFolderPropertyDlg() { tree::app().RedrawMainWindow(); }

bool CFolderPropertyDlg::Create(FolderNo folder) {
  CPaperdeskApp& a = tree::app();
  if (folder == 0) return false;
  FolderFileStatus status;
  uint8_t kind = 0;
  int readOnly = 0, usable = 0;
  if (!a.GetFolderName(folder, &name_, 0) || !a.GetFolderName(folder, &place_, 1) ||
      !a.GetFolderKindName(folder, &kindText_) || !a.GetFolderStatus(folder, &status) ||
      !a.GetFolderPath(folder, &path_) || !a.GetFolderKind(folder, &kind, &readOnly, &usable))
    return false;
  folder_ = folder;
  uint32_t level = 0;
  if (a.GetFolderLevel(folder, &level)) {
    // A top shared folder's name is this computer's own: a read-only share does not hold it.
    if (kind == 1 && level == 1) readOnly = 0;
    readOnly_ = readOnly || !usable;
  }
  if (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  texts_ = std::make_unique<Texts>();
  Texts& t = *texts_;
  fillTexts(t, Texts::kTable);
  const auto when = localTime(status.created);
  created_ = plat::datetime::formatDate(t.dateFormat, when).substr(0, 127) + " " +
             plat::datetime::formatTime(t.timeFormat, when).substr(0, 127);
  setWindowTitle(QString::fromStdString(name_ + " " + t.caption));
  Dialog::Create();
  return true;
}

bool CFolderPropertyDlg::OnInitDialog() {
  using plat::ui::Ctl;
  namespace m = plat::ui::metrics;
  const Texts& t = *texts_;
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int cw = c.width, ch = c.height;
  cw_ = cw;
  const auto measure = [&gui](std::string_view s) { return gui.width(s, true); };
  const int Lc = std::max({gui.width(t.kind), gui.width(t.place), gui.width(t.created), gui.width(t.path)}) + cw;
  // The dialog grows with a long location or path, but never past the
  // screen: beyond it the text is shortened to what the screen leaves.
  const int widest = std::max(45 * cw, plat::ui::primaryScreenSize().width - Lc - 8 * cw);
  const auto field = [&](const std::string& s) { return std::min(int(std::max<size_t>(s.size() + 3, 45)) * cw, widest); };
  place_ = pathEllipsis(place_, field(place_), measure);
  path_ = pathEllipsis(path_, field(path_), measure);

  const int N = gui.width(t.name) + cw;
  const int E = std::max(40 * cw, gui.width(name_, true));
  const int Vc = std::max({measure(kindText_), measure(place_), measure(created_), measure(path_)});
  const int Bc = std::max(gui.width(t.ok), gui.width(t.cancel)) + 3 * cw;
  const int C = std::max({N + E, Lc + 4 * cw + Vc, 2 * cw + 2 * Bc});
  const QSize window(C + 4 * cw, m::systemMetric(m::SM_CYMINTRACK) + 8 * ch + ch / 4);
  const QSize client = window - captionedFrame();
  const int w = client.width();

  const QFont font = qtFont(guiFont());
  const auto add = [&](const plat::ui::DialogItem& item, const QRect& r) { return addItemAt(*this, item, r, font); };
  using plat::ui::ss::NoPrefix;
  using plat::ui::ss::NoWrap;
  add({Ctl::LText, IdNameLabel, t.name.c_str(), {}, NoWrap}, QRect(2 * cw, ch / 4, N, ch));
  auto* edit = static_cast<QLineEdit*>(
      add({Ctl::EditText, IdName, "", {}, plat::ui::ws::TabStop}, QRect(QPoint(2 * cw + N, ch / 4), QPoint(w - 4 * cw, ch / 4 + ch - 1))));
  edit->setReadOnly(readOnly_);
  SetDlgItemText(IdName, name_);
  int y = ch / 4 + ch + ch / 2;
  const auto row = [&](int labelId, const std::string& label, int valueId, const std::string& value) {
    add({Ctl::LText, labelId, label.c_str(), {}, NoWrap}, QRect(4 * cw, y, Lc, ch));
    add({Ctl::LText, valueId, value.c_str(), {}, NoWrap | NoPrefix}, QRect(4 * cw + Lc, y, Vc, ch));
    y += ch;
  };
  row(IdKindLabel, t.kind, IdKind, kindText_);
  row(IdPlaceLabel, t.place, IdPlace, place_);
  row(IdCreatedLabel, t.created, IdCreated, created_);
  y += ch / 2;
  row(IdPathLabel, t.path, IdPath, path_);
  // The three rules: below the name, below the dates, above the buttons.
  const int y1 = ch / 4 + ch + ch / 4;
  const int y2 = y1 + ch / 4 + 3 * ch + ch / 4;
  const int y3 = y2 + ch / 4 + ch + ch / 4;
  for (int ry : {y1, y2, y3}) add({Ctl::EtchedHorz, 0, "", {}, 0}, QRect(3 * cw, ry, w - 6 * cw, 2));
  const int top = client.height() - ch - ch / 2;
  add({Ctl::DefPushButton, IdOk, t.ok.c_str(), {}, plat::ui::ws::TabStop},
      QRect(w - 4 * cw - 2 * Bc, top, Bc, ch + 3));
  add({Ctl::PushButton, IdCancel, t.cancel.c_str(), {}, plat::ui::ws::TabStop},
      QRect(w - 2 * cw - Bc, top, Bc, ch + 3));
  onClicked(IdOk, [this] { OnOK(); });
  onClicked(IdCancel, [this] { OnCancel(); });
  setFixedSize(client);
  GotoDlgCtrl(IdOk);
  return false;
}

void CFolderPropertyDlg::OnOK() {
  const std::string typed = GetDlgItemText(IdName);
  if (typed == name_) {
    EndDialog(plat::ui::IDOK);
    return;
  }
  if (tree::app().RenameFolder(folder_, typed, 1, 1)) {
    name_ = typed;
    EndDialog(plat::ui::IDOK);
    return;
  }
  SetDlgItemText(IdName, name_);
  GotoDlgCtrl(IdName);
}

}  // namespace paperdesk
