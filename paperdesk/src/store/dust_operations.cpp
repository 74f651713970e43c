// CDustBoxWnd: what the user does with the dust box.  Deleting a document
// into it (one undo step for every deletion since the step began), the
// question when a document cannot go in, Undo, emptying, and restoring or
// deleting the copies chosen in the Dust box dialog.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/store_texts.h>
#include <plat/document_journal.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <scribe/records.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <optional>

#include "document_journal.h"
#include "dust_dialogs.h"
#include "store_app.h"

namespace paperdesk {

namespace m = plat::ui::metrics;

namespace {

constexpr uint8_t kDustUndo = 2;

DustUndoRecord* newUndoRecord(const std::vector<DustDocumentNo>& numbers) {
  auto* r = static_cast<DustUndoRecord*>(iiGlobalAlloc(sizeof(DustUndoRecord) + 4 * numbers.size()));
  if (!r) return nullptr;
  r->count = uint32_t(numbers.size());
  std::copy(numbers.begin(), numbers.end(), r->numbers());
  return r;
}

void storeUndo(DustUndoRecord* record) {
  UndoInformation& u = theApp().undo();
  u.kind = kDustUndo;
  u.operation = 0;
  u.data = record;
  u.valid = record != nullptr;
}

// Discards a pending dust-box step here, any other through the application.
void cancelAnyUndo(CDustBoxWnd& box) {
  const UndoInformation& u = theApp().undo();
  if (u.valid && u.kind == kDustUndo) box.CancelUndo();
  else theApp().CancelUndo();
}

bool askYesNoBox(QWidget* owner, const std::string& text, const std::string& caption) {
  namespace mb = plat::ui::mb;
  return plat::ui::messageBox(owner, text, caption, mb::YesNo | mb::IconWarning) == plat::ui::id::Yes;
}

}  // namespace

int CDustBoxWnd::AddDustDocument(FolderNo folder, DocumentNo document, bool progress, float start, float end,
                                 std::optional<plat::DocumentMove>* move) {
  addStatus_ = 0;
  addFolder_ = folder;
  addDocument_ = document;
  if (!window_) {
    addStatus_ = 1;
    return 0;
  }
  if (tiles_.size() >= kMaxDustDocuments) {
    addStatus_ = 2;
    return 0;
  }
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  auto t = std::make_unique<CDustDocCtrl>();
  const DustDocumentNo number = GetNewDustDocumentNo();
  const std::string stem = "dustdoc" + std::to_string(number);
  // The copy is made under its own journal: a crash before it is listed
  // (and the move kept) takes it away again, and files of an unlisted
  // number without a journal are known to be left by a crash.
  std::optional<plat::DocumentJournal> journal;
  const bool numbered = t->SetDustDocumentNo(number) != 0;
  if (numbered) journal.emplace(theApp().dustboxPath(), stem, plat::DocumentJournal::Kind::NewDocument, number);
  if (!numbered || (journal && !journal->kept()) || !t->CreateDustDocument(folder, document, progress, start, end)) {
    addStatus_ = 1;
    return 0;
  }
  t->SetFolderViewPosition(0, 0, window_->width(), window_->height());
  if (!hidden_ && !t->Create(*this)) {
    t->DeleteDustDocument(false, 0, 0);
    addStatus_ = 1;
    return 0;
  }
  const int32_t V = m::systemMetric(m::SM_CXVSCROLL), H = m::systemMetric(m::SM_CYHSCROLL);
  if (extent_.right == 0) extent_.right = V;
  t->MoveControl(extent_.right, H / 2);
  // A copy that is not on the disk, or not listed, is not in the dust box
  // (a power cut after the document goes would lose both): the document
  // stays, and the user is asked as for any copy the box refuses.
  if (!t->MakeFilesDurable() || !AddDustBoxInformation(number)) {
    t->DeleteDustDocument(false, 0, 0);
    addStatus_ = 1;
    return 0;
  }
  if (move) {
    CFdrDocCtrl source;
    std::string path;
    if (theApp().GetFolderPath(folder, &path) && source.SetFolder(folder, path) && source.SetDocumentNo(document))
      move->emplace(plat::DocumentMove::End{theApp().dustboxPath(), stem, t->recordPath()}, moveEnd(source),
                    movedFolderDocument(folder, document));
  }
  journal.reset();  // the copy is whole: from here a crash leaves the document for the recovery to remove
  extent_.right += t->width() + V;
  extent_.bottom = std::max(extent_.bottom, t->height() + 2 * (H / 2));
  tiles_.push_back(std::move(t));

  // Consecutive deletions into the dust box are undone together.
  const UndoInformation& u = theApp().undo();
  std::vector<DustDocumentNo> numbers;
  if (u.valid && u.kind == kDustUndo && u.data) {
    const auto* old = static_cast<DustUndoRecord*>(u.data);
    numbers.assign(const_cast<DustUndoRecord*>(old)->numbers(),
                   const_cast<DustUndoRecord*>(old)->numbers() + old->count);
  }
  numbers.push_back(number);
  DustUndoRecord* record = newUndoRecord(numbers);
  cancelAnyUndo(*this);
  storeUndo(record);
  return 1;
}

int CDustBoxWnd::ConfirmDeleteOnAddError(bool several) {
  if (addStatus_ == 0) return 2;
  if (confirmDialog) return confirmDialog(addStatus_, addFolder_, addDocument_, several);
  CDustBoxErrorDlg dialog(window_);
  dialog.SetErrorKind(addStatus_);
  dialog.SetErrorDocument(addFolder_, addDocument_);
  dialog.SetMultiple(several);
  return dialog.Ask();
}

int CDustBoxWnd::Undo() {
  UndoInformation& u = theApp().undo();
  if (!u.valid || !u.data || u.kind != kDustUndo) return 0;
  u.valid = false;
  const auto* record = static_cast<DustUndoRecord*>(u.data);
  if (record->count > 0) {
    const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
    std::vector<DustDocumentNo> numbers(const_cast<DustUndoRecord*>(record)->numbers(),
                                        const_cast<DustUndoRecord*>(record)->numbers() + record->count);
    for (DustDocumentNo n : numbers) {
      for (size_t i = 0; i < tiles_.size(); ++i) {
        CDustDocCtrl* t = tiles_[i].get();
        if (!t || t->GetDustDocumentNo() != n) continue;
        std::optional<plat::DocumentMove> move;
        if (t->RestoreDustDocument(false, 0, 0, &move)) {
          removeDustCopyForGood(n);
          move.reset();
          if (t->GetSelectStatus() && selected_ > 0) --selected_;
          removeTile(i);
        }
        break;
      }
    }
    removeSlots({});
    UpdateDustBoxInformation();
  }
  u.valid = true;
  CancelUndo();
  theApp().UpdateMenuStatus();
  return 1;
}

int CDustBoxWnd::CancelUndo() {
  UndoInformation& u = theApp().undo();
  if (!u.valid || u.kind != kDustUndo) return 0;
  u.valid = false;
  iiGlobalFree(u.data);
  u.data = nullptr;
  return 1;
}

int CDustBoxWnd::EmptyDustBox() {
  if (!window_) return 0;
  const auto ask = askYesNo ? askYesNo : [this](const std::string& t, const std::string& c) {
    return askYesNoBox(window_, t, c);
  };
  if (!ask(texts_[1], texts_[0])) return 0;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  const float step = tiles_.empty() ? 0 : 100.0f / float(tiles_.size());
  float position = 0;
  CPaperdeskApp& a = theApp();
  a.SetProgressStatus(1, 0, 0);
  // The list first: a crash then leaves no listed copy without its files,
  // only unlisted files, which the next open removes.
  UnlistDustCopies([](const CDustDocCtrl&) { return true; });
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (tiles_[i]) {
      tiles_[i]->DeleteDustDocument(true, position, position + step);
      removeTile(i);
    }
    position += step;
    a.SetProgressStatus(1, uint32_t(position + 0.5f), 0);
  }
  tiles_.clear();
  selected_ = 0;
  anchor_ = 0;
  UpdateDustBoxInformation();
  cancelAnyUndo(*this);
  a.SetProgressStatus(0, 0, 0);
  return 1;
}

