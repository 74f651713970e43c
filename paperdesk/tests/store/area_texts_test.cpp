// The document area's texts: every key it asks for is in the shipped
// Paperdesk.cfg, and the operation error box as one table of golden texts
// (no tile, a named document, one in use by another computer and user,
// an empty first text), answered by script.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "store_files.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskView;
using paperdesk::DocumentInformation;
namespace script = plat::ui::script;

class AreaTexts : public pdtest::StoreTest {
 protected:
  void TearDown() override {
    paperdesk::CPaperdeskApp::SetConfigLookupObserver({});
    StoreTest::TearDown();
  }
  void named(CFdrDocCtrl& t, const char* name, paperdesk::DocumentNo d = 12) {
    t.SetFolder(3, dir(), paperdesk::SharedFolder, true);  // where open records are kept
    t.SetDocumentNo(d);
    DocumentInformation* r = t.CreateDocumentInformation();
    ASSERT_NE(r, nullptr);
    r->status = 1;
    r->documentNo = d;
    std::strcpy(r->name, name);
    t.UnlockDocumentInformation(r, true);
  }
};

TEST_F(AreaTexts, TheShippedFileHoldsEveryKeyTheAreaAsksFor) {
  std::set<std::pair<std::string, std::string>> asked;
  paperdesk::CPaperdeskApp::SetConfigLookupObserver(
      [&](std::string_view s, std::string_view k) { asked.emplace(std::string(s), std::string(k)); });
  CPaperdeskView view;
  EXPECT_EQ(view.GetDocumentThumbnailSize(), 120u);  // the first use reads them all
  EXPECT_GT(asked.size(), 35u);
  for (const auto& [section, key] : asked) {
    std::string value;
    paperdesk::CPaperdeskApp::GetConfigString(section, key, "\x01", value, pdtest::shippedConfig());
    EXPECT_NE(value, "\x01") << "[" << section << "] " << key;
  }
  std::vector<std::string> texts;
  const struct {
    int (CPaperdeskView::*get)(std::vector<std::string>&) const;
    size_t count;
    const char* first;
    const char* last;
  } rows[] = {
      {&CPaperdeskView::GetReadOnlyExecuteMessageTexts, 6, "Document Open", "User Name :"},
      {&CPaperdeskView::GetAttachFileReadOnlyMessageTexts, 6, "Attach file", "User Name :"},
      {&CPaperdeskView::GetPageRearrangeDialogTexts, 7, "Rearrangement of a page", "Page not found..."},
      {&CPaperdeskView::GetPageSpecificationDialogTexts, 5, "Specification of current page",
       "A page number is inaccurate."},
      {&CPaperdeskView::GetSpecifiedNameExistMessageTexts, 2, "Cannot rename",
       ": A document with the name you specified already exists. Specify a different name."},
      {&CPaperdeskView::GetViewerPageErrorMessageTexts, 3, "The document was not able to be opened.",
       "There is a page not found in the document.\nIs this document opened?\n"
       "The page not found is deleted when a document is opened."},
      {&CPaperdeskView::GetOperationErrorMessageTexts, 7, "Document Operation", "User Name :"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ((view.*r.get)(texts), 1);
    ASSERT_EQ(texts.size(), r.count) << r.first;
    EXPECT_EQ(texts.front(), r.first);
    EXPECT_EQ(texts.back(), r.last);
  }
  EXPECT_EQ(view.GetDocumentThumbnailSize(), 120u);
}

TEST_F(AreaTexts, TheOperationErrorBoxNamesTheDocumentAndWhoHasIt) {
  CFdrDocCtrl invoice;
  named(invoice, "Invoice");
  CFdrDocCtrl other;
  other.SetFolder(3, "", paperdesk::DesktopFolder, true);
  other.SetDocumentNo(77);  // no record: its name cannot be read
  {
    CPaperdeskView view;
    EXPECT_EQ(view.GetOperationErrorMessage(nullptr), "Operation couldn't do a document.");
    EXPECT_EQ(view.GetOperationErrorMessage(&other), "Operation couldn't do a document.");
    EXPECT_EQ(view.GetOperationErrorMessage(&invoice), "Operation couldn't do a document 'Invoice' .");
    ::setenv("NORVALENT_USER_NAME", "carol", 1);
    ::setenv("NORVALENT_COMPUTER_NAME", "DESK-B", 1);
    ASSERT_EQ(invoice.CreateDocumentOpenInformation(), 1);
    ::unsetenv("NORVALENT_USER_NAME");
    ::unsetenv("NORVALENT_COMPUTER_NAME");
    const std::string inUse =
        "Because the next user was opening it, operation wasn't made of document 'Invoice' .\n\n"
        "Computer Name : DESK-B\nUser Name : carol";
    EXPECT_EQ(view.GetOperationErrorMessage(&invoice), inUse);
    script::Script s;
    s.messageBox(plat::ui::id::Ok, inUse);
    EXPECT_EQ(view.ShowOperationErrorMessage(&invoice), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  replaceLine("OperationErrorMessageDocumentErrorMessage1=Operation couldn't do a document",
              "OperationErrorMessageDocumentErrorMessage1=");
  replaceLine("OperationErrorMessageDocumentErrorMessage2=.", "OperationErrorMessageDocumentErrorMessage2=");
  replaceLine("ErrorDocumentMessage=Document not found...", "ErrorDocumentMessage=");
  CPaperdeskView view;
  CFdrDocCtrl memo;
  named(memo, "Memo", 13);
  EXPECT_EQ(view.GetOperationErrorMessage(&memo), "'Memo'");
  std::string text = "kept";
  EXPECT_EQ(view.GetErrorDocumentMessage(text), 0);
  EXPECT_EQ(text, "kept");
}

}  // namespace
