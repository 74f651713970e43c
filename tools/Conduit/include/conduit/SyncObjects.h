#pragma once
// The bottom layer of the tool IPC library: named mutexes, manual-reset
// events and shared maps over the platform's named kernel objects, the
// string class that forms object names, the security-descriptor helpers and
// the version tests.
//
// Every operation returns 1 for success and 0 for failure and leaves the
// reason in the thread's last-error value (plat/last_error.h); nothing
// throws.  Objects are reachable by the current user only; the descriptor
// helpers keep their interface but have nothing to open up.
#include <plat/export.h>
#include <plat/ipc.h>
#include <plat/library.h>

#include <cstdint>
#include <memory>

// Version word at the start of every structure kept in shared memory.
inline constexpr uint32_t CONDUIT_VERSION = 0x00010000;
// The machine-wide mutex that guards the creation of shared maps and the
// reading of their heads.
inline constexpr const char* SHARMAP_GENERAL_LOCK_NAME = "Conduit.SharMap.GeneralLock";

// A handle as the wrappers hand it out: the object a wait can be made on.
using CONDUIT_HANDLE = const plat::ipc::Waitable*;

class PLAT_EXPORT SyncObject {
 public:
  virtual ~SyncObject();
  virtual int CreateNew(const char* name) = 0;
  virtual int Open(const char* name) = 0;
  virtual int Release() = 0;
  virtual int Close();

  CONDUIT_HANDLE GetHandle() const { return handle_.get(); }
  const char* GetName() const { return name_.get(); }

  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;

 protected:
  SyncObject();
  void SetName(const char* name);
  void DeleteName();
  // Keeps a newly made object and its name; 0 for none.
  int Adopt(std::unique_ptr<plat::ipc::Waitable> handle, const char* name);

  std::unique_ptr<plat::ipc::Waitable> handle_;
  std::unique_ptr<char[]> name_;
};

class PLAT_EXPORT Mutex : public SyncObject {
 public:
  Mutex();
  ~Mutex() override;
  // Succeeds only for the creator of the name.
  int CreateNew(const char* name) override;
  int Open(const char* name) override;
  int Release() override;
  int Close() override;
  virtual int CreateNew(const char* name, int initialOwner);
  // Creates the mutex or opens the existing one.
  virtual int Create(const char* name);
};

// A manual-reset event, created reset.
class PLAT_EXPORT Event : public SyncObject {
 public:
  Event();
  ~Event() override;
  int CreateNew(const char* name) override;
  int Open(const char* name) override;
  int Release() override;
  int Close() override;
  int Set();
  int Reset();
};

// A kernel-object name: at most maximum - 1 bytes, every backslash turned
// into a dot.
class PLAT_EXPORT ObjectName {
 public:
  ObjectName();
  explicit ObjectName(const char* name);
  ObjectName(const ObjectName& other);
  virtual ~ObjectName();
  ObjectName& operator=(const ObjectName&) = delete;

  void SetName(const char* name);
  ObjectName& operator+=(const char* suffix);
  const char* GetName() const { return name_.get(); }
  uint32_t GetNameLen() const;
  void DeleteName();

 protected:
  int AssertChars();

 private:
  uint32_t maximum_ = 260;
  std::unique_ptr<char[]> name_;
};

// Named shared memory whose first 8 bytes are the head {version, size}.
class PLAT_EXPORT SharMap {
 public:
  SharMap();
  virtual ~SharMap();
  SharMap(const SharMap&) = delete;
  SharMap& operator=(const SharMap&) = delete;

  virtual int CreateNew(const char* name, uint32_t size);
  virtual int Open(const char* name);
  virtual int Close();
  // The usable memory after the head, and its size; null and 0 when the
  // head does not carry the version.
  virtual void* GetMem();
  virtual uint32_t GetSize();
  virtual const char* GetName() const { return name_.get(); }
  virtual int InitLock();
  virtual int UninitLock();
  virtual int Lock();
  virtual int Unlock();

