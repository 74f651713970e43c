// The library's entries: each page runs as a modal dialog over its owner.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <cstring>
#include <memory>

#include <plat/ui/application.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/window_handle.h>

#include <vorninst/pages.h>
#include "vorninst/vorninst.h"

namespace {

constexpr uint32_t kSetupWmCommand = 0x111;
constexpr uint32_t kBrowseInitialized = 1;
constexpr uint32_t kBrowseSelectionChanged = 2;

// The setup program may have no Qt application of its own: the library
// starts one for its pages, kept for the life of the process.
void ensureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "VORNINST";
  static char* argv[] = {name, nullptr};
  static auto* app = new plat::ui::Application(argc, argv, {.name = "VORNINST"});
  app->start();
}

QWidget* ownerOf(uint32_t owner) { return owner ? plat::ui::widgetOf(owner) : nullptr; }

template <class Page>
int64_t forwardCommand(uint32_t dialog, uint32_t message, uint64_t wParam) {
  auto* page = dynamic_cast<Page*>(plat::ui::widgetOf(dialog));
  if (!page || message != kSetupWmCommand) return 0;
  page->onCommand(static_cast<int>(wParam & 0xFFFF));
  return 1;
}

void copyOut(char* out, size_t size, const std::string& s) {
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

QPushButton* acceptButton(QWidget* dialog) {
  for (auto* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

}  // namespace

NV_ENTRY int ChooseServerInfo(uint32_t owner) {
  return plat::guardedEntry(0, [&] {
    ensureApplication();
    vorninst::ServerPage page(ownerOf(owner));
    return plat::ui::runModal(page);
  });
}

NV_ENTRY int ChooseCountryandAreaCodeInfo(uint32_t owner) {
  return plat::guardedEntry(0, [&] {
    ensureApplication();
    vorninst::UserInfoPage page(ownerOf(owner));
    return plat::ui::runModal(page);
  });
}

NV_ENTRY int GetUserAccountInfo(uint32_t owner, char* account, char* password) {
  return plat::guardedEntry(0, [&] {
    ensureApplication();
    vorninst::AccountPage page(ownerOf(owner));
    int result = plat::ui::runModal(page);
    if (account) copyOut(account, 255, vorninst::moduleState().account);
    if (password) copyOut(password, 36, vorninst::moduleState().password);
    return result;
  });
}

NV_ENTRY int ShowAddrBookSetupDlg(uint32_t owner, char* path) {
  return plat::guardedEntry(0, [&] {
    ensureApplication();
    std::string caller = path ? std::string(path, strnlen(path, 260)) : std::string();
    vorninst::AddrBookPage page(ownerOf(owner), caller);
    int result = plat::ui::runModal(page);
    if (path) copyOut(path, 260, vorninst::moduleState().personalPath);
    return result;
  });
}

NV_ENTRY int64_t ChooseServerInfoDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t) {
  return plat::guardedEntry(int64_t{0}, [&] { return forwardCommand<vorninst::ServerPage>(dialog, message, wParam); });
}

NV_ENTRY int64_t ChooseCCAndACInfoDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t) {
  return plat::guardedEntry(int64_t{0},
                            [&] { return forwardCommand<vorninst::UserInfoPage>(dialog, message, wParam); });
}

NV_ENTRY int64_t ExitSetupDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t) {
  return plat::guardedEntry(int64_t{0},
                            [&] { return forwardCommand<vorninst::ExitSetupDialog>(dialog, message, wParam); });
}

NV_ENTRY int BrowseGatewayItemProc(uint32_t browser, uint32_t event, const char* item, intptr_t) {
  return plat::guardedEntry(0, [&] {
    QWidget* dialog = plat::ui::widgetOf(browser);
    if (!dialog) return 0;
    QPushButton* ok = acceptButton(dialog);
    if (event == kBrowseInitialized) {
      dialog->setWindowTitle(vorninst::setupString(3));
      if (ok) ok->setEnabled(false);
    } else if (event == kBrowseSelectionChanged && ok) {
      ok->setEnabled(item != nullptr && vorninst::isGatewayDatabaseName(item));
    }
    return 0;
  });
}
