// Recipients from the mail address book, through Simple MAPI or the
// session object.
#include <faxtools/dial_string.h>
#include <dispatcher/mail_recipients.h>

#include <plat/library.h>
#include <plat/mapi.h>
#include <plat/mapi_profile.h>

namespace dispatcher {

namespace pm = plat::mapi;

std::string textAfterAt(std::string_view text) {
  const size_t at = text.find('@');
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

std::string addressEntryField(const AddressEntry& entry, uint32_t tag) { return entry.field(tag).value_or(""); }

namespace {

bool listHolds(const TwinRows& rows, const std::string& number) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows.shown(i, 0) == number) return true;
  return false;
}

void addRow(TwinRows& rows, const std::string& number, const std::string& name, const std::string& company) {
  rows.append({number, name, company}, {number, name, company});
}

// The Simple MAPI path: sign-on, the address dialog, each pick checked.
MailImport importSimpleMapi(TwinRows& target, const std::string& library, const std::string& title,
                            MailPrompts& prompts) {
  const plat::Library mapi = plat::Library::load(library);
  const auto logon = mapi.function<pm::LPMAPILOGON>("MAPILogon");
  const auto logoff = mapi.function<pm::LPMAPILOGOFF>("MAPILogoff");
  const auto address = mapi.function<pm::LPMAPIADDRESS>("MAPIAddress");
  const auto freeBuffer = mapi.function<pm::LPMAPIFREEBUFFER>("MAPIFreeBuffer");
  if (!logon || !logoff || !address || !freeBuffer) {
    prompts.noMailSystem();
    return MailImport::NoSystem;
  }
  pm::LHANDLE session = 0;
  if (logon(0, nullptr, nullptr, pm::MAPI_LOGON_UI, 0, &session) != pm::SUCCESS_SUCCESS) return MailImport::Cancelled;
  pm::ULONG count = 0;
  pm::MapiRecipDesc* picked = nullptr;
  std::string caption = title;
  const pm::ULONG shown = address(session, 0, caption.data(), 1, nullptr, 0, nullptr, 0, 0, &count, &picked);
  // Only a success goes on: a cancel, and any failure, add nothing.
  MailImport result = shown == pm::SUCCESS_SUCCESS ? MailImport::Added
                      : shown == pm::MAPI_USER_ABORT ? MailImport::Cancelled
                                                     : MailImport::Failed;
  for (pm::ULONG i = 0; result == MailImport::Added && i < count; ++i) {
    const pm::MapiRecipDesc& r = picked[i];
    std::string number = textAfterAt(r.lpszAddress ? r.lpszAddress : "");
    const std::string name = r.lpszName ? r.lpszName : "";
    if (!isDialString(number)) {
      prompts.numberInvalid();
      result = MailImport::Refused;
      break;
    }
    number = filterDialString(number);
    if (listHolds(target, number)) {
      prompts.duplicate(name, number);
      result = MailImport::Refused;
      break;
    }
    addRow(target, number, name, "");
  }
  freeBuffer(picked);
  logoff(session, 0, 0, 0);
  return result;
}

}  // namespace

MailImport importSessionRecipients(TwinRows& target, MailSession& session, const std::string& title,
                                   MailPrompts& prompts) {
  if (!session.logon()) return MailImport::Cancelled;
  auto entries = session.addressBook(title);
  MailImport result = entries && !entries->empty() ? MailImport::Added : MailImport::Cancelled;
  for (size_t i = 0; result == MailImport::Added && i < entries->size(); ++i) {
    const AddressEntry& e = *(*entries)[i];
    const std::string name = addressEntryField(e, kPrDisplayName), company = addressEntryField(e, kPrCompanyName);
    std::string number = addressEntryField(e, kPrPrimaryFax);
    if (number.empty()) number = addressEntryField(e, kPrBusinessFax);
    if (number.empty()) number = addressEntryField(e, kPrHomeFax);
    if (listHolds(target, number)) {
      prompts.duplicate(name, number);
      result = MailImport::Refused;
      break;
    }
    addRow(target, number, name, company);
  }
  // The session is closed also after a refused pick.
  session.logoff();
  return result;
}

MailImport importMapiRecipients(TwinRows& target, const MailLayer& layer, const std::string& addressBookTitle,
                                MailPrompts& prompts) {
  int error = 0;
  std::unique_ptr<MailSession> session = layer.createSession ? layer.createSession(error) : nullptr;
  if (!session) {
    if (error == kCannotCreateObject || !layer.createSession) prompts.noMailSystem();
    return MailImport::NoSystem;
  }
  if (session->applicationName() == pm::kSessionApplicationName) {
    session.reset();
    return importSimpleMapi(target, layer.simpleMapiLibrary, addressBookTitle, prompts);
  }
  session.reset();
  if (!layer.createSession) return MailImport::NoSystem;
  session = layer.createSession(error);
  if (!session) return MailImport::NoSystem;
  return importSessionRecipients(target, *session, addressBookTitle, prompts);
}

namespace {

// This platform's session object: it only names itself.
class PlatformSession : public MailSession {
 public:
  std::string applicationName() const override { return pm::kSessionApplicationName; }
  bool logon() override { return false; }
  std::optional<std::vector<std::unique_ptr<AddressEntry>>> addressBook(const std::string&) override {
    return std::nullopt;
  }
  void logoff() override {}
};

}  // namespace

MailLayer platformMailLayer() {
  MailLayer layer;
  layer.createSession = [](int& error) -> std::unique_ptr<MailSession> {
    error = 0;
    return std::make_unique<PlatformSession>();
  };
  return layer;
}

}  // namespace dispatcher