  // The size raised to whole pages (0 gives one page; 0xFFFFFFFF when that
  // passes 32 bits).
  static uint32_t CorrectSize(uint32_t size);

 protected:
  int MapView();
  void SetName(const char* name);
  void DeleteName();

 private:
  std::unique_ptr<char[]> name_;
  plat::ipc::FileMapping mapping_;
  plat::ipc::MappedView view_;
  Mutex generalLock_;
};

// Loads a library by name once and resolves its entries.
class PLAT_EXPORT DelayLoader {
 public:
  DelayLoader();
  virtual ~DelayLoader();
  DelayLoader(const DelayLoader&) = delete;
  DelayLoader& operator=(const DelayLoader&) = delete;

 protected:
  virtual int LoadLib(const char* name);
  void* GetProcAddr(const char* name);

 private:
  plat::Library library_;
};

// The security descriptor of the stand-in: a 20-byte block whose first byte
// is the revision and whose flags say whether a DACL is present.  Objects
// of this system are the current user's alone, so the descriptor only
// travels through the calls that the objects' creators make.
struct CONDUIT_ACL;
enum CONDUIT_SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_KERNEL_OBJECT = 6 };
inline constexpr uint32_t SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr uint32_t DACL_SECURITY_INFORMATION = 4;

class PLAT_EXPORT AdvApi32DelayLoader : public DelayLoader {
 public:
  AdvApi32DelayLoader();
  ~AdvApi32DelayLoader() override;

  uint32_t GetSecurityInfo(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE type, uint32_t info, void** owner,
                           void** group, CONDUIT_ACL** dacl, CONDUIT_ACL** sacl, void** descriptor);
  uint32_t SetSecurityInfo(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE type, uint32_t info, void* owner,
                           void* group, CONDUIT_ACL* dacl, CONDUIT_ACL* sacl);
  int SetSecurityDescriptorDacl(void* descriptor, int present, CONDUIT_ACL* dacl, int defaulted);
  int GetAce(CONDUIT_ACL* acl, uint32_t index, void** ace);
  uint32_t SetEntriesInAclA(uint32_t count, const char* trusteeName, uint32_t access, CONDUIT_ACL* old,
                            CONDUIT_ACL** result);
  int InitializeSecurityDescriptor(void* descriptor, uint32_t revision);

 protected:
  int LoadLib(const char* name) override;
  virtual int LoadLib();
};

class PLAT_EXPORT AdvApi32Base {
 public:
  virtual ~AdvApi32Base();
  AdvApi32Base(const AdvApi32Base&) = delete;
  AdvApi32Base& operator=(const AdvApi32Base&) = delete;

 protected:
  AdvApi32Base();
  AdvApi32DelayLoader api_;
};

class PLAT_EXPORT SD : public AdvApi32Base {
 public:
  SD();
  ~SD() override;
  // A fresh descriptor with a present, null DACL; the caller frees it with
  // FreeSD.
  int InitSDwithNullDACL(void*& descriptor);
  static void FreeSD(void* descriptor);
  int AllowAccessForWellknownGroup(CONDUIT_HANDLE object, CONDUIT_SE_OBJECT_TYPE type, const char* group,
                                   uint32_t unused);

 private:
  void* descriptor_ = nullptr;
  CONDUIT_ACL* dacl_ = nullptr;
};

class PLAT_EXPORT DAcl : public AdvApi32Base {
 public:
  DAcl();
  ~DAcl() override;
  int AddAccessAllowedAceForWellknownGroup(const char* name, uint32_t access, CONDUIT_ACL* old,
                                           CONDUIT_ACL** result);
};

inline constexpr uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// The version tests.  This system reports itself as an NT of major version
// 5, so the callers take their NT roads.
class PLAT_EXPORT OSVersion {
 public:
  static int IsNT4OrLater();
  static int IsNT4();
  static int IsWindows();
  static int IsWindows95();
  static int IsWindows98();
  static uint32_t GetPlatformId();
};
