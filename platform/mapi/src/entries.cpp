// The twelve Simple MAPI functions of MAPI32.so.  A session holds a profile
// and its password in this process only; the mail store functions answer
// that there is no store to read from.
#include <algorithm>
#include <cstring>
#include <plat/export.h>
#include <plat/mapi.h>
#include <plat/mapi_profile.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compose.h"
#include <plat/mapi/dialogs.h>
#include <plat/mapi/smtp_send.h>

namespace plat::mapi {
namespace {

struct Session {
  Profile profile;
  std::string password;
};

// Recipient arrays handed out to callers until MAPIFreeBuffer.
struct RecipBlock {
  std::vector<MapiRecipDesc> recips;
  std::deque<std::string> texts;
};

struct State {
  std::mutex mutex;
  std::map<LHANDLE, Session> sessions;
  LHANDLE next = 1;
  std::map<void*, std::unique_ptr<RecipBlock>> blocks;
};

State& state() {
  static State s;
  return s;
}

// A recipient array owned by the library; the caller frees it.
MapiRecipDesc* handOut(const std::vector<std::pair<ULONG, Party>>& parties) {
  auto block = std::make_unique<RecipBlock>();
  block->recips.resize(parties.empty() ? 1 : parties.size());
  for (size_t i = 0; i < parties.size(); ++i) {
    const std::string& name = block->texts.emplace_back(parties[i].second.name);
    const std::string& address = block->texts.emplace_back("SMTP:" + parties[i].second.address);
    block->recips[i] = MapiRecipDesc{
        0, parties[i].first, const_cast<char*>(name.c_str()), const_cast<char*>(address.c_str()), 0, nullptr};
  }
  MapiRecipDesc* out = block->recips.data();
  std::lock_guard lock(state().mutex);
  state().blocks[out] = std::move(block);
  return out;
}

bool findSession(LHANDLE handle, Session& out) {
  std::lock_guard lock(state().mutex);
  auto it = state().sessions.find(handle);
  if (it == state().sessions.end()) return false;
  out = it->second;
  return true;
}

// Fills the session from the profile: the password from the caller, the
// password file or the logon dialog; the dialog also completes the profile.
ULONG logon(ULONG_PTR ui, const char* profileName, const char* password, FLAGS flags, Session& s) {
  s.profile = readProfile(profileName);
  s.password = password ? password : "";
  bool needPassword = !s.profile.user.empty() && s.password.empty();
  if (needPassword && !s.profile.passwordFile.empty()) {
    if (readPasswordFile(s.profile.passwordFile, s.password) != PasswordFile::Ok) return MAPI_E_LOGON_FAILURE;
    needPassword = false;
  }
  if (s.profile.complete() && !needPassword) return SUCCESS_SUCCESS;
  if (!(flags & MAPI_LOGON_UI)) return MAPI_E_LOGON_FAILURE;
  Profile edited = s.profile;
  std::string typed = s.password;
  if (!runLogonDialog(ui, edited, typed)) return noUserInterface() ? MAPI_E_LOGON_FAILURE : MAPI_USER_ABORT;
  if (!edited.complete()) return MAPI_E_LOGON_FAILURE;
  if (typed.empty() && !edited.user.empty() &&
      (edited.passwordFile.empty() || readPasswordFile(edited.passwordFile, typed) != PasswordFile::Ok)) {
    return MAPI_E_LOGON_FAILURE;
  }
  // The completed profile is kept (without the password, which stays in the session).
  s.profile = edited;
  s.password = typed;
  writeProfile(s.profile);
  markInstalled();
  return SUCCESS_SUCCESS;
}

ULONG toParty(const MapiRecipDesc& r, Party& out) {
  std::string address = envelopeAddress(r.lpszAddress ? r.lpszAddress : "");
  // A recipient with no address is taken by its name when that is an address.
  if (address.empty() && r.lpszName) address = envelopeAddress(r.lpszName);
  if (address.empty() || address.find('@') == std::string::npos) return MAPI_E_UNKNOWN_RECIPIENT;
  out = Party{r.lpszName ? r.lpszName : "", address};
  return SUCCESS_SUCCESS;
}

// The user is told which recipient was left without an address: its name
// and what stood as its address, as they were given.
ULONG refuseUnaddressable(const std::string& name, const std::string& address) {
  std::string who;
  if (!name.empty()) who = "\"" + name + "\"";
  if (!address.empty() && address != name) who += (who.empty() ? "\"" + address + "\"" : " (" + address + ")");
  if (who.empty()) who = "without a name";
  noteRefusal("The recipient " + headerSafe(who).substr(0, 200) + " has no e-mail address; nothing was sent");
  return MAPI_E_UNKNOWN_RECIPIENT;
}

ULONG fromMessage(const MapiMessage& msg, Outgoing& m) {
  m.subject = msg.lpszSubject ? msg.lpszSubject : "";
  m.body = msg.lpszNoteText ? msg.lpszNoteText : "";
  if (msg.nRecipCount && !msg.lpRecips) return MAPI_E_INVALID_RECIPS;
  for (ULONG i = 0; i < msg.nRecipCount; ++i) {
    const MapiRecipDesc& r = msg.lpRecips[i];
    if (r.ulRecipClass == MAPI_ORIG) continue;
    if (r.ulRecipClass > MAPI_BCC) return MAPI_E_BAD_RECIPTYPE;
    Party p;
    if (toParty(r, p) != SUCCESS_SUCCESS)
      return refuseUnaddressable(r.lpszName ? r.lpszName : "", r.lpszAddress ? r.lpszAddress : "");
    (r.ulRecipClass == MAPI_TO ? m.to : r.ulRecipClass == MAPI_CC ? m.cc : m.bcc).push_back(p);
  }
  if (msg.nFileCount && !msg.lpFiles) return MAPI_E_ATTACHMENT_NOT_FOUND;
  for (ULONG i = 0; i < msg.nFileCount; ++i) {
    const MapiFileDesc& f = msg.lpFiles[i];
    if (!f.lpszPathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
    m.attachments.push_back(Attachment{f.lpszPathName, f.lpszFileName ? f.lpszFileName : ""});
  }
  return SUCCESS_SUCCESS;
}

ULONG validAddresses(Outgoing& m) {
  for (auto* list : {&m.to, &m.cc, &m.bcc}) {
    for (Party& p : *list) {
      const std::string typed = p.address;
      p.address = envelopeAddress(p.address);
      if (p.address.empty() || p.address.find('@') == std::string::npos) return refuseUnaddressable(p.name, typed);
    }
  }
  return SUCCESS_SUCCESS;
}

}  // namespace

}  // namespace plat::mapi

namespace pm = plat::mapi;

NV_ENTRY pm::ULONG MAPILogon(pm::ULONG_PTR ulUIParam, pm::LPSTR lpszProfileName, pm::LPSTR lpszPassword,
                             pm::FLAGS flFlags, pm::ULONG, pm::LHANDLE* lplhSession) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_INSUFFICIENT_MEMORY, [&]() -> pm::ULONG {
    if (!lplhSession) return pm::MAPI_E_FAILURE;
    *lplhSession = 0;
    pm::Session s;
    if (const pm::ULONG r = pm::logon(ulUIParam, lpszProfileName, lpszPassword, flFlags, s)) return r;
    std::lock_guard lock(pm::state().mutex);
    const pm::LHANDLE handle = pm::state().next++;
    pm::state().sessions[handle] = std::move(s);
    *lplhSession = handle;
    return pm::SUCCESS_SUCCESS;
  });
}

