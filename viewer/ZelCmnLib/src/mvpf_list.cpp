// ".mvpf" document lists: the viewer's command text of an entry and the
// page-list dialog with the remembered rectangle.
#include "mvpf_list.h"

#include <plat/cmdline.h>
#include <plat/export.h>
#include <plat/message.h>
#include <plat/ui/dialog.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <QApplication>
#include <QPointer>
#include <cstdlib>
#include <vector>

#include "fleacs.h"

namespace zel::mvpf {
namespace {

constexpr uint32_t kViewerCommand = 12024;
constexpr uint32_t kViewerJump = 12027;
constexpr int kEntryList = 1000;

// A value of the viewer's command text in double quotes, by the command
// line's quoting rule, so that no quote in it can end the argument.
std::string quoted(const std::string& value) {
  // The shared rule may hand back a value without quotes. The code below adds them in that case,
  // because handOn puts a value directly after /I or /T and counts on its being quoted.
  std::string q = plat::cmdline::quote(value);
  if (!q.empty() && q.front() == '"') return q;
  size_t trailing = 0;
  while (trailing < q.size() && q[q.size() - 1 - trailing] == '\\') ++trailing;
  return "\"" + q + std::string(trailing, '\\') + "\"";
}

// The row shows the title, else the keyword, else the path. An entry that is not sound has at most
// a title, so its row may be blank.
std::string rowText(const Entry& e) {
  if (!e.title.empty()) return e.title;
  if (!e.keyword.empty()) return e.keyword;
  return e.path;
}

using plat::ui::Ctl;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;

// The modeless list of a document list's entries: Open (or a double click)
// hands the chosen entry to the owner viewer and keeps the dialog; Close
// hides it.
class PageListDlg : public plat::ui::Dialog {
 public:
  PageListDlg(const char* caption, HWND viewer)
      : Dialog({{caption ? caption : "", 170, 150, 8, plat::ui::ws::ThickFrame},
                {{Ctl::ListBox, kEntryList, "", {7, 7, 156, 114}, plat::ui::ws::TabStop | plat::ui::ws::VScroll},
                 {Ctl::DefPushButton, IDOK, "&Open", {59, 129, 50, 14}, plat::ui::ws::TabStop},
                 {Ctl::PushButton, IDCANCEL, "Close", {113, 129, 50, 14}, plat::ui::ws::TabStop}}},
               plat::ui::widgetOf(viewer)),
        viewer_(viewer) {
    // A double click takes the same way as the Open button, including its checks.
    onCommand(kEntryList, plat::ui::lbn::DblClk, [this] { OnOK(); });
  }

  // Rows are appended in the order of entries_, so a row's index is also the entry's index, which
  // OnOK relies on. Earlier rows are not cleared: call this once, on a fresh dialog.
  void load(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    for (const Entry& e : entries_) AddString(kEntryList, rowText(e));
  }

 protected:
  void OnOK() override {
    int chosen = GetCurSel(kEntryList);
    // With no row selected, or an entry that could not be read in full, nothing happens and the
    // dialog stays open.
    if (chosen >= 0 && size_t(chosen) < entries_.size() && entries_[chosen].sound) handOn(entries_[chosen], viewer_);
  }
  void OnCancel() override { hide(); }

