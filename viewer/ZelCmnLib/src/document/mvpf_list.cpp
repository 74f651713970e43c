// ".mvpf" document lists: the viewer's command text of an entry and the
// page list dialog of a longer list.
#include "document/mvpf_list.h"

#include <plat/cmdline.h>
#include <plat/export.h>
#include <plat/message.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_windows.h>

#include <QApplication>
#include <cstdlib>

#include "bridges/fleacs.h"
#include "protocol/page_list_dialog.h"

namespace zel::mvpf {
namespace {

constexpr uint32_t kViewerCommand = 12024;
constexpr uint32_t kViewerJump = 12027;

// A value of the viewer's command text in double quotes, by the command
// line's quoting rule, so that no quote in it can end the argument.
std::string quoted(const std::string& value) {
  // A result that already opens with a quote is used as it is; a bare one gets its quotes below,
  // so a part of the command text is quoted either way.
  std::string q = plat::cmdline::quote(value);
  if (!q.empty() && q.front() == '"') return q;
  size_t trailing = 0;
  while (trailing < q.size() && q[q.size() - 1 - trailing] == '\\') ++trailing;
  return "\"" + q + std::string(trailing, '\\') + "\"";
}

}  // namespace

Entry readEntry(void* list, uint32_t record) {
  const fleacs::Entries* acs = fleacs::bound();
  char keyword[fleacs::kTextSize] = {}, title[fleacs::kTextSize] = {}, jump[fleacs::kTextSize] = {},
       vpf[fleacs::kTextSize] = {};
  Entry e;
  // The first read that fails ends the chain, and without the bound library nothing is read; the
  // entry then counts as damaged.
  e.sound = acs && acs->mvpfGetKeywordStr(list, record, keyword) == 0 &&
            acs->mvpfGetTitleStr(list, record, title) == 0 && acs->mvpfGetJampPage(list, record, jump) == 0 &&
            acs->mvpfGetVpfPath(list, record, vpf) == 0;
  if (!e.sound) {
    // A damaged record shows its record text as the title. Its keyword, jump and path stay empty,
    // whichever of them could be read.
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

std::string commandText(const Entry& entry) {
  std::string command;
  // The space goes only between parts, so keyword a, no title and path b.vpf give /I"a" "b.vpf".
  auto add = [&](const std::string& part) { command += (command.empty() ? "" : " ") + part; };
  if (!entry.keyword.empty()) add("/I" + quoted(entry.keyword));
  if (!entry.title.empty()) add("/T" + quoted(entry.title));
  if (!entry.path.empty()) add(quoted(entry.path));
  return command;
}

void handOn(const Entry& entry, HWND viewer) {
  const std::string command = commandText(entry);
  // Empty or non-numeric text gives 0 here, which like a negative number becomes page 1.
  long page = std::strtol(entry.jump.c_str(), nullptr, 10);
  if (page <= 0) page = 1;
  if (!viewer) return;
  uint32_t answer = 0;
  // Both pointers lead to locals of this call, so the receiver may use them only while it handles
  // the message.
  plat::message::sendMessage(viewer, kViewerCommand, uint64_t(uintptr_t(command.c_str())),
                             int64_t(uintptr_t(&answer)));
  if (page != 1) plat::message::sendMessage(viewer, kViewerJump, 0, page);
}

int32_t showPageList(const std::string& path, const char* caption, HWND viewer) {
  if (!QApplication::instance()) return ZEL_DOC_MVPF_NOT_OPENED;  // no user interface in this process
  RECT at{};
  ZelILGetWinRectOfDplg(&at);
  ZelDdePageListDlg* made = nullptr;
  if (int32_t r = ZelGuiCreateDdePageListDlg(&made, viewer, caption ? caption : "", &at, 0)) return r;
  // A list that cannot be opened closes only the new dialog; the one shown before stays.
  if (int32_t r = ZelGuiDplgOpenMvpf(made, path.c_str())) {
    ZelGuiCloseDdePageListDlg(made);
    return r;
  }
  // This order matters: closePageList() closes whatever dialog is current, so the new one may be
  // recorded only afterwards.
  closePageList();
  pagewnd::setCurrentDialog(made);
  return ZEL_DOC_HANDED_ON;
}

void closePageList() {
  if (pagewnd::PageListDialog* d = pagewnd::currentDialog()) ZelGuiCloseDdePageListDlg(d);
}

}  // namespace zel::mvpf
