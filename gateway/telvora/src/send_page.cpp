// The Send Fax page: recipient fields, subject, comment, the attachment
// list and the messages that later sessions and the printer's companion
// program send it.
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/Settings.h>

#include <plat/ui/window_handle.h>
#include <vornmapi/VornMapi.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace telvora {

namespace {

std::string_view trimChars(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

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

}  // namespace

std::vector<std::string> SplitAttachmentList(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty() || kAttachmentBlanks.find(text.front()) != std::string_view::npos) return names;
  if (text.find(',') != std::string::npos) {
    for (std::string_view piece : splitAt(text, ',')) {
      piece = trimChars(trimChars(piece, kAttachmentBlanks), "\"");
      if (!piece.empty()) names.emplace_back(piece);
    }
  } else if (text.find('"') != std::string::npos) {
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
  setFixedSize(520, 380);
  const char* buttons[3] = {"To...", "Cc...", "Bcc..."};
  const int buttonIds[3] = {1004, 1006, 1008};
  const int fieldIds[3] = {1003, 1005, 1007};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(buttons[i], this);
    b->setGeometry(10, 10 + 34 * i, 70, 26);
    addControl(buttonIds[i], b);
    connect(b, &QPushButton::clicked, this, [this] { OnEnterAddress(); });
    auto* f = new CAddressEdit(i + 1, state_.recipients[static_cast<size_t>(i)], state_.service, this);
    f->setGeometry(90, 10 + 34 * i, 320, 28);
    addControl(fieldIds[i], f);
    fields_[static_cast<size_t>(i)] = f;
  }
  auto* book = new QPushButton("Address Book", this);
  book->setGeometry(420, 10, 90, 26);
  addControl(1066, book);
  connect(book, &QPushButton::clicked, this, [this] { OnTelvoraAddressBook(); });
  auto* subjectLabel = new QLabel("Subject:", this);
  subjectLabel->setGeometry(10, 118, 70, 20);
  auto* subject = new QLineEdit(this);
  subject->setGeometry(90, 114, 320, 24);
  addControl(1009, subject);
  auto* comment = new QTextEdit(this);
  comment->setAcceptRichText(false);
  comment->setGeometry(10, 148, 500, 150);
  addControl(1010, comment);
  auto* attachLabel = new QLabel("Attachments:", this);
  attachLabel->setGeometry(10, 312, 80, 20);
  attachments_ = new QComboBox(this);
  attachments_->setGeometry(90, 308, 320, 26);
  addControl(1065, attachments_);
  // The page's window exists from the page's creation, so that hand-overs
  // reach it as soon as its handle is known.
  hwnd_ = plat::ui::attachWindowHandle(this, "#32770",
                                       [this](plat::message::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                         if (m == plat::message::WM_COPYDATA || m == kReadAttachmentMessage ||
                                             m == plat::message::WM_USER) {
                                           return HandleMessage(m, w, l);
                                         }
                                         return plat::message::defWindowProc(h, m, w, l);
                                       });
}

SendFax::~SendFax() { plat::ui::detachWindowHandle(this); }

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

int64_t SendFax::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == plat::message::WM_COPYDATA) {
    const auto* data = reinterpret_cast<const plat::message::CopyData*>(lParam);
    if (!data || data->dwData != kHandOverTag) return 0;
    std::string text;
    if (data->lpData && data->cbData > 0) {
      text.assign(static_cast<const char*>(data->lpData), data->cbData);
      if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    }
    AddAttachments(text);
    return 1;
  }
  if (message == kReadAttachmentMessage) {
    std::string text;
    if (state_.key.valid() && state_.key.queryString(value::kAttachment, text) == plat::registry::Result::Ok) {
      AddAttachments(text);
    }
    return 0;
  }
  if (message == plat::message::WM_USER && wParam == kEnableSendParam) {
    if (sheet() && sheet()->okButton()) sheet()->okButton()->setEnabled(true);
  }
  return 0;
}

void SendFax::RefreshRecipientFields(const std::array<size_t, 3>& from) {
  for (size_t f = 0; f < 3; ++f) {
    CAddressEdit* field = fields_[f];
    RecipientList& list = state_.recipients[f];
    if (from[f] == 0) field->ClearField();
    for (size_t i = from[f]; i < list.size(); ++i) {
      const std::string shown = GetRecipientDisplayText(list[i]);
      if (shown.empty()) continue;
      if (i > 0) field->AppendText("; ", false);
      const int32_t start = FieldLength(field->Text());
      field->AppendText(shown, list[i].resolved != 0);
      list[i].first = start;
      list[i].last = start + FieldLength(shown) - 1;
    }
    field->AppendText("", false);
  }
}

void SendFax::OnEnterAddress() {
  if (!state_.service) return;
  for (CAddressEdit* f : fields_) ReconcileRecipients(f->Entries(), f->Text());
  CEnterAddressDlg dlg(*state_.service, state_.recipients, this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  for (CAddressEdit* f : fields_) f->SyncEntries();
  for (size_t i = 0; i < 3; ++i) state_.recipients[i] = dlg.m_lists[i];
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
    counts[i] = state_.recipients[i].size();
    for (const CVornAddr& a : chosen[i]) state_.recipients[i].push_back(RecipientEntry::FromAddress(a, true));
  }
  RefreshRecipientFields(counts);
  for (CAddressEdit* f : fields_) f->SetModified(false);
}

}  // namespace telvora