NV_ENTRY pm::ULONG MAPILogoff(pm::LHANDLE lhSession, pm::ULONG_PTR, pm::FLAGS, pm::ULONG) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, [&]() -> pm::ULONG {
    std::lock_guard lock(pm::state().mutex);
    return pm::state().sessions.erase(lhSession) ? pm::SUCCESS_SUCCESS : pm::MAPI_E_INVALID_SESSION;
  });
}

NV_ENTRY pm::ULONG MAPISendMail(pm::LHANDLE lhSession, pm::ULONG_PTR ulUIParam, pm::MapiMessage* lpMessage,
                                pm::FLAGS flFlags, pm::ULONG) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_INSUFFICIENT_MEMORY, [&]() -> pm::ULONG {
    pm::forgetRefusal();
    if (!lpMessage) return pm::MAPI_E_INVALID_MESSAGE;
    pm::Session s;
    if (lhSession == 0) {
      // No session: a logon for this message alone.
      if (const pm::ULONG r = pm::logon(ulUIParam, nullptr, nullptr, flFlags, s)) return r;
    } else if (!pm::findSession(lhSession, s)) {
      return pm::MAPI_E_INVALID_SESSION;
    }
    pm::Outgoing m;
    if (const pm::ULONG r = pm::fromMessage(*lpMessage, m)) return r;
    if (flFlags & pm::MAPI_DIALOG) {
      if (const pm::ULONG files = pm::checkAttachments(m)) return files;
      if (!pm::runSendForm(ulUIParam, m)) {
        return pm::noUserInterface() ? pm::MAPI_E_FAILURE : pm::MAPI_USER_ABORT;
      }
      if (const pm::ULONG r = pm::validAddresses(m)) return r;
    }
    return pm::sendSmtp(s.profile, s.password, m);
  });
}

