/*
 * Wraps plat::ipc mutexes, events and file mappings in named objects whose calls return 1 for
 * success and 0 for failure. Mutex and Event build their platform object through makeObject and
 * hand it to SyncObject::Adopt, which alone fills handle_; an object holds one handle at a time
 * and needs Close before it can be created or opened again. SharMap puts a version and size head
 * in front of its memory and guards that head with a named mutex. The security and version classes
 * answer from small in-process structures, and creation goes through them to build a descriptor
 * first.
 */
#include <conduit/SyncObjects.h>

#include "error_map.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

using conduit_detail::okOrSetError;

namespace {

// Null comes back both for a null input and for a failed allocation, so a caller that gets null
// cannot tell the two apart.
std::unique_ptr<char[]> copyOfName(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s);
  std::unique_ptr<char[]> p(new (std::nothrow) char[n + 1]);
  if (p) std::memcpy(p.get(), s, n + 1);
  return p;
}

// The descriptor that every create call builds on NT and frees once the
// object exists (the platform's objects keep no descriptor of their own).
struct ScopedNullDacl {
  void* sd = nullptr;
  // Starts at 1 so that a system on which no descriptor is built counts as success.
  int ok = 1;
  ScopedNullDacl() {
    if (OSVersion::IsNT4OrLater()) {
      // The helper writes the block to sd by reference and does not keep it, so this struct owns
      // it. If initialization fails after the allocation, the destructor still frees the block.
      SD helper;
      ok = helper.InitSDwithNullDACL(sd);
    }
  }
  ~ScopedNullDacl() { SD::FreeSD(sd); }
};

// A new platform object made by `make`: fails while a handle is held, and
// on NT builds the open descriptor that creations pass.
template <class Obj, class Make>
std::unique_ptr<plat::ipc::Waitable> makeObject(bool held, bool secured, Make make) {
  // Refusing here, before anything is built, keeps a second create or open from replacing a live
  // handle.
  if (held) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Lives until the function returns, so the descriptor outlasts the call to make. If it cannot be
  // built, no platform object is made.
  std::optional<ScopedNullDacl> attributes;
  if (secured) {
    attributes.emplace();
    if (!attributes->ok) return nullptr;
  }
  std::unique_ptr<Obj> object(new (std::nothrow) Obj);
  if (!object) {
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!okOrSetError(make(*object))) return nullptr;
  return object;
}

}  // namespace

// ---- SyncObject

int SyncObject::Adopt(std::unique_ptr<plat::ipc::Waitable> handle, const char* name) {
  // A null handle means that makeObject failed. Returning before SetName leaves the present name
  // and handle as they were, so a refused second create does not disturb the object already held.
  // A failed name copy does not fail the call: the handle is adopted with a null name.
  if (!handle) return 0;
  SetName(name);
  handle_ = std::move(handle);
  return 1;
}

SyncObject::SyncObject() = default;
SyncObject::~SyncObject() = default;

void SyncObject::SetName(const char* name) { name_ = copyOfName(name); }
void SyncObject::DeleteName() { name_.reset(); }

// Succeeds with nothing held as well, so it can be repeated. Afterwards handle_ is null and the
// object can be created or opened anew.
int SyncObject::Close() {
  if (handle_) handle_.reset();
  DeleteName();
  return 1;
}

// ---- Mutex

Mutex::Mutex() = default;
Mutex::~Mutex() { Mutex::Close(); }

int Mutex::Close() { return SyncObject::Close(); }

int Mutex::CreateNew(const char* name) { return CreateNew(name, 0); }

int Mutex::CreateNew(const char* name, int initialOwner) {
  return Adopt(makeObject<plat::ipc::Mutex>(handle_ != nullptr, true,
                                            [&](plat::ipc::Mutex& m) {
                                              return plat::ipc::Mutex::createNew(name ? name : "", initialOwner != 0, m);
                                            }),
               name);
}

// Unlike CreateNew this goes through create(), and it has no way to ask for initial ownership:
// false is fixed.
int Mutex::Create(const char* name) {
  return Adopt(makeObject<plat::ipc::Mutex>(handle_ != nullptr, true,
                                            [&](plat::ipc::Mutex& m) {
                                              return plat::ipc::Mutex::create(name ? name : "", false, m);
                                            }),
               name);
}

