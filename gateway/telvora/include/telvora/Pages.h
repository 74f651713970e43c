#pragma once
// The pages of the send client's property sheet: Send Fax (recipient
// fields, subject, comment, attachments and the hand-over of later
// sessions), User (send options, the user's own codes), Fax Gateway (how a
// fax number reaches its gateway) and Auto-Dial List (the gateway names
// and their list files), with the Auto-Dial List entry dialog.
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/dialog.h>
#include <plat/ui/property_sheet.h>
#include <telvora/AddressEdit.h>
#include <telvora/AutoDialFiles.h>
#include <telvora/Recipients.h>
#include <telvora/SendWorker.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class CVornMapi;
class CCJListCtrl;
class QComboBox;
class QLineEdit;
class QTextEdit;

namespace telvora {

// The hand-over of a later session: WM_COPYDATA with this tag.
inline constexpr uint64_t kHandOverTag = 0xFEFE;
// Message 5121: read the value "Attachment"; WM_USER with 1033: enable Send.
inline constexpr uint32_t kReadAttachmentMessage = 5121;
inline constexpr uint64_t kEnableSendParam = 1033;

// The names of an attachment list text: split at "," (blanks, then double
// quotes trimmed), else at double quotes (blanks trimmed), else the whole
// text; nothing from a text that begins with a blank.
std::vector<std::string> SplitAttachmentList(const std::string& text);

// What the pages share: the mail service, the recipient lists, the
// auto-dial list index, the client key.
struct ClientState {
  CVornMapi* service = nullptr;
  std::array<RecipientList, 3> recipients;
  AutoDialListIndex autoDialIndex;
  plat::registry::Key key;
  // The handle of this process's Send Fax page, 0 until it initialises.
  plat::message::HWND ownPage = 0;
};

class CSendProgressDlg;
class CAttachmentCombo;

class SendFax : public plat::ui::PropertyPage {
 public:
  explicit SendFax(ClientState& state, QWidget* parent = nullptr);
  ~SendFax() override;

  void AddAttachments(const std::string& text);
  std::vector<std::string> Attachments() const;
  CAddressEdit* Field(int index) const { return fields_[static_cast<size_t>(index)]; }
  plat::message::HWND Handle() const { return hwnd_; }
  // The To..., Cc... and Bcc... buttons.
  void OnEnterAddress();
  // The Address Book button's "&Auto-Dial Lists" command, and what it
  // does with the chosen records: kind-2 entries at the end of To.
  void OnAutoDialLists();
  void AppendAutoDialRecipients(const std::vector<AutoDialRecipient>& records);
  // "Add..." and "Edit List..." of the attachment list.
  void OnChooseAttachments();
  void OnEditAttachmentList();
  // The Address Book button's "&Telvora Address Book" command.
  void OnTelvoraAddressBook();
  // Writes the fields again from their lists from these indexes.
  void RefreshRecipientFields(const std::array<size_t, 3>& from);
  // The page's window procedure (hand-over, attachment value, Send enable).
  int64_t HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam);

 protected:
  void onInitDialog() override;
  // Send: the other pages store their fields first (onBeforeSend).
  bool onApply() override {
    if (onBeforeSend) onBeforeSend();
    return OnSend();
  }

 public:
  // Collects the recipients, runs the worker while the page pumps
  // messages, and answers whether the fax went (false keeps the sheet open
  // with what was typed).
  bool OnSend();
  // What the page holds as a plain text the user can read back: the three
  // recipient fields, the subject and the attachments as header lines,
  // then the comment; "" when nothing was typed or the fax went.
  std::string UnsentText() const;
  // At a forced end: the fax not sent kept in a new file of the unsent
  // folder; stderr says where (or why it could not be kept).  Fields kept
  // already are not kept again.
  void KeepUnsent();
  SendShared& Shared() { return shared_; }
  CSendProgressDlg* Progress() const { return progress_; }
  std::function<void()> onBeforeSend;
  // The rendering of one attachment; empty: the hand-off to the gateway printer.
  ConvertFunction converter;

 private:
  void appendAttachment(const std::string& name);
  ClientState& state_;
  std::array<CAddressEdit*, 3> fields_{};
  CAttachmentCombo* attachments_ = nullptr;
  std::string pending_;
  std::string lastFolder_;
  plat::message::HWND hwnd_ = 0;
  SendShared shared_;
  CSendProgressDlg* progress_ = nullptr;
  bool sent_ = false;  // the fax went: nothing is left to keep
  std::string kept_;   // the text last kept in the unsent folder
};

class Options : public plat::ui::PropertyPage {
 public:
  explicit Options(ClientState& state, QWidget* parent = nullptr);
  void StoreOptions();

 protected:
  void onInitDialog() override;

 private:
  ClientState& state_;
};

class FaxGateway : public plat::ui::PropertyPage {
 public:
  explicit FaxGateway(ClientState& state, QWidget* parent = nullptr);

  void EnableGatewayControls(bool useDatabase);
  void EnableServerControls(bool enable);
  // Stores the fields and the mode; the step that runs whenever the page is
  // left, also when the sheet is cancelled.
  bool OnKillActive();
  void OnOfflineClicked();
  void OnDatabaseRadio();
  void OnDefaultRadio();
  void OnBrowseServer();
  void OnBrowseDatabase();
  void OnAccessCodes();
  void OnPinCodes();
  void OnClear();
  std::string FieldText(int id) const;
  void SetFieldText(int id, const std::string& text);

 protected:
  void onInitDialog() override;
  bool onApply() override { return OnKillActive(); }
  void onCancel() override;
  void hideEvent(QHideEvent* e) override;

 private:
  ClientState& state_;
  bool cancelling_ = false;
};

class CADGWTab;

class CAddAutoDialListDlg : public plat::ui::Dialog {
 public:
  CAddAutoDialListDlg(CADGWTab& page, std::string name, std::string listPath, QWidget* parent = nullptr);
  std::string m_strName, m_strPath;
  void OnBrowse();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CADGWTab& page_;
};

class CADGWTab : public plat::ui::PropertyPage {
 public:
  explicit CADGWTab(AutoDialListIndex& index, QWidget* parent = nullptr);

  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnColumnClick(int column);
  CCJListCtrl* List() const { return list_; }
  int EditedRow() const { return editedRow_; }
  // The sort directions, one per column, shared by the process.
  static bool& Ascending(int column);

 protected:
  void onInitDialog() override;

 private:
  void onRightClick(int row, const QPoint& global);
  AutoDialListIndex& index_;
  CCJListCtrl* list_ = nullptr;
  int editedRow_ = -1;
};

}  // namespace telvora