// Handing files to the desktop's mail composer is not offered yet.
// The files go to the desktop's mail composer; the display names are not
// passed on (the composer shows the file names).
NV_ENTRY pm::ULONG MAPISendDocuments(pm::ULONG_PTR, pm::LPSTR lpszDelimChar, pm::LPSTR lpszFullPaths, pm::LPSTR,
                                     pm::ULONG) {
  return plat::guardedEntry<pm::ULONG>(
      pm::MAPI_E_FAILURE, [&]() -> pm::ULONG { return pm::composeDocuments(lpszDelimChar, lpszFullPaths); });
}

// There is no mail store: nothing to find, read, save or delete.
NV_ENTRY pm::ULONG MAPIFindNext(pm::LHANDLE, pm::ULONG_PTR, pm::LPSTR, pm::LPSTR, pm::FLAGS, pm::ULONG,
                                pm::LPSTR lpszMessageID) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, [&]() -> pm::ULONG {
    if (lpszMessageID) lpszMessageID[0] = 0;
    return pm::MAPI_E_NO_MESSAGES;
  });
}

NV_ENTRY pm::ULONG MAPIReadMail(pm::LHANDLE, pm::ULONG_PTR, pm::LPSTR, pm::FLAGS, pm::ULONG,
                                pm::MapiMessage** lppMessage) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, [&]() -> pm::ULONG {
    if (lppMessage) *lppMessage = nullptr;
    return pm::MAPI_E_INVALID_MESSAGE;
  });
}

NV_ENTRY pm::ULONG MAPISaveMail(pm::LHANDLE, pm::ULONG_PTR, pm::MapiMessage*, pm::FLAGS, pm::ULONG, pm::LPSTR) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, []() -> pm::ULONG { return pm::MAPI_E_NOT_SUPPORTED; });
}

NV_ENTRY pm::ULONG MAPIDeleteMail(pm::LHANDLE, pm::ULONG_PTR, pm::LPSTR, pm::FLAGS, pm::ULONG) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, []() -> pm::ULONG { return pm::MAPI_E_INVALID_MESSAGE; });
}

// The suite's own addition: why this thread's last MAPISendMail was
// refused, as a sentence naming what was refused (the mail server's answer,
// "The mail server refused the recipient <a@b>: 550 ...", or a recipient
// without an address), so that callers name the cause; 0 and an empty text
// when nothing was refused.
NV_ENTRY pm::ULONG NvMapiLastRefusal(char* buffer, pm::ULONG size) {
  return plat::guardedEntry<pm::ULONG>(0, [&]() -> pm::ULONG {
    if (!buffer || size == 0) return 0;
    const std::string text = pm::lastRefusal();
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<pm::ULONG>(n);
  });
}

// Also the suite's own: 1 when this thread's last MAPISendMail failed after
// the whole message went out without the server's answer, so that the
// message may have been delivered; 0 otherwise.
NV_ENTRY pm::ULONG NvMapiLastUnconfirmed() {
  return plat::guardedEntry<pm::ULONG>(0, []() -> pm::ULONG { return pm::lastUnconfirmed() ? 1 : 0; });
}

NV_ENTRY pm::ULONG MAPIFreeBuffer(void* pv) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_FAILURE, [&]() -> pm::ULONG {
    if (!pv) return pm::SUCCESS_SUCCESS;
    std::lock_guard lock(pm::state().mutex);
    return pm::state().blocks.erase(pv) ? pm::SUCCESS_SUCCESS : pm::MAPI_E_FAILURE;
  });
}