 private:
  HWND viewer_;
  std::vector<Entry> entries_;
};

// A QPointer becomes null by itself when the dialog is destroyed elsewhere, so the tests of it
// below never meet a dangling pointer.
QPointer<PageListDlg> kept;
RECT remembered{};

bool isEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The right and bottom edges are exclusive: left 100 and width 300 give 400, where QRect::right()
// would give 399. moveTo subtracts them again, so a rectangle survives the round trip unchanged.
RECT windowRect(const PageListDlg& d) {
  QRect g = d.geometry();
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// An all-zero rectangle means that none is remembered, and the dialog stays where it is.
void moveTo(PageListDlg& d, const RECT& r) {
  if (!isEmpty(r)) d.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

Entry readEntry(void* list, uint32_t record) {
  const fleacs::Entries* acs = fleacs::bound();
  char keyword[fleacs::kTextSize] = {}, title[fleacs::kTextSize] = {}, jump[fleacs::kTextSize] = {},
       vpf[fleacs::kTextSize] = {};
  Entry e;
  // The chain stops at the first text that cannot be read, and one failure makes the whole entry
  // unsound.
  e.sound = acs && acs->mvpfGetKeywordStr(list, record, keyword) == 0 &&
            acs->mvpfGetTitleStr(list, record, title) == 0 && acs->mvpfGetJampPage(list, record, jump) == 0 &&
            acs->mvpfGetVpfPath(list, record, vpf) == 0;
  if (!e.sound) {
    // The record's raw text stands in as the title, so that the entry still has a row in the list.
    if (acs) acs->mvpfGetRecStr(list, record, title);
    e.title = title;
    return e;
  }
  e.keyword = keyword;
  e.title = title;
  e.jump = jump;
  e.path = vpf;
  return e;
}

void handOn(const Entry& entry, HWND viewer) {
  std::string command;
  auto add = [&](const std::string& part) { command += (command.empty() ? "" : " ") + part; };
  if (!entry.keyword.empty()) add("/I" + quoted(entry.keyword));
  if (!entry.title.empty()) add("/T" + quoted(entry.title));
  // Text that is no number gives 0 and so page 1; "12abc" gives 12.
  long page = std::strtol(entry.jump.c_str(), nullptr, 10);
  if (page <= 0) page = 1;
  if (!entry.path.empty()) add(quoted(entry.path));
  if (!viewer) return;
  uint32_t answer = 0;
  // The message carries the addresses of two locals, which are valid only until this function
  // returns.
  plat::message::sendMessage(viewer, kViewerCommand, uint64_t(uintptr_t(command.c_str())),
                             int64_t(uintptr_t(&answer)));
  // The jump goes after the command text, and page 1 needs none.
  if (page != 1) plat::message::sendMessage(viewer, kViewerJump, 0, page);
}

// The dialog functions of the library's window code.

int32_t ZelGuiCreateDdePageListDlg(PageListDlg** out, HWND owner, const char* caption, const RECT& rect) {
  *out = nullptr;
  if (!QApplication::instance()) return ZEL_DOC_MVPF_NOT_OPENED;  // no user interface in this process
  auto* d = new PageListDlg(caption, owner);
  d->Create();
  moveTo(*d, rect);
  *out = d;
  return 0;
}

int32_t ZelGuiDplgOpenMvpf(PageListDlg* d, const std::string& path) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  void* list = nullptr;
  if (acs->mvpfOpen(path.c_str(), &list) != 0) return ZEL_DOC_MVPF_NOT_OPENED;
  uint32_t count = 0;
  if (acs->mvpfGetRecCount(list, &count) != 0) {
    acs->mvpfClose(list);
    return ZEL_DOC_MVPF_NO_COUNT;
  }
  std::vector<Entry> entries;
  entries.reserve(count);
  // Records count from 1. The entries own copies of their texts, so the list can be closed before
  // they are shown.
  for (uint32_t n = 1; n <= count; ++n) entries.push_back(readEntry(list, n));
  acs->mvpfClose(list);
  d->load(std::move(entries));
  return 0;
}

void ZelGuiCloseDdePageListDlg(PageListDlg* d) { delete d; }

int32_t showPageList(const std::string& path, const char* caption, HWND viewer) {
  RECT at{};
  // Read while the old dialog still exists, so that the new one opens where the user last left it.
  ZelILGetWinRectOfDplg(&at);
  PageListDlg* made = nullptr;
  if (int32_t r = ZelGuiCreateDdePageListDlg(&made, viewer, caption, at)) return r;
  if (int32_t r = ZelGuiDplgOpenMvpf(made, path)) {
    ZelGuiCloseDdePageListDlg(made);
    return r;
  }
  // The old dialog goes only once the new one is filled; if the document list cannot be opened,
  // the old one stays.
  closePageList();
  kept = made;
  return ZEL_DOC_HANDED_ON;
}

void closePageList() {
  if (kept) ZelGuiCloseDdePageListDlg(kept.data());
  kept = nullptr;
}

}  // namespace zel::mvpf

NV_ENTRY void ZelILGetWinRectOfDplg(RECT* out) {
  plat::guardedEntry([&] {
    if (!out) return;
    // A live dialog, even a hidden one, overrules the stored rectangle; without one the last
    // stored value is given.
    if (zel::mvpf::kept) zel::mvpf::remembered = zel::mvpf::windowRect(*zel::mvpf::kept);
    *out = zel::mvpf::remembered;
  });
}

NV_ENTRY void ZelILSetWinRectOfDplg(const RECT* rect) {
  plat::guardedEntry([&] {
    if (!rect) return;
    zel::mvpf::remembered = *rect;
    // An all-zero rectangle is stored but does not move a live dialog.
    if (zel::mvpf::kept) zel::mvpf::moveTo(*zel::mvpf::kept, *rect);
  });
}
