// The Send Fax page: recipient fields, subject, comment, the attachment
// list and the messages that later sessions and the printer's companion
// program send it.
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/App.h>
#include <telvora/AttachmentList.h>
#include <telvora/AutoDialBookDlg.h>
#include <telvora/Handoff.h>
#include <telvora/Printing.h>
#include <telvora/SendProgress.h>
#include <telvora/Settings.h>

#include <gatecommon/unsent_file.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <vornmapi/VornMapi.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <span>
#include <thread>

namespace telvora {

namespace {

// Builds the page on which a fax is composed and takes it from typed fields to a finished send.
// Recipients exist twice, as text in three address fields and as entries in state_.recipients, so
// the handlers sync the fields, change the lists and then write the new text with its positions.
// Attachment names come from a file dialog, window messages or a registry value and end in one
// combo box. OnSend copies all of it into a job for a worker thread and pumps events until that is
// done; shared_ links worker, page and progress dialog. KeepUnsent saves what did not go.
std::string_view trimChars(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

// Empty pieces are kept and there is at least one piece, so "a,,b" gives "a", "" and "b", and
// empty input gives one empty piece. Callers drop the empty ones. The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> splitAt(std::string_view s, char c) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t end = s.find(c, start);
    out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

constexpr std::string_view kAttachmentBlanks = " \t";
constexpr uint32_t kWmDdeAck = 0x03E4;
constexpr int kSendTimerPeriod = 250;

// Runs `body` on the page's thread and waits for it (a box asked from the
// worker is shown by the user-interface thread, which is pumping).
bool askOnPageThread(QObject* page, const std::function<bool()>& body) {
  // A blocking queued call to the current thread would wait for itself for ever, so on the page's
  // own thread the body runs directly. From another thread the caller sleeps until the page's
  // event loop has run it, which also keeps the captured references valid.
  if (QThread::currentThread() == page->thread()) return body();
  bool answer = false;
  QMetaObject::invokeMethod(page, [&] { answer = body(); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

// Picks one separator for the whole text: a comma if there is one, else the double quote, else the
// text is a single name. Text that is empty or starts with a blank gives no names.
std::vector<std::string> SplitAttachmentList(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty() || kAttachmentBlanks.find(text.front()) != std::string_view::npos) return names;
  if (text.find(',') != std::string::npos) {
    for (std::string_view piece : splitAt(text, ',')) {
      // Blanks go first because they stand outside the quotes; blanks inside the quotes stay part
      // of the name.
      piece = trimChars(trimChars(piece, kAttachmentBlanks), "\"");
      if (!piece.empty()) names.emplace_back(piece);
    }
  } else if (text.find('"') != std::string::npos) {
    // Splitting "a b.doc" "c.doc" at the quotes gives an empty piece, a b.doc, a single blank,
    // c.doc and an empty piece. Trimming empties the blank one, so two names remain.
    for (std::string_view piece : splitAt(text, '"')) {
      piece = trimChars(piece, kAttachmentBlanks);
      if (!piece.empty()) names.emplace_back(piece);
    }
  } else {
    names.push_back(text);
  }
  return names;
}

SendFax::SendFax(ClientState& state, QWidget* parent) : PropertyPage("Send Fax", parent), state_(state) {
  using plat::ui::Ctl;
  setDialogSize(281, 217);
  const char* buttons[3] = {"To...", "Cc...", "Bcc..."};
  const int buttonIds[3] = {1004, 1006, 1008};
  const int fieldIds[3] = {1003, 1005, 1007};
  // One pass builds one row, 19 units below the last (6, 25, 44). Index i ties together the
  // button, the field and state_.recipients[i], and the same order of To, Cc and Bcc is relied on
  // wherever the three are looped over.
  for (int i = 0; i < 3; ++i) {
    addItem({Ctl::PushButton, buttonIds[i], buttons[i], {5, 6 + 19 * i, 38, 15}});
    onClicked(buttonIds[i], [this] { OnEnterAddress(); });
    fields_[static_cast<size_t>(i)] =
        addItem({Ctl::Custom, fieldIds[i], "", {49, 6 + 19 * i, 173, 16}},
                new CAddressEdit(i + 1, state_.recipients[static_cast<size_t>(i)], state_.service));
  }
  auto* book = addItem<QPushButton>({Ctl::PushButton, 1066, "Address Book", {227, 6, 49, 15}});
  auto* bookMenu = new QMenu(book);
  connect(bookMenu->addAction("&Telvora Address Book"), &QAction::triggered, this, [this] { OnTelvoraAddressBook(); });
  connect(bookMenu->addAction("&Auto-Dial Lists"), &QAction::triggered, this, [this] { OnAutoDialLists(); });
  book->setMenu(bookMenu);
  CAddressEdit::SetAutoDialPropertiesHook([](const AutoDialRecipient& r) { ShowAutoDialProperties(r); });
  addItem({Ctl::LText, plat::ui::IDC_STATIC, "Subject:", {5, 67, 38, 12}});
  addItem({Ctl::EditText, 1009, "", {49, 65, 173, 14}});
  addItem({Ctl::EditText, 1010, "", {5, 85, 271, 85}, plat::ui::es::Multiline});
  addItem({Ctl::LText, plat::ui::IDC_STATIC, "Attachments:", {5, 178, 44, 12}});
  attachments_ = addItem({Ctl::Custom, 1065, "", {49, 176, 135, 15}}, new CAttachmentCombo);
  addItem({Ctl::PushButton, 3, "Add...", {186, 176, 38, 15}});
  onClicked(3, [this] { OnChooseAttachments(); });
  addItem({Ctl::PushButton, 1068, "Edit List...", {227, 176, 49, 15}});
  onClicked(1068, [this] { OnEditAttachmentList(); });
  // The page's window exists from the page's creation, so that hand-overs
  // reach it as soon as its handle is known.
  hwnd_ = plat::ui::attachWindowHandle(this, "#32770",
                                       [this](plat::message::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                         // Only these messages reach HandleMessage. Another
                                         // message it is to handle must be added here too, or it
                                         // goes to the default procedure.
                                         if (m == plat::message::WM_COPYDATA || m == kReadAttachmentMessage ||
                                             m == plat::message::WM_USER || m == plat::message::WM_TIMER ||
                                             m == kWmDdeAck) {
                                           return HandleMessage(m, w, l);
                                         }
                                         return plat::message::defWindowProc(h, m, w, l);
                                       });
}

// The window procedure captured this page, so the handle is detached before the page goes.
SendFax::~SendFax() { plat::ui::detachWindowHandle(this); }

// Records this page's handle as the master session, which is where CheckSession sends later
// hand-overs and what ReleaseSession compares before it gives the role back. Names that came in
// before the page was initialised are added now.
void SendFax::onInitDialog() {
  state_.ownPage = hwnd_;
  WriteNumber(state_.key, value::kMasterSession, hwnd_);
  if (!pending_.empty() && pending_.front() != ' ') {
    for (const std::string& name : SplitAttachmentList(pending_)) appendAttachment(name);
  }
  pending_.clear();
}

void SendFax::appendAttachment(const std::string& name) {
  attachments_->addItem(QString::fromStdString(name));
  attachments_->setCurrentIndex(attachments_->count() - 1);
}

// Until the page is initialised the text is held back unsplit, and onInitDialog splits it later by
// the same rules.
void SendFax::AddAttachments(const std::string& text) {
  if (!initialised()) {
    pending_ = text;
    return;
  }
  for (const std::string& name : SplitAttachmentList(text)) appendAttachment(name);
}

std::vector<std::string> SendFax::Attachments() const {
  std::vector<std::string> out;
  for (int i = 0; i < attachments_->count(); ++i) out.push_back(attachments_->itemText(i).toStdString());
  return out;
}

// The result matters for a hand-over: 1 tells the sender that its text was taken, 0 that it was
// not. The other messages answer 0 whatever happens.
int64_t SendFax::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == plat::message::WM_COPYDATA) {
    const auto* data = reinterpret_cast<const plat::message::CopyData*>(lParam);
    if (!data || data->dwData != kHandOverTag) return 0;
    std::string text;
    if (data->lpData && data->cbData > 0) {
      // The byte count bounds the copy, so the data needs no terminator. If there is one, the text
      // ends at it: six bytes holding a.tif and a zero give a five-character name.
      text.assign(static_cast<const char*>(data->lpData), data->cbData);
      if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    }
    AddAttachments(text);
    return 1;
  }
  // This message carries no text itself; the names are read from the registry value, which must be
  // written before the message is sent.
  if (message == kReadAttachmentMessage) {
    std::string text;
    if (state_.key.valid() && state_.key.queryString(value::kAttachment, text) == plat::registry::Result::Ok) {
      AddAttachments(text);
    }
    return 0;
  }
  if (message == plat::message::WM_TIMER) {
    // The timer shows the current frame and then steps on, 0 to 5 and back to 0. Outside a send
    // progress_ is null and only the counter moves.
    if (progress_) progress_->ShowFrame(shared_.frame);
    shared_.frame = (shared_.frame + 1) % 6;
    return 0;
  }
  if (message == kWmDdeAck) {
    NoteDdeAck(static_cast<plat::message::HWND>(wParam));
    return 0;
  }
  if (message == plat::message::WM_USER && wParam == kEnableSendParam) {
    if (sheet() && sheet()->okButton()) sheet()->okButton()->setEnabled(true);
  }
  return 0;
}

// For each field, from holds the index of the first entry whose text is not in the field yet. Zero
// clears the field and writes the whole list; a count taken before new entries were added writes
// just those.
void SendFax::RefreshRecipientFields(const std::array<size_t, 3>& from) {
  for (size_t f = 0; f < 3; ++f) {
    CAddressEdit* field = fields_[f];
    RecipientList& list = state_.recipients[f];
    if (from[f] == 0) field->ClearField();
    const CAddressEdit::AppendBatch batch(*field);
    for (size_t i = from[f]; i < list.size(); ++i) {
      const std::string shown = GetRecipientDisplayText(list[i]);
      if (shown.empty()) continue;
      if (i > 0) field->AppendText("; ", false);
      // The start is taken after the separator, so first and last enclose the name alone, both
      // ends included. For "Ann; Bob" that is 0 to 2 and 5 to 7.
      const int32_t start = field->Length();
      field->AppendText(shown, list[i].resolved != 0);
      list[i].first = start;
      list[i].last = start + FieldLength(shown) - 1;
    }
    field->AppendText("", false);
  }
}

void SendFax::OnEnterAddress() {
  if (!state_.service) return;
  // Edits made by typing are brought into the entries first, so that the dialog starts from what
  // the fields show.
  for (CAddressEdit* f : fields_) ReconcileRecipients(f->Entries(), f->Text());
  CEnterAddressDlg dlg(*state_.service, state_.recipients, this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  for (CAddressEdit* f : fields_) f->SyncEntries();
  for (size_t i = 0; i < 3; ++i) state_.recipients[i] = dlg.m_lists[i];
  // The lists were replaced as a whole, so old positions mean nothing and all three fields are
  // written afresh.
  RefreshRecipientFields({0, 0, 0});
  for (CAddressEdit* f : fields_) f->SetModified(false);
}

void SendFax::OnTelvoraAddressBook() {
  if (!state_.service) return;
  CVornAddrArray chosen[3];
  if (state_.service->OpenRegularAddrBook(chosen) != 1) return;
  for (CAddressEdit* f : fields_) f->SyncEntries();
  std::array<size_t, 3> counts{};
  for (size_t i = 0; i < 3; ++i) {
    // The size is noted before the new entries go in, because it is the index at which
    // RefreshRecipientFields starts. With two entries present and two chosen, it writes entries 2
    // and 3.
    counts[i] = state_.recipients[i].size();
    for (const CVornAddr& a : chosen[i]) state_.recipients[i].push_back(RecipientEntry::FromAddress(a, true));
  }
  RefreshRecipientFields(counts);
  for (CAddressEdit* f : fields_) f->SetModified(false);
}

void SendFax::OnAutoDialLists() {
  CAutoDialBookDlg dlg(state_.autoDialIndex, this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  for (CAddressEdit* f : fields_) f->SyncEntries();
  // Auto-dial choices go to the first list only, so it is the only one reconciled here.
  ReconcileRecipients(fields_[0]->Entries(), fields_[0]->Text());
  AppendAutoDialRecipients(dlg.m_chosen);
  for (CAddressEdit* f : fields_) f->SetModified(false);
}

void SendFax::AppendAutoDialRecipients(const std::vector<AutoDialRecipient>& records) {
  RecipientList& list = state_.recipients[0];
  CAddressEdit* field = fields_[0];
  const size_t from = list.size();
  for (const AutoDialRecipient& r : records) {
    RecipientEntry e = RecipientEntry::FromAutoDial(r);
    // Marked as resolved because the record brings its own mail address; CollectRecipients would
    // otherwise report the entry and leave it out.
    e.resolved = 1;
    list.push_back(std::move(e));
  }
  if (list.size() == from) return;
  const CAddressEdit::AppendBatch batch(*field);
  for (size_t i = from; i < list.size(); ++i) {
    if (i > 0) field->AppendText("; ", false);
    const std::string shown = GetRecipientDisplayText(list[i]);
    const int32_t start = field->Length();
    field->AppendText(shown, true);
    list[i].first = start;
    list[i].last = start + FieldLength(shown) - 1;
  }
  field->AppendText("", false);
}

void SendFax::OnChooseAttachments() {
  plat::ui::FileDialog d;
  d.caption = "Choose Attachment";
  d.folder = lastFolder_;
  d.filter = kAttachmentFilter;
  d.multiSelect = true;
  const auto chosen = plat::ui::openFileNames(this, d);
  if (!chosen || chosen->paths.empty()) return;
  const std::string& first = chosen->paths.front();
  // Remembers the folder for the next time the dialog opens: C:\docs\a.doc leaves C:\docs. A name
  // without a separator leaves the remembered folder as it was.
  if (const size_t cut = first.find_last_of("\\/"); cut != std::string::npos) lastFolder_ = first.substr(0, cut);
  for (const std::string& p : chosen->paths) appendAttachment(p);
}

void SendFax::OnEditAttachmentList() {
  CEditAttachmentListDlg dlg(*attachments_);
  dlg.DoModal();
}

// Runs on the page's thread and returns only when the worker has ended. True means that the mail
// service accepted the fax; without a usable recipient it returns false before any thread or
// dialog exists.
bool SendFax::OnSend() {
  bool anyText = false;
  SendJob job;
  const auto title = std::string(kSessionTitle);
  const bool something = CollectRecipients(
      state_.recipients, state_.service, job,
      [&](const std::string& shown) {
        char text[512];
        // A long name is cut here: the buffer takes 511 characters and the terminator.
        std::snprintf(text, sizeof text, kFailedToResolve, shown.c_str());
        plat::ui::messageBox(this, text, title, plat::ui::mb::Ok);
      },
      [&](size_t f) {
        // CollectRecipients calls this before it reads the field's entries, so names resolved by
        // CheckNames still count in this send.
        if (!fields_[f]->Text().empty()) anyText = true;
        fields_[f]->CheckNames();
      },
      [&](const std::vector<std::string>& leftOut) {
        plat::ui::messageBox(this, CVornMapi::UnresolvedRecipientsText(leftOut), title, plat::ui::mb::Ok);
      });
  if (!something) {
    // If there was text in a field, its failure was a matter of resolving names, so the message
    // about a missing address is kept for three empty fields.
    if (!anyText) plat::ui::messageBox(this, kNoAddress, title, plat::ui::mb::Ok);
    return false;
  }
  // The job holds copies, so the worker never has to read a widget from its own thread.
  job.subject = GetDlgItem<QLineEdit>(1009)->text().toStdString();
  job.comment = GetDlgItem<QPlainTextEdit>(1010)->toPlainText().toStdString();
  job.attachments = Attachments();

  QTimer timer;
  connect(&timer, &QTimer::timeout, this, [this] { HandleMessage(plat::message::WM_TIMER, 47, 0); });
  timer.start(kSendTimerPeriod);
  QWidget* sheetWindow = sheet() ? static_cast<QWidget*>(sheet()) : window();
  // Events are pumped during the send, so an enabled sheet would let the user start a second one
  // or change the page meanwhile.
  sheetWindow->setEnabled(false);
  // The shared values are set before the dialog is built, because its constructor already reads
  // them for the status line.
  shared_.count = static_cast<uint16_t>(job.attachments.size());
  shared_.stop = false;
  if (!job.attachments.empty()) {
    shared_.current = 1;
  } else {
    shared_.contacting = true;
  }
  auto* dialog = new CSendProgressDlg(shared_, sheetWindow);
  progress_ = dialog;
  dialog->setEnabled(true);
  dialog->Create();
  // Painted at once, since no events are handled during the one-second sleep below.
  dialog->repaint();

  const plat::message::HWND owner = hwnd_;
  ConvertFunction convert = converter ? converter : [owner](const std::string& a, std::string& tiff) {
    return ConvertAttachmentToTiff(owner, a, tiff);
  };
  // The worker calls this, but the box must appear on the page's thread; the worker waits for the
  // answer there.
  AskFunction ask = [this, title](const std::string& attachment) {
    return askOnPageThread(this, [&] {
      return plat::ui::messageBox(this, RenderFailedQuestion(attachment), title,
                                  plat::ui::mb::YesNo | plat::ui::mb::IconQuestion) == plat::ui::id::Yes;
    });
  };
  std::atomic<bool> done{false};
  bool sent = false;
  CVornMapi* service = state_.service;
  // The lambda refers to locals of this function, so the join below must come before any return.
  // sent needs no lock, being read only after the join.
  std::thread worker([&] {
    if (service) sent = SendWorker(job, shared_, *service, owner, convert, ask);
    done = true;
  });
  // The loop that follows sleeps until an event comes, and setting done sends none. The 250 ms
  // timer wakes it, so the timer may be stopped only after the loop.
  QThread::msleep(1000);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  worker.join();
  timer.stop();
  // Cleared before the delete, so that a later WM_TIMER finds no dialog instead of a dead one.
  progress_ = nullptr;
  delete dialog;
  sheetWindow->setEnabled(true);
  // A fax that did not go stays on the page, so that the user can send it
  // again once the mail system answers.
  sent_ = sent;
  return sent;
}

// Gives the page as plain text: one line for each heading and attachment, an empty line, then the
// comment. The result is empty when the fax was sent or nothing was entered.
std::string SendFax::UnsentText() const {
  if (sent_) return "";
  // A field held in paragraphs is one line again.
  const auto line = [](std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
  };
  const char* names[3] = {"To", "Cc", "Bcc"};
  std::string head;
  bool typed = false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string text = line(fields_[i]->Text());
    typed = typed || !text.empty();
    head += std::string(names[i]) + ": " + text + "\n";
  }
  const std::string subject = line(GetDlgItem<QLineEdit>(1009)->text().toStdString());
  const std::string comment = GetDlgItem<QPlainTextEdit>(1010)->toPlainText().toStdString();
  head += "Subject: " + subject + "\n";
  // A hand-over before the page's first showing still waits in pending_.
  const std::vector<std::string> attachments = initialised() ? Attachments() : SplitAttachmentList(pending_);
  for (const std::string& a : attachments) head += "Attachment: " + a + "\n";
  // The headings are in the text by now even for an untouched page, so emptiness is judged by the
  // fields and not by head.
  if (!typed && subject.empty() && comment.empty() && attachments.empty()) return "";
  // The text ends with a line break without doubling one: "Hi" gets one, "Hi" with its own break
  // does not.
  return head + "\n" + comment + (comment.empty() || comment.back() == '\n' ? "" : "\n");
}

void SendFax::KeepUnsent() {
  const std::string text = UnsentText();
  // A second close of the same end keeps no copy of what was kept; what
  // was typed since (the forced end withdrawn meanwhile) is kept anew.
  if (text.empty() || text == kept_) return;
  const gatecommon::UnsentKeep kept = gatecommon::keepUnsent(
      "Telvora", "Fax", "txt", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  std::fprintf(stderr, "The session ends: the fax on the Send Fax page is not sent; its fields %s.\n",
               kept.told.c_str());
  // Flushed at once, because the process may be about to end.
  std::fflush(stderr);
  // Remembered only if a file was made, so a failed attempt is tried again at the next call.
  if (!kept.path.empty()) kept_ = text;
}

}  // namespace telvora