NV_ENTRY pm::ULONG MAPIAddress(pm::LHANDLE lhSession, pm::ULONG_PTR ulUIParam, pm::LPSTR lpszCaption,
                               pm::ULONG nEditFields, pm::LPSTR lpszLabels, pm::ULONG nRecips,
                               pm::MapiRecipDesc* lpRecips, pm::FLAGS, pm::ULONG, pm::ULONG* lpnNewRecips,
                               pm::MapiRecipDesc** lppNewRecips) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_INSUFFICIENT_MEMORY, [&]() -> pm::ULONG {
    if (lpnNewRecips) *lpnNewRecips = 0;
    if (lppNewRecips) *lppNewRecips = nullptr;
    pm::Session s;
    if (lhSession != 0 && !pm::findSession(lhSession, s)) return pm::MAPI_E_INVALID_SESSION;
    if (nEditFields > 4) return pm::MAPI_E_INVALID_EDITFIELDS;
    const int fields = nEditFields == 4 ? 3 : static_cast<int>(nEditFields);
    std::vector<pm::Party> lists[3];
    for (pm::ULONG i = 0; lpRecips && i < nRecips; ++i) {
      pm::Party p;
      const pm::ULONG cls = lpRecips[i].ulRecipClass;
      if (cls >= pm::MAPI_TO && cls <= pm::MAPI_BCC && pm::toParty(lpRecips[i], p) == pm::SUCCESS_SUCCESS) {
        lists[cls - 1].push_back(p);
      }
    }
    std::vector<std::string> labels;
    if (lpszLabels && fields == 1) labels.push_back(lpszLabels);
    if (!pm::runAddressDialog(ulUIParam, lpszCaption ? lpszCaption : "", fields, labels, lists)) {
      return pm::noUserInterface() ? pm::MAPI_E_FAILURE : pm::MAPI_USER_ABORT;
    }
    std::vector<std::pair<pm::ULONG, pm::Party>> out;
    for (pm::ULONG cls = 0; cls < 3; ++cls) {
      for (pm::Party& p : lists[cls]) {
        p.address = pm::envelopeAddress(p.address);
        if (p.address.find('@') == std::string::npos) return pm::MAPI_E_UNKNOWN_RECIPIENT;
        out.emplace_back(cls + 1, p);
      }
    }
    if (lppNewRecips) *lppNewRecips = pm::handOut(out);
    if (lpnNewRecips) *lpnNewRecips = static_cast<pm::ULONG>(out.size());
    return pm::SUCCESS_SUCCESS;
  });
}

NV_ENTRY pm::ULONG MAPIDetails(pm::LHANDLE lhSession, pm::ULONG_PTR ulUIParam, pm::MapiRecipDesc* lpRecip,
                               pm::FLAGS flFlags, pm::ULONG) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_INSUFFICIENT_MEMORY, [&]() -> pm::ULONG {
    pm::Session s;
    if (lhSession != 0 && !pm::findSession(lhSession, s)) return pm::MAPI_E_INVALID_SESSION;
    if (!lpRecip) return pm::MAPI_E_INVALID_RECIPS;
    pm::Party p{lpRecip->lpszName ? lpRecip->lpszName : "",
                pm::envelopeAddress(lpRecip->lpszAddress ? lpRecip->lpszAddress : "")};
    // Typed addresses have no store to write an edit back to: always read-only.
    (void)flFlags;
    if (!pm::runDetailsDialog(ulUIParam, p, false)) {
      return pm::noUserInterface() ? pm::MAPI_E_FAILURE : pm::MAPI_USER_ABORT;
    }
    return pm::SUCCESS_SUCCESS;
  });
}

NV_ENTRY pm::ULONG MAPIResolveName(pm::LHANDLE lhSession, pm::ULONG_PTR ulUIParam, pm::LPSTR lpszName,
                                   pm::FLAGS flFlags, pm::ULONG, pm::MapiRecipDesc** lppRecip) {
  return plat::guardedEntry<pm::ULONG>(pm::MAPI_E_INSUFFICIENT_MEMORY, [&]() -> pm::ULONG {
    if (lppRecip) *lppRecip = nullptr;
    pm::Session s;
    if (lhSession != 0 && !pm::findSession(lhSession, s)) return pm::MAPI_E_INVALID_SESSION;
    if (!lpszName || !lppRecip) return pm::MAPI_E_FAILURE;
    std::string name = lpszName;
    std::string address = pm::envelopeAddress(name);
    if (address.find('@') == std::string::npos) {
      // Not an address: with the dialog allowed, the user may type one.
      address.clear();
      if (!(flFlags & pm::MAPI_DIALOG)) return pm::MAPI_E_UNKNOWN_RECIPIENT;
      if (!pm::runResolveDialog(ulUIParam, name, address)) {
        return pm::noUserInterface() ? pm::MAPI_E_UNKNOWN_RECIPIENT : pm::MAPI_USER_ABORT;
      }
      address = pm::envelopeAddress(address);
      if (address.find('@') == std::string::npos) return pm::MAPI_E_UNKNOWN_RECIPIENT;
    } else {
      name = address;
    }
    *lppRecip = pm::handOut({{pm::MAPI_TO, pm::Party{name, address}}});
    return pm::SUCCESS_SUCCESS;
  });
}
