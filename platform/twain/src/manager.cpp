// DSM_Entry: the manager's own triplets, and every other triplet passed to
// the open source it is addressed to.
#include "manager.h"

#include <plat/export.h>
#include <plat/message.h>

#include <algorithm>
#include <cstring>

#include "source_files.h"

namespace plat::twain {

// Routes TWAIN triplets between applications and the data source libraries they open. The function
// entry sends a notice from a source to sourceNotice, a call with a destination to that open
// source's DS_Entry, and the rest to the manager's own handlers. One shared Manager holds the
// sessions, each with its window and open sources, and the last condition code. An application has
// to open the manager before its sources and close the sources before the manager; failWith and
// succeed record the condition that a later DAT_STATUS call reads.
Manager& manager() {
  static Manager m;
  return m;
}

// Null means id 0 or an id that is not registered. The pointer refers into the session list, so
// drop it once MSG_CLOSEDSM removes that session.
AppSession* Manager::session(TW_UINT32 appId) {
  if (appId == 0) return nullptr;
  for (AppSession& s : sessions) {
    if (s.appId == appId) return &s;
  }
  return nullptr;
}

// Loads each library found and asks it for its identity; a library without DS_Entry, or one whose
// answer is not TWRC_SUCCESS, is left out without an error.
std::vector<SourceEntry> listSources(TW_IDENTITY* app) {
  std::vector<SourceEntry> out;
  for (const std::string& file : sourceLibraries(sourceFolders())) {
    Library lib = Library::load(file);
    auto entry = lib.function<DSENTRYPROC>(kDsEntryName);
    if (!entry) continue;
    SourceEntry e;
    e.file = file;
    if (entry(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &e.identity) != TWRC_SUCCESS) continue;
    // A listed source has no id yet; openSource gives one out. The texts come from another module,
    // so each is held to 33 characters by forcing the last of its 34 bytes to zero.
    e.identity.Id = 0;
    e.identity.Manufacturer[sizeof(TW_STR32) - 1] = 0;
    e.identity.ProductFamily[sizeof(TW_STR32) - 1] = 0;
    e.identity.ProductName[sizeof(TW_STR32) - 1] = 0;
    e.identity.Version.Info[sizeof(TW_STR32) - 1] = 0;
    out.push_back(e);
  }
  return out;
}

namespace {

TW_UINT16 failWith(TW_UINT16 condition) {
  manager().condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 succeed() {
  manager().condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

std::string_view productNameOf(const TW_IDENTITY& id) {
  return std::string_view(id.ProductName, strnlen(id.ProductName, sizeof(TW_STR32)));
}

// The index of the source with the product name, or of the default source
// (the one kept in the settings, else the first) for an empty name; -1 when none fits.
long pickSource(const std::vector<SourceEntry>& list, std::string_view name) {
  if (list.empty()) return -1;
  std::string wanted = name.empty() ? defaultSourceName() : std::string(name);
  for (size_t i = 0; i < list.size(); ++i) {
    if (productNameOf(list[i].identity) == wanted) return long(i);
  }
  // A kept default that is not in the list falls back to entry 0, while a name the caller gave
  // must match exactly or yields -1.
  return name.empty() ? 0 : -1;
}

TW_UINT16 parentTriplet(TW_IDENTITY* app, TW_UINT16 msg, void* data) {
  Manager& m = manager();
  if (msg == MSG_OPENDSM) {
    if (m.session(app->Id)) return failWith(TWCC_SEQERROR);
    uint32_t window = data ? *static_cast<const uint32_t*>(data) : 0;
    if (!message::isWindow(window)) return failWith(TWCC_BADVALUE);
    AppSession s;
    s.appId = m.newId();
    s.window = window;
    app->Id = s.appId;
    m.sessions.push_back(std::move(s));
    return succeed();
  }
  if (msg == MSG_CLOSEDSM) {
    AppSession* s = m.session(app->Id);
    // Closing is refused while a source is still open, since removing the session would drop its
    // OpenSource records without sending MSG_CLOSEDS.
    if (!s || !s->sources.empty()) return failWith(TWCC_SEQERROR);
    TW_UINT32 id = s->appId;
    m.sessions.remove_if([id](const AppSession& x) { return x.appId == id; });
    return succeed();
  }
  return failWith(TWCC_BADPROTOCOL);
}

TW_UINT16 openSource(AppSession& s, TW_IDENTITY* app, TW_IDENTITY* wanted) {
  Manager& m = manager();
  std::vector<SourceEntry> list = listSources(app);
  long at = pickSource(list, productNameOf(*wanted));
  if (at < 0) return failWith(TWCC_NODS);
  const SourceEntry& entry = list[size_t(at)];
  for (const OpenSource& o : s.sources) {
    if (o.entry.file == entry.file) return failWith(TWCC_SEQERROR);
  }
  OpenSource& o = s.sources.emplace_back();
  o.entry = entry;
  o.library = Library::load(entry.file);
  o.dsEntry = o.library.function<DSENTRYPROC>(kDsEntryName);
  if (!o.dsEntry) {
    s.sources.pop_back();
    return failWith(TWCC_OPERATIONERROR);
  }
  o.id = m.newId();
  // The id goes into the caller's identity before MSG_OPENDS, so the source already sees it, and
  // can send notices under it, during that call.
  o.entry.identity.Id = o.id;
  *wanted = o.entry.identity;
  DSENTRYPROC ds = o.dsEntry;
  if (ds(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, wanted) == TWRC_SUCCESS) return succeed();
  // The source refused: keep its reason as the manager's own condition.
  TW_STATUS status{};
  TW_UINT16 condition = TWCC_OPERATIONERROR;
  if (ds(app, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS && status.ConditionCode != TWCC_SUCCESS) {
    condition = status.ConditionCode;
  }
  // The id is copied first because remove_if destroys the record that o refers to.
  TW_UINT32 id = o.id;
  s.sources.remove_if([id](const OpenSource& x) { return x.id == id; });
  wanted->Id = 0;
  return failWith(condition);
}

TW_UINT16 closeSource(AppSession& s, TW_IDENTITY* app, TW_IDENTITY* which) {
  auto it =
      std::find_if(s.sources.begin(), s.sources.end(), [which](const OpenSource& o) { return o.id == which->Id; });
  if (it == s.sources.end()) return failWith(TWCC_NODS);
  TW_UINT16 rc = it->dsEntry(app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, which);
  // A source that refuses to close stays in the list, and its return code goes to the application
  // with the manager's condition unchanged.
  if (rc != TWRC_SUCCESS) return rc;
  TW_UINT32 id = it->id;
  s.sources.remove_if([id](const OpenSource& x) { return x.id == id; });
  return succeed();
}

void copyListed(const SourceEntry& e, TW_IDENTITY* out) { *out = e.identity; }

TW_UINT16 identityTriplet(AppSession& s, TW_IDENTITY* app, TW_UINT16 msg, TW_IDENTITY* id) {
  if (!id) return failWith(TWCC_BADVALUE);
  switch (msg) {
    case MSG_GETFIRST:
      s.listed = listSources(app);
      s.nextListed = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      // The walk uses the list stored by MSG_GETFIRST, which falls through to deliver entry 0.
      // With two sources, the third call gives TWRC_ENDOFLIST.
      if (s.nextListed >= s.listed.size()) return TWRC_ENDOFLIST;
      copyListed(s.listed[s.nextListed++], id);
      return succeed();
    case MSG_GETDEFAULT: {
      std::vector<SourceEntry> list = listSources(app);
      long at = pickSource(list, {});
      if (at < 0) return failWith(TWCC_NODS);
      copyListed(list[size_t(at)], id);
      return succeed();
    }
    case MSG_USERSELECT: {
      std::vector<SourceEntry> list = listSources(app);
      if (list.empty()) return failWith(TWCC_NODS);
      long at = pickSource(list, productNameOf(*id));
      // An unknown name preselects the default; the list is not empty here, so the index cannot be
      // -1.
      if (at < 0) at = pickSource(list, {});
      std::optional<size_t> chosen = chooseSource(list, size_t(at), s.window);
      if (!chosen) {
        manager().condition = TWCC_SUCCESS;
        return TWRC_CANCEL;
      }
      copyListed(list[*chosen], id);
      storeDefaultSourceName(productNameOf(id[0]));
      return succeed();
    }
    case MSG_OPENDS: return openSource(s, app, id);
    case MSG_CLOSEDS: return closeSource(s, app, id);
    default: return failWith(TWCC_BADPROTOCOL);
  }
}

// A notice of a source (DAT_NULL) goes to its application's window.
TW_UINT16 sourceNotice(TW_IDENTITY* source, TW_IDENTITY* app, TW_UINT16 msg) {
  if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK) return failWith(TWCC_BADPROTOCOL);
  // Here the roles are swapped: the origin is the source, and the destination is the application
  // whose session gets the notice.
  AppSession* s = app ? manager().session(app->Id) : nullptr;
  if (!s) return failWith(TWCC_BADDEST);
  bool open =
      std::any_of(s->sources.begin(), s->sources.end(), [source](const OpenSource& o) { return o.id == source->Id; });
  if (!open) return failWith(TWCC_BADPROTOCOL);
  if (message::postMessage(s->window, kNoticeMessage, msg, int64_t(source->Id)) != message::Result::Ok) {
    return failWith(TWCC_OPERATIONERROR);
  }
  return succeed();
}

TW_UINT16 sourceTriplet(AppSession& s, TW_IDENTITY* app, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                        void* data) {
  auto it = std::find_if(s.sources.begin(), s.sources.end(), [dest](const OpenSource& o) { return o.id == dest->Id; });
  if (it == s.sources.end()) return failWith(TWCC_BADDEST);
  if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT && data) {
    auto* event = static_cast<TW_EVENT*>(data);
    const auto* m = static_cast<const message::Msg*>(event->pEvent);
    // This matches what sourceNotice posted: wParam holds the notice and lParam the source's id.
    // With sources 5 and 6 open, a notice from 5 is answered here when the call is addressed to 5;
    // addressed to 6, it passes on to that source's DS_Entry.
    if (m && m->message == kNoticeMessage && m->hwnd == s.window && m->lParam == int64_t(it->id)) {
      event->TWMessage = static_cast<TW_UINT16>(m->wParam);
      return TWRC_DSEVENT;
    }
  }
  return it->dsEntry(app, dg, dat, msg, data);
}

TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  if (!origin) return failWith(TWCC_BADPROTOCOL);
  // Checked before the session lookup because in a notice dest is the application, not a source.
  if (dg == DG_CONTROL && dat == DAT_NULL) return sourceNotice(origin, dest, msg);
  Manager& m = manager();
  if (dest) {
    AppSession* s = m.session(origin->Id);
    if (!s) return failWith(TWCC_SEQERROR);
    return sourceTriplet(*s, origin, dest, dg, dat, msg, data);
  }
  if (dg != DG_CONTROL) return failWith(TWCC_BADPROTOCOL);
  // Handled before the session check, since MSG_OPENDSM is what creates the session.
  if (dat == DAT_PARENT) return parentTriplet(origin, msg, data);
  AppSession* s = m.session(origin->Id);
  if (!s) return failWith(TWCC_SEQERROR);
  if (dat == DAT_IDENTITY) return identityTriplet(*s, origin, msg, static_cast<TW_IDENTITY*>(data));
  if (dat == DAT_STATUS && msg == MSG_GET) {
    if (!data) return failWith(TWCC_BADVALUE);
    // Reading the condition clears it, so a second MSG_GET straight after returns TWCC_SUCCESS.
    static_cast<TW_STATUS*>(data)->ConditionCode = m.condition;
    m.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  return failWith(TWCC_BADPROTOCOL);
}

}  // namespace
}  // namespace plat::twain

NV_ENTRY TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                             TW_MEMREF pData) {
  return plat::guardedEntry(TWRC_FAILURE, [&] { return plat::twain::entry(pOrigin, pDest, DG, DAT, MSG, pData); });
}