// Passes false for `secured`, as opening creates nothing that needs a descriptor. A null name
// fails as an invalid argument, whereas the create calls accept one.
int Mutex::Open(const char* name) {
  return Adopt(makeObject<plat::ipc::Mutex>(handle_ != nullptr, false,
                                            [&](plat::ipc::Mutex& m) {
                                              return name ? plat::ipc::Mutex::open(name, m)
                                                          : plat::ipc::Result::InvalidArgument;
                                            }),
               name);
}

int Mutex::Release() {
  if (!handle_) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  // The downcast holds because this class fills handle_ through makeObject<plat::ipc::Mutex>.
  // Another source of handles would have to keep to that type.
  return okOrSetError(static_cast<plat::ipc::Mutex*>(handle_.get())->release());
}

// ---- Event

Event::Event() = default;
Event::~Event() { Event::Close(); }

int Event::Close() { return SyncObject::Close(); }

// The event is manual-reset: a satisfied wait leaves it set, and it stays set until Reset is
// called.
int Event::CreateNew(const char* name) {
  return Adopt(makeObject<plat::ipc::Event>(handle_ != nullptr, true,
                                            [&](plat::ipc::Event& e) {
                                              return plat::ipc::Event::createNew(
                                                  name ? name : "", plat::ipc::Event::Reset::Manual, false, e);
                                            }),
               name);
}

int Event::Open(const char* name) {
  return Adopt(makeObject<plat::ipc::Event>(handle_ != nullptr, false,
                                            [&](plat::ipc::Event& e) {
                                              return name ? plat::ipc::Event::open(name, e)
                                                          : plat::ipc::Result::InvalidArgument;
                                            }),
               name);
}

// An event has no owner to give it up, so this succeeds even without a handle.
int Event::Release() { return 1; }

int Event::Set() {
  if (!handle_) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  return okOrSetError(static_cast<plat::ipc::Event*>(handle_.get())->set());
}

int Event::Reset() {
  if (!handle_) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  return okOrSetError(static_cast<plat::ipc::Event*>(handle_.get())->reset());
}

// ---- ObjectName
// Names are ANSI in a single-byte code page here, so no character spans two
// bytes and a cut never splits one.

ObjectName::ObjectName() = default;
ObjectName::ObjectName(const char* name) { SetName(name); }
// The bytes are copied as they are: the source was already cut to the same maximum_ and had its
// backslashes replaced.
ObjectName::ObjectName(const ObjectName& other) : maximum_(other.maximum_), name_(copyOfName(other.GetName())) {}
ObjectName::~ObjectName() = default;

void ObjectName::SetName(const char* name) {
  if (!name) name = "";
  size_t n = std::strlen(name);
  // maximum_ counts the terminator. With maximum_ 8, a name of 10 characters keeps its first 7.
  if (n > maximum_ - 1) n = maximum_ - 1;
  name_.reset(new (std::nothrow) char[n + 1]);
  // The old name is already gone at this point, so after a failed allocation the object has no
  // name and GetNameLen returns 0.
  if (!name_) return;
  std::memcpy(name_.get(), name, n);
  name_[n] = '\0';
  AssertChars();
}

// Joins into a fresh buffer, so a failed allocation leaves the old name whole and the suffix may
// point into it. The result is cut like SetName's: with maximum_ 8, "abcde" += "xyz" has n = 8
// lowered to 7, takes 5 characters from the old name and 2 from the suffix, and gives "abcdexy".
ObjectName& ObjectName::operator+=(const char* suffix) {
  if (!suffix) return *this;
  size_t have = name_ ? std::strlen(name_.get()) : 0;
  size_t add = std::strlen(suffix);
  size_t n = have + add;
  if (n > maximum_ - 1) n = maximum_ - 1;
  std::unique_ptr<char[]> joined(new (std::nothrow) char[n + 1]);
  if (!joined) return *this;
  size_t fromOld = have < n ? have : n;
  if (fromOld) std::memcpy(joined.get(), name_.get(), fromOld);
  if (n > fromOld) std::memcpy(joined.get() + fromOld, suffix, n - fromOld);
  joined[n] = '\0';
  name_ = std::move(joined);
  AssertChars();
  return *this;
}

uint32_t ObjectName::GetNameLen() const { return name_ ? static_cast<uint32_t>(std::strlen(name_.get())) : 0; }
void ObjectName::DeleteName() { name_.reset(); }

// Replaces each backslash with a dot in place, so the length is unchanged, and returns 0 if it
// replaced one. "a\b" becomes "a.b" with result 0.
int ObjectName::AssertChars() {
  int clean = 1;
  if (!name_) return clean;
  for (char* p = name_.get(); *p; ++p) {
    if (*p == '\\') {
      *p = '.';
      clean = 0;
    }
  }
  return clean;
}

