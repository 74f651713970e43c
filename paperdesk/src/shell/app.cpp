#include <paperdesk/app.h>
#include <plat/gfx/fonts.h>
#include <plat/path.h>

#include <QApplication>

#include <cassert>

#include "main_frame.h"
#include "splash_dlg.h"
#include "version_dlg.h"

namespace paperdesk {

namespace {
CPaperdeskApp* g_current = nullptr;
}

CPaperdeskApp::CPaperdeskApp(std::string programFolder)
    : setup_(std::make_unique<AppSettings>(programFolder.empty() ? plat::path::programFolder()
                                                                  : std::move(programFolder))),
      window_(std::make_unique<AppWindowSettings>(*this)),
      selection_(std::make_unique<AppSelection>(*this)),
      startRequest_(std::make_unique<AppStartRequest>(*this)),
      clipboard_(std::make_unique<AppClipboard>(*this)),
      memoryTrace_(std::make_unique<AppMemoryTrace>(*this)),
      convertDriver_(std::make_unique<AppConvertDriver>(*this)),
      attachCopies_(std::make_unique<AppAttachCopies>(*this)),
      clock_(Clock::system()) {
  g_current = this;
}

CPaperdeskApp::~CPaperdeskApp() {
  CloseMainFrame();
  DestroySplash();
  UnloadLibraries();
  if (g_current == this) g_current = nullptr;
}

CPaperdeskApp* CPaperdeskApp::live() { return g_current; }
void CPaperdeskApp::makeCurrent() { g_current = this; }

CPaperdeskApp& CPaperdeskApp::current() {
  assert(g_current && "no CPaperdeskApp");
  return *g_current;
}

void CPaperdeskApp::CreateSplash() {
  if (splash_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Its text is the toolkit's first: fontconfig's default set-up, when it
  // is being read in the background, is waited for rather than read again.
  plat::gfx::fonts::waitForDefaultSetUp();
  splash_ = std::make_unique<CSplashDlg>();
  if (!splash_->Create(CSplashDlg::kTemplateId, nullptr)) splash_.reset();
}

int CPaperdeskApp::SetSplashMessage(unsigned n) { return splash_ ? splash_->SetMessage(n) : 0; }

void CPaperdeskApp::DestroySplash() {
  if (!splash_) return;
  splash_->DestroyWindow();
  splash_.reset();
}

void CPaperdeskApp::ShowVersionDialog() {
  CVersionDialog dlg;
  dlg.DoModal();
}

}  // namespace paperdesk