void CDustBoxWnd::takeOutSelected(const std::function<bool(CDustDocCtrl& copy, float from, float to)>& takeOut) {
  const int32_t V = m::systemMetric(m::SM_CXVSCROLL);
  const float step = 100.0f / float(selected_);
  float position = 0;
  CPaperdeskApp& a = theApp();
  a.SetProgressStatus(1, 0, 0);
  a.AllUnselectionOfFolderDocument(0);
  int32_t removed = 0;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    CDustDocCtrl* t = tiles_[i].get();
    if (!t || !t->GetSelectStatus()) continue;
    const int32_t width = t->width();
    if (takeOut(*t, position, position + step)) {
      removed += width + V;
      removeTile(i);
    }
    position += step;
    a.SetProgressStatus(1, uint32_t(position + 0.5f), 0);
  }
  removeSlots({});
  extent_.right = std::max(0, extent_.right - removed);
  layOutRow();
  for (auto& t : tiles_)
    if (t) t->Unselect();
  selected_ = 0;
  anchor_ = 0;
  UpdateDustBoxInformation();
  if (notifyParent) notifyParent(UM_DUSTDOC_UNSELECT, 0);
}

int CDustBoxWnd::RestoreSelectedDustDocument() {
  if (!ExistSelectedDustDocument()) return 0;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  takeOutSelected([](CDustDocCtrl& copy, float from, float to) {
    // The copy goes from the list at once: a crash after the restore leaves
    // the move's journal, by which the next start removes the copy.
    std::optional<plat::DocumentMove> move;
    if (!copy.RestoreDustDocument(true, from, to, &move)) return false;
    removeDustCopyForGood(copy.GetDustDocumentNo());
    return true;
  });
  CPaperdeskApp& a = theApp();
  a.CancelUndo();
  a.SetProgressStatus(0, 0, 0);
  return 1;
}

