// The New Folder dialog: its layout from the GUI font's character cell,
// the directory browser behind Refer, and OK's checks (a name free under
// the parent, a directory that exists or could be made).
#include "new_folder_dlg.h"

#include <paperdesk/app.h>
#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>

#include <QLineEdit>
#include <QPushButton>
#include <QLabel>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "record_files.h"
#include "window_layout.h"

namespace paperdesk {

CNewFolderDlg::CNewFolderDlg(QWidget* parent) : Dialog(parent) {}
// The main window is redrawn however the dialog ended, cancelled or not.
CNewFolderDlg::~CNewFolderDlg() { CPaperdeskApp::current().RedrawMainWindow(); }

// `maxLength` counts one more than the edit accepts: 256 lets 255 characters be typed. The name
// itself is not shortened here.
int CNewFolderDlg::SetFolderName(const std::string& name, size_t maxLength, FolderNo parent) {
  name_ = name;
  nameMax_ = maxLength;
  parent_ = parent;
  return 1;
}

int CNewFolderDlg::SetFolderPath(const std::string& path, size_t maxLength) {
  // Refused before anything is stored, so the earlier path and bound stay in force.
  if (maxLength > kMaxPath) return 0;
  path_ = tree::withoutSlash(path);
  pathMax_ = maxLength;
  return 1;
}

int CNewFolderDlg::GetFolderName(std::string& out, size_t size) const {
  // `size` must exceed the length: 255 characters fit a size of 256, but 256 do not.
  if (name_.size() >= size) return 0;
  out = name_;
  return 1;
}

int CNewFolderDlg::GetFolderPath(std::string& out, size_t size) const {
  if (path_.size() >= size) return 0;
  out = path_;
  return 1;
}

// The texts and bounds must be set before this runs, as they are measured and copied into the
// controls here.
bool CNewFolderDlg::OnInitDialog() {
  using plat::ui::Ctl;
  namespace m = plat::ui::metrics;
  setWindowTitle(QString::fromStdString(caption_));
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int cw = c.width, ch = c.height;
  cw_ = cw;
  const int nameW = gui.width(nameLabel_), pathW = gui.width(pathLabel_), referW = gui.width(referText_);
  // The left column is as wide as its longest label, at least 40 cells; B is the width of the OK
  // and Cancel column.
  const int L = std::max({40 * cw, nameW, pathW});
  const int B = std::max(gui.width(okText_), gui.width(cancelText_)) + 3 * cw;
  labelColumn_ = L;
  // Six cells are spacing: two at the left, two between the columns and two at the right. This is
  // the outer size, so the frame is taken off before setFixedSize.
  const QSize window(6 * cw + L + B, 5 * ch + ch / 2 + m::systemMetric(m::SM_CYMINTRACK));
  const QSize client = window - captionedFrame();

  const QFont font = qtFont(guiFont());
  const auto add = [&](const plat::ui::DialogItem& item, const QRect& r) { return addItemAt(*this, item, r, font); };
  const QRect nameLabel(2 * cw, ch / 2, nameW, ch);
  add({Ctl::LText, IdNameLabel, nameLabel_.c_str(), {}, plat::ui::ss::NoWrap}, nameLabel);
  const QRect nameEdit(QPoint(2 * cw, nameLabel.bottom() + 1), QSize(L, ch + 2));
  add({Ctl::EditText, IdName, "", {}, plat::ui::ws::TabStop}, nameEdit);
  const QRect pathLabel(2 * cw, nameEdit.bottom() + 1 + ch / 2, pathW, ch);
  add({Ctl::LText, IdPathLabel, pathLabel_.c_str(), {}, plat::ui::ss::NoWrap}, pathLabel);
  // The path edit gives up exactly the width of the Refer button, so that the button ends level
  // with the name edit. QRect's right() and bottom() are the last pixel inside, hence the + 1
  // wherever one control follows another.
  const QRect pathEdit(QPoint(2 * cw, pathLabel.bottom() + 1), QSize(L - referW - 3 * cw, ch + 2));
  add({Ctl::EditText, IdPath, "", {}, plat::ui::ws::TabStop}, pathEdit);
  const QRect refer(QPoint(pathEdit.right() + 1, pathEdit.top()), QSize(referW + 3 * cw, ch + 2));
  add({Ctl::PushButton, IdRefer, referText_.c_str(), {}, plat::ui::ws::TabStop}, refer);
  const QRect ok(QPoint(refer.right() + 1 + 2 * cw, ch / 2), QSize(B, ch + 2));
  add({Ctl::DefPushButton, IdOk, okText_.c_str(), {}, plat::ui::ws::TabStop}, ok);
  const QRect cancel(QPoint(ok.left(), ok.bottom() + 1 + ch / 2), QSize(B, ch + 2));
  add({Ctl::PushButton, IdCancel, cancelText_.c_str(), {}, plat::ui::ws::TabStop}, cancel);

  // The test for 0 keeps the unsigned subtraction from wrapping round to a huge limit.
  LimitText(IdName, int(nameMax_ > 0 ? nameMax_ - 1 : 0));
  SetDlgItemText(IdName, name_);
  LimitText(IdPath, int(pathMax_));
  SetDlgItemText(IdPath, path_);
  onClicked(IdRefer, [this] { OnRefer(); });
  onClicked(IdOk, [this] { OnOK(); });
  onClicked(IdCancel, [this] { OnCancel(); });
  setFixedSize(client);
  // Ready for the name: typing replaces the proposed one.
  GotoDlgCtrl(IdName);
  return false;
}

// A cancelled browse changes nothing. A name already typed is kept; only an empty one is proposed
// from the directory, so "/home/docs" suggests "docs".
void CNewFolderDlg::OnRefer() {
  const std::string start = GetDlgItemText(IdPath).substr(0, 259);
  const auto chosen = plat::ui::folderName(this, browseTitle_, start);
  if (!chosen || chosen->empty()) return;
  const std::string path = tree::withoutSlash(*chosen);
  SetDlgItemText(IdPath, path);
  if (!GetDlgItemText(IdName).empty()) return;
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // Preset to the last path part, which remains the proposal if GetNewFolderName leaves `name` as
  // it is.
  std::string name = last;
  CPaperdeskApp::current().GetNewFolderName(last, parent_, &name, 0);
  SetDlgItemText(IdName, name);
}

// The name is checked before the directory is made, so a refused name leaves no new directory
// behind. On each failure the dialog stays open with the user's texts.
void CNewFolderDlg::OnOK() {
  CPaperdeskApp& a = CPaperdeskApp::current();
  std::string name = GetDlgItemText(IdName);
  std::string path = GetDlgItemText(IdPath);
  // Cuts at the first line break or at the bound, whichever comes first; without a line break
  // find_first_of gives npos and the bound decides.
  path = path.substr(0, std::min(path.find_first_of("\r\n"), pathMax_));
  if (name.empty() && path.empty()) {
    plat::ui::messageBeep();
    return;
  }
  namespace mb = plat::ui::mb;
  if (!a.CheckFolderName(name, parent_, 0)) {
    plat::ui::messageBeep();
    plat::ui::messageBox(this, nameExistMessage_, caption_, mb::Ok | mb::IconWarning);
    GotoDlgCtrl(IdName);
    return;
  }
  uint8_t kind = 0;
  // errno is read only after mkdir has failed. mkdir makes just the last directory, so a missing
  // one above it ends in the error message. Lack of permission is accepted only under a parent of
  // kind 1.
  const bool usable = ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST ||
                      (errno == EACCES && a.GetFolderKind(parent_, &kind) && kind == 1);
  if (!usable) {
    plat::ui::messageBeep();
    plat::ui::messageBox(this, errorMessage_, caption_, mb::Ok | mb::IconWarning);
    return;
  }
  // Stored only on success, so after Cancel the getters still give the proposed name and path.
  name_ = name;
  path_ = tree::withoutSlash(path);
  EndDialog(plat::ui::IDOK);
}

}  // namespace paperdesk