// ---- SharMap

namespace {
// Lies at the very start of the mapped memory and is read by each process that opens the map, so
// its layout must match on both sides. Its 8 bytes are taken out of what GetMem and GetSize offer.
struct SharMapHead {
  uint32_t version;
  uint32_t size;
};
}  // namespace

// A failure to create the lock is not reported here; it shows later, when Lock finds no handle and
// returns 0.
SharMap::SharMap() { InitLock(); }
SharMap::~SharMap() {
  Close();
  UninitLock();
}

int SharMap::InitLock() { return generalLock_.Create(SHARMAP_GENERAL_LOCK_NAME); }
int SharMap::UninitLock() { return generalLock_.Close(); }

// Waits without a time limit, so a holder that keeps the mutex blocks the callers in every process
// sharing it.
int SharMap::Lock() {
  if (!generalLock_.GetHandle()) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  return plat::ipc::wait(*generalLock_.GetHandle(), plat::ipc::INFINITE).signalled() ? 1 : 0;
}

int SharMap::Unlock() { return generalLock_.Release(); }

void SharMap::SetName(const char* name) { name_ = copyOfName(name); }
void SharMap::DeleteName() { name_.reset(); }

// Rounds up to whole pages, with at least one. The sum is done in 64 bits because it can pass the
// 32-bit range: with 4096-byte pages 0 gives 4096, 5000 gives 8192, and 0xFFFFFFFF would give
// 0x100000000, so it is held at 0xFFFFFFFF, which is no page multiple.
uint32_t SharMap::CorrectSize(uint32_t size) {
  uint64_t page = plat::ipc::pageSize();
  uint64_t pages = size == 0 ? 1 : (uint64_t{size} + page - 1) / page;
  uint64_t bytes = pages * page;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

int SharMap::MapView() { return okOrSetError(mapping_.map(view_)); }

int SharMap::CreateNew(const char* name, uint32_t size) {
  if (mapping_) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  SetName(name);
  uint32_t bytes = CorrectSize(size);
  // GetMem and GetSize read the head under this same lock, so while it is held they cannot see a
  // version without its size.
  Lock();
  int ok = 0;
  {
    ScopedNullDacl attributes;
    if (attributes.ok && okOrSetError(plat::ipc::FileMapping::createNew(name ? name : "", bytes, mapping_)) &&
        MapView()) {
      auto* head = reinterpret_cast<SharMapHead*>(view_.data());
      head->version = CONDUIT_VERSION;
      // Stores the whole rounded size, head included; GetSize subtracts the head again.
      head->size = bytes;
      ok = 1;
    }
  }
  // Unlock can set an error of its own, so the one from the creation is saved first and put back
  // afterwards.
  uint32_t err = plat::GetLastError();
  Unlock();
  plat::SetLastError(err);
  return ok;
}

// Does not look at the head: a map of another version still opens, and the mismatch shows as null
// from GetMem and 0 from GetSize.
int SharMap::Open(const char* name) {
  if (mapping_ || !name) {
    plat::SetLastError(mapping_ ? plat::winerr::ERROR_INVALID_HANDLE : plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  SetName(name);
  if (!okOrSetError(plat::ipc::FileMapping::open(name, mapping_))) {
    DeleteName();
    return 0;
  }
  if (!MapView()) {
    // Without this the next Open would find mapping_ held and be refused.
    mapping_.close();
    DeleteName();
    return 0;
  }
  return 1;
}

// Ends the view before the mapping beneath it. Pointers obtained from GetMem are invalid from here
// on.
int SharMap::Close() {
  view_.unmap();
  mapping_.close();
  DeleteName();
  return 1;
}

// The lock covers the version check alone. It is released before the pointer is returned, so
// callers must arrange their own locking for the contents.
void* SharMap::GetMem() {
  if (!view_) return nullptr;
  Lock();
  auto* head = reinterpret_cast<const SharMapHead*>(view_.data());
  void* mem = head->version == CONDUIT_VERSION ? view_.data() + sizeof(SharMapHead) : nullptr;
  Unlock();
  return mem;
}

uint32_t SharMap::GetSize() {
  if (!view_) return 0;
  Lock();
  auto* head = reinterpret_cast<const SharMapHead*>(view_.data());
  // The stored size sits in shared memory, so it is checked before use: the lower bound keeps the
  // subtraction from wrapping, the upper one keeps the result inside this view. A head size of
  // 4096 yields 4088.
  uint32_t size = head->version == CONDUIT_VERSION && head->size >= sizeof(SharMapHead) &&
                          head->size <= view_.size()
                      ? head->size - static_cast<uint32_t>(sizeof(SharMapHead))
                      : 0;
  Unlock();
  return size;
}

// ---- DelayLoader

DelayLoader::DelayLoader() = default;
DelayLoader::~DelayLoader() = default;

int DelayLoader::LoadLib(const char* name) {
  // The first library loaded stays: later calls succeed without looking at the name.
  if (library_) return 1;
  if (!name) return 0;
  library_ = plat::Library::load(name);
  return library_ ? 1 : 0;
}

void* DelayLoader::GetProcAddr(const char* name) { return library_ ? library_.symbol(name) : nullptr; }

// ---- The security stand-ins

struct CONDUIT_ACL {
  // A count only; no separate entries are stored.
  uint32_t entries;
  // The mask given for the latest entry; masks of an older list are not carried over.
  uint32_t access;
};

namespace {
// The dacl pointer is borrowed: freeing a descriptor releases this block and not the list it
// points to.
struct StandInDescriptor {
  uint8_t revision;
  uint8_t reserved;
  uint16_t control;  // 4: DACL present
  CONDUIT_ACL* dacl;
};
constexpr uint16_t kDaclPresentFlag = 4;
}  // namespace

AdvApi32DelayLoader::AdvApi32DelayLoader() = default;
AdvApi32DelayLoader::~AdvApi32DelayLoader() = default;

int AdvApi32DelayLoader::LoadLib(const char* name) { return DelayLoader::LoadLib(name); }
// The security functions are built into this library: there is no
// separate system library to bind.
int AdvApi32DelayLoader::LoadLib() { return 1; }

// Returns an error code, so success is ERROR_SUCCESS and not 1. The caller owns the new descriptor
// and releases it with SD::FreeSD; the list handed back is null.
uint32_t AdvApi32DelayLoader::GetSecurityInfo(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE, uint32_t, void**,
                                              void**, CONDUIT_ACL** dacl, CONDUIT_ACL**, void** descriptor) {
  if (!object) return plat::winerr::ERROR_INVALID_HANDLE;
  if (!descriptor) return plat::winerr::ERROR_INVALID_PARAMETER;
  auto* sd = static_cast<StandInDescriptor*>(std::calloc(1, sizeof(StandInDescriptor)));
  if (!sd) return plat::winerr::ERROR_NOT_ENOUGH_MEMORY;
  sd->revision = SECURITY_DESCRIPTOR_REVISION;
  *descriptor = sd;
  if (dacl) *dacl = nullptr;
  return plat::winerr::ERROR_SUCCESS;
}

// Keeps nothing from its list arguments, so the caller may free them straight after the call.
uint32_t AdvApi32DelayLoader::SetSecurityInfo(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE, uint32_t, void*,
                                              void*, CONDUIT_ACL*, CONDUIT_ACL*) {
  // The platform's objects are the user's own; their access cannot widen.
  return object ? plat::winerr::ERROR_SUCCESS : plat::winerr::ERROR_INVALID_HANDLE;
}

int AdvApi32DelayLoader::SetSecurityDescriptorDacl(void* descriptor, int present, CONDUIT_ACL* dacl, int) {
  if (!descriptor) return 0;
  auto* sd = static_cast<StandInDescriptor*>(descriptor);
  // The block must first have been given its revision, by InitializeSecurityDescriptor or
  // GetSecurityInfo.
  if (sd->revision != SECURITY_DESCRIPTOR_REVISION) return 0;
  sd->control = present ? kDaclPresentFlag : 0;
  sd->dacl = dacl;
  return 1;
}

int AdvApi32DelayLoader::GetAce(CONDUIT_ACL* acl, uint32_t index, void** ace) {
  // Entries have no storage of their own, so each valid index yields the list itself.
  if (!acl || !ace || index >= acl->entries) return 0;
  *ace = acl;
  return 1;
}

uint32_t AdvApi32DelayLoader::SetEntriesInAclA(uint32_t count, const char* trusteeName, uint32_t access,
                                               CONDUIT_ACL* old, CONDUIT_ACL** result) {
  if (count != 1 || !trusteeName || !result) return plat::winerr::ERROR_INVALID_PARAMETER;
  auto* acl = static_cast<CONDUIT_ACL*>(std::calloc(1, sizeof(CONDUIT_ACL)));
  if (!acl) return plat::winerr::ERROR_NOT_ENOUGH_MEMORY;
  // Builds a new list and neither changes nor frees the old one: an old list with 2 entries gives
  // one with 3. The caller frees the result.
  acl->entries = (old ? old->entries : 0) + 1;
  acl->access = access;
  *result = acl;
  return plat::winerr::ERROR_SUCCESS;
}

int AdvApi32DelayLoader::InitializeSecurityDescriptor(void* descriptor, uint32_t revision) {
  if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION) return 0;
  std::memset(descriptor, 0, sizeof(StandInDescriptor));
  static_cast<StandInDescriptor*>(descriptor)->revision = static_cast<uint8_t>(revision);
  return 1;
}

AdvApi32Base::AdvApi32Base() = default;
AdvApi32Base::~AdvApi32Base() = default;

SD::SD() = default;
SD::~SD() { FreeSD(descriptor_); }

void SD::FreeSD(void* descriptor) { std::free(descriptor); }

// Marks a DACL as present but null, which under Windows rules grants access to everyone. On
// failure after the allocation the block stays in `descriptor` for the caller to free.
int SD::InitSDwithNullDACL(void*& descriptor) {
  descriptor = std::calloc(1, sizeof(StandInDescriptor) < 20 ? 20 : sizeof(StandInDescriptor));
  if (!descriptor) {
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (!api_.InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) return 0;
  return api_.SetSecurityDescriptorDacl(descriptor, 1, nullptr, 0);
}

int SD::AllowAccessForWellknownGroup(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE type, const char* group,
                                     uint32_t) {
  if (!OSVersion::IsNT4OrLater()) return 1;
  // A repeated call replaces the descriptor of the one before, which would otherwise leak.
  FreeSD(descriptor_);
  descriptor_ = nullptr;
  dacl_ = nullptr;
  if (api_.GetSecurityInfo(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl_, nullptr,
                           &descriptor_) != plat::winerr::ERROR_SUCCESS)
    return 0;
  DAcl acl;
  CONDUIT_ACL* fresh = nullptr;
  if (!acl.AddAccessAllowedAceForWellknownGroup(group, 0x101F0000u, dacl_, &fresh)) return 0;
  int ok = api_.SetSecurityDescriptorDacl(descriptor_, dacl_ != nullptr, fresh, 0) &&
           api_.SetSecurityInfo(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, fresh, nullptr) ==
               plat::winerr::ERROR_SUCCESS;
  std::free(fresh);
  // descriptor_ outlives this call but the list was just freed, so the pointer to it is cleared.
  if (descriptor_) static_cast<StandInDescriptor*>(descriptor_)->dacl = nullptr;
  return ok;
}

DAcl::DAcl() = default;
DAcl::~DAcl() = default;

int DAcl::AddAccessAllowedAceForWellknownGroup(const char* name, uint32_t access, CONDUIT_ACL* old,
                                               CONDUIT_ACL** result) {
  if (!OSVersion::IsNT4OrLater()) return 1;
  CONDUIT_ACL* acl = nullptr;
  if (api_.SetEntriesInAclA(1, name, access, old, &acl) != plat::winerr::ERROR_SUCCESS) return 0;
  // With nowhere to hand the list over, it is freed here.
  if (!result) {
    std::free(acl);
    return 0;
  }
  *result = acl;
  return 1;
}

// ---- OSVersion

namespace {
// Fixed values for an NT system of version 5.0: IsNT4OrLater holds, while IsNT4 and IsWindows do
// not. The descriptor steps guarded by IsNT4OrLater therefore run.
struct StandInVersion {
  uint32_t platformId = VER_PLATFORM_WIN32_NT;
  uint32_t major = 5;
  uint32_t minor = 0;
};
constexpr StandInVersion kThisSystemVersion{};
}  // namespace

int OSVersion::IsNT4OrLater() {
  return kThisSystemVersion.platformId == VER_PLATFORM_WIN32_NT && kThisSystemVersion.major > 3;
}
int OSVersion::IsNT4() { return kThisSystemVersion.platformId == VER_PLATFORM_WIN32_NT && kThisSystemVersion.major == 4; }
int OSVersion::IsWindows() { return kThisSystemVersion.platformId == VER_PLATFORM_WIN32_WINDOWS; }
int OSVersion::IsWindows95() { return IsWindows() && kThisSystemVersion.minor == 0; }
int OSVersion::IsWindows98() { return IsWindows() && kThisSystemVersion.minor != 0; }
uint32_t OSVersion::GetPlatformId() { return kThisSystemVersion.platformId; }
