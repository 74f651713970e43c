// The document manager's windows of its own start-up and Help menu, with
// the texts of the Paperdesk.cfg the suite ships: the start-up message, the
// About box, and the progress box of a long operation.
#include <paperdesk/app.h>
#include <paperdesk/dialog_catalogue.h>
#include <paperdesk/progress_dlg.h>

#include <memory>

#include <gtest/gtest.h>

#include "catalog.h"
#include "paperdesk_program.h"

namespace {

using suite::Listed;

// The program on a program folder of its own (its log stays there): the
// shipped Paperdesk.cfg and links to the build's libraries.
struct Paperdesk {
  Paperdesk() {
    suite::fillPaperdeskFolder(folder);
    app = std::make_unique<paperdesk::CPaperdeskApp>(folder.path());
  }
  testkit::TempFolder folder;
  std::unique_ptr<paperdesk::CPaperdeskApp> app;
};
paperdesk::CPaperdeskApp& paperdeskApp() {
  static Paperdesk* program = new Paperdesk;  // lives as long as the test program
  // The document manager's desks of other tests make their own application
  // current and leave none when they close: this one becomes current again.
  program->app->makeCurrent();
  return *program->app;
}

const Listed kPaperdeskSplash{"Paperdesk/Start-up message", suite::Walks{[](const suite::Check& check) {
  paperdesk::CPaperdeskApp& app = paperdeskApp();
  app.CreateSplash();
  QWidget* splash = paperdesk::catalogue::splashWindow(app);
  if (!splash) return ADD_FAILURE() << "no start-up message";
  for (unsigned message : {3u, 5u}) {
    app.SetSplashMessage(message);
    check("message " + std::to_string(message), *splash);
  }
  app.DestroySplash();
}}};

const Listed kPaperdeskAbout{"Paperdesk/About", suite::Opens{[] { paperdeskApp().ShowVersionDialog(); }}};

const Listed kPaperdeskProgress{"Paperdesk/Progress", suite::Walks{[](const suite::Check& check) {
  paperdeskApp();
  paperdesk::CProgressDlg dlg;
  dlg.SetCaption("Copying documents");
  dlg.SetCancelButtonText("&Cancel");
  dlg.SetMessage("Copying document 2 of 12...");
  if (!dlg.Create(nullptr, true)) return ADD_FAILURE() << "no progress box";
  dlg.SetProgress(40);
  check("", dlg);
}}};

}  // namespace