int CDustBoxWnd::DeleteSelectedDustDocument() {
  if (!window_) return 0;
  if (!ExistSelectedDustDocument()) return 1;
  std::string question;
  if (selected_ == 1) {
    std::string name;
    for (auto& t : tiles_)
      if (t && t->GetSelectStatus()) t->GetDocumentName(name);
    question = texts_[3] + " '" + name + "' " + texts_[4];
  } else {
    question = texts_[5] + std::to_string(selected_) + texts_[6];
  }
  question += "\n" + texts_[2];
  const auto ask = askYesNo ? askYesNo : [this](const std::string& t, const std::string& c) {
    return askYesNoBox(window_, t, c);
  };
  if (!ask(question, texts_[0])) return 1;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  // The list first, as in emptying.
  UnlistDustCopies([](const CDustDocCtrl& copy) { return copy.GetSelectStatus() != 0; });
  takeOutSelected([](CDustDocCtrl& copy, float from, float to) {
    copy.DeleteDustDocument(true, from, to);
    return true;
  });
  cancelAnyUndo(*this);
  theApp().SetProgressStatus(0, 0, 0);
  return 1;
}

// --- what the application object takes of the dust box ----------------------------------

namespace {
// A dust box window made over the main window for one operation.
template <class Fn>
int withHiddenBox(Fn fn) {
  QWidget* parent = theApp().mainWindow();
  if (!parent) return 0;
  CDustBoxWnd box;
  if (!box.Create(0, 0, 0, 0, parent)) return 0;
  const int result = fn(box);
  box.DestroyWindow();
  return result;
}
}  // namespace

void InstallDustBox() {
  CPaperdeskApp& a = theApp();
  a.dustBoxHoldsDocuments = [] { return CDustBoxWnd().GetNumberOfDustDocument() > 0; };
  a.dustBoxCancelUndo = [] {
    CDustBoxWnd box;
    return box.CancelUndo();
  };
  a.dustBoxUndo = [] { return withHiddenBox([](CDustBoxWnd& box) { return box.Undo(); }); };
  a.dustBoxEmpty = [] { return withHiddenBox([](CDustBoxWnd& box) { return box.EmptyDustBox(); }); };
  a.dustBoxDialog = [] { return OpenDustBoxDialog(theApp().mainWindow()); };
  // The start tells of copies taken away (their documents stayed in their
  // folders) in the box that tells of the folders' recoveries, and removes
  // what a crash left of copies deleted for good (an empty dust box may not
  // be opened again before the next delete into it).
  a.dustBoxRecover = [] {
    tellDustBoxRecovered();
    removeUnlistedDustFiles();
  };
}

}  // namespace paperdesk
