// The exported entries, and the binding of the fax protocol library when
// the library is loaded.
#include "stream.h"

#include <mfp/settings.h>

#include <plat/export.h>
#include <plat/library.h>
#include <plat/path.h>

#include <cstdio>
#include <memory>

namespace {

struct Bridge {
  plat::Library proto;
  std::unique_ptr<faxbridge::Stream> stream;
  // The stream goes before the protocol library it calls.
  ~Bridge() {
    stream.reset();
    proto.unload();
  }
};

Bridge& TheBridge() {
  static Bridge bridge;
  return bridge;
}

template <class Body>
int streamEntry(Body&& body) {
  return plat::guardedEntry(0, [&]() -> int {
    faxbridge::Stream* s = TheBridge().stream.get();
    return s == nullptr ? 0 : body(*s);
  });
}

bool bindProto(Bridge& b) {
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  char directory[261] = {};
  if (keys.subkey.empty() ||
      !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", directory, 261, "")) {
    std::fprintf(stderr, "FaxBridge: the device stack's key does not open\n");
    return false;
  }
  // Without a folder the bare name would go through a search.
  if (directory[0] == '\0') {
    std::fprintf(stderr, "FaxBridge: no program folder\n");
    return false;
  }
  // The library comes from the program folder only, never by a search.
  b.proto = plat::Library::load(plat::path::join(directory, "FaxProto.dll"));
  if (!b.proto) {
    std::fprintf(stderr, "FaxBridge: %s\n", b.proto.error().c_str());
    return false;
  }
  faxbridge::ProtoEntries e;
  if (!faxbridge::BindProto(b.proto, e)) {
    std::fprintf(stderr, "FaxBridge: the protocol library lacks an entry\n");
    b.proto.unload();
    return false;
  }
  b.stream = std::make_unique<faxbridge::Stream>(e);
  return true;
}

}  // namespace

NV_ENTRY int NvLibraryAttach() {
  return plat::guardedEntry(0, [] { return bindProto(TheBridge()) ? 1 : 0; });
}

NV_ENTRY int FaxOpen() {
  return streamEntry([](faxbridge::Stream& s) { return s.open(); });
}
NV_ENTRY int FaxClose() {
  return streamEntry([](faxbridge::Stream& s) { return s.close(); });
}
NV_ENTRY int FaxDataAvailable(uint32_t* count) {
  return streamEntry([&](faxbridge::Stream& s) { return s.dataAvailable(count); });
}
NV_ENTRY int FaxRead(uint8_t* buffer, uint32_t size, uint32_t* count) {
  return streamEntry([&](faxbridge::Stream& s) { return s.read(buffer, size, count); });
}
NV_ENTRY int FaxWrite(const uint8_t* data, int32_t length, uint32_t* count) {
  return streamEntry([&](faxbridge::Stream& s) { return s.write(data, length, count); });
}
// No caller in the system asks for a receive through the stream.
NV_ENTRY int FaxRcvReq() { return 1; }
