#pragma once
// The source manager's state: one session per application that opened the
// manager (its identity's Id and its window), the sources each has open, and
// the manager's own condition code.  Everything runs on the applications'
// user-interface thread, as TWAIN prescribes; a source may call back into
// the manager (DAT_NULL notices) in the middle of one of its own triplets.
#include <plat/library.h>
#include <plat/twain.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace plat::twain {

// The message that carries a source's notice to the application's window:
// wParam the notice (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK), lParam
// the source's Id.  A number of the range of registered messages.
inline constexpr uint32_t kNoticeMessage = 0xC7A1;

// One data source library as the manager lists it.
struct SourceEntry {
  std::string file;
  TW_IDENTITY identity{};  // Id 0: not open
};

struct OpenSource {
  TW_UINT32 id = 0;
  SourceEntry entry;
  Library library;
  DSENTRYPROC dsEntry = nullptr;
};

struct AppSession {
  TW_UINT32 appId = 0;
  uint32_t window = 0;
  std::list<OpenSource> sources;
  std::vector<SourceEntry> listed;  // the list of the last MSG_GETFIRST
  size_t nextListed = 0;
};

struct Manager {
  std::list<AppSession> sessions;
  TW_UINT32 lastId = 0;
  TW_UINT16 condition = TWCC_SUCCESS;

  AppSession* session(TW_UINT32 appId);
  TW_UINT32 newId() { return ++lastId; }
};

Manager& manager();

// The sources of the sources folders with their identities (each library is
// loaded only to ask DAT_IDENTITY / MSG_GET).
std::vector<SourceEntry> listSources(TW_IDENTITY* app);

// The user's choice among the sources: the index, or nothing when cancelled.
std::optional<size_t> chooseSource(const std::vector<SourceEntry>& sources, size_t selected, uint32_t ownerWindow);

}  // namespace plat::twain
