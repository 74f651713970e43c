// The viewer command protocol's DDE client: one client instance and
// conversation per call, requests and pokes with their retries, and the
// start of a viewer program when none answers.
#include "protocol/dde_client.h"

#include <plat/dde.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>
#include <scribe/records.h>
#include <zelcmn/dde.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/gen.h"
#include "base/handles.h"
#include "protocol/viewer_protocol.h"
#include "base/wait_cursor.h"

namespace zel::ddeclient {

// Returns a reference to one object shared by the whole process. The values are read at the time
// of use, so a change takes effect from the next transaction, even in a session already open.
Limits& limits() {
  static Limits l;
  return l;
}

namespace {

namespace dde = plat::dde;

// One call's instance, string handles and conversation, ended on every path.
class Session {
 public:
  // The conversation ends before its string handles are freed, and the instance goes last because
  // the others belong to it. Handles still zero are skipped, so a session that stopped part-way
  // through open() or connect() ends the same way.
  ~Session() {
    if (conv_) client_.disconnect(conv_);
    if (service_) client_.freeStringHandle(service_);
    if (topic_) client_.freeStringHandle(topic_);
    client_.uninitialize();
  }

  // Initialises and makes the service and topic handles.
  int32_t open(const char* service) {
    if (client_.initialize() != dde::DMLERR_NO_ERROR) return ZEL_DDE_NO_INSTANCE;
    // A null or empty service name leaves the handle zero and ends in ZEL_DDE_NO_STRING. It must
    // not reach connect(), as DDEML reads a zero service as any server.
    service_ = service && *service ? client_.createStringHandle(service) : 0;
    topic_ = client_.createStringHandle(protocol::kTopic);
    return service_ && topic_ ? 0 : ZEL_DDE_NO_STRING;
  }
  // 0, 1903, or 1907 when this thread waits in a transaction already.
  int32_t connect() {
    // Needs a successful open(). It may be called again after a failure, which leaves conv_ zero;
    // startViewer relies on this to keep trying with the same handles.
    conv_ = client_.connect(service_, topic_);
    if (conv_) return 0;
    // The last error is read straight after the failed connect, before another call can replace
    // it.
    return client_.getLastError() == dde::DMLERR_REENTRANCY ? ZEL_DDE_REENTRANT : ZEL_DDE_NO_CONVERSATION;
  }

  // A request of `attempts` tries; the data in `out`.
  int32_t request(const std::string& item, uint32_t format, int attempts, std::vector<uint8_t>& out) {
    return transact(item, format, dde::XTYP_REQUEST, {}, attempts, &out);
  }
  // A poke of a text with its terminating zero.
  int32_t poke(const std::string& item, const std::string& text, int attempts) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    // The byte count includes the zero, so "0012" goes as 5 bytes and an empty text still sends
    // one.
    return transact(item, dde::CF_TEXT, dde::XTYP_POKE, std::span(bytes, text.size() + 1), attempts, nullptr);
  }

 private:
  int32_t transact(const std::string& item, uint32_t format, uint32_t type, std::span<const uint8_t> data,
                   int attempts, std::vector<uint8_t>* out) {
    const dde::HSZ hsz = client_.createStringHandle(item);
    if (!hsz) return ZEL_DDE_NO_ITEM;
    int32_t result = ZEL_DDE_FAILED;
    // Each try may wait for the whole transaction time-out: three tries at the default 10000 ms
    // can hold the caller for about 30 seconds. The loop is left by break, never by return, so
    // that the item's handle is freed below.
    for (int i = 0; i < attempts; ++i) {
      const dde::HDDEDATA h = client_.clientTransaction(data, conv_, hsz, format, type, limits().transactionMs);
      if (h) {
        result = 0;
        // Only a request gets a data handle that has to be read and freed. For a poke the non-zero
        // result just says that it was accepted.
        if (out) {
          // The first call, without a buffer, gives the size; the second copies the data.
          out->resize(client_.getData(h, nullptr, 0));
          client_.getData(h, out->data(), out->size());
          client_.freeDataHandle(h);
        }
        break;
      }
      // A transaction refused as re-entrant fails the same way again.
      if (client_.getLastError() == dde::DMLERR_REENTRANCY) {
        result = ZEL_DDE_REENTRANT;
        break;
      }
    }
    client_.freeStringHandle(hsz);
    return result;
  }

  dde::Client client_;
  dde::HSZ service_ = 0, topic_ = 0;
  dde::HCONV conv_ = 0;
};

// Opening pokes, and the requests that follow them in the same call, are sent once. A transaction
// that timed out here may still have been carried out by the viewer, so a repeated opening could
// open the image twice. The other requests and pokes get up to three tries.
constexpr int kOnce = 1, kRetried = 3;

// A session connected to the service, or the code why not.
int32_t connected(Session& s, const char* service) {
  if (int32_t r = s.open(service)) return r;
  return s.connect();
}

// Serves page numbers as well as counts. The tries cover the transaction only: a reply that
// arrives but cannot be read as a number fails at once.
int32_t requestCount(Session& s, const char* item, int attempts, uint32_t& value) {
  std::vector<uint8_t> data;
  if (int32_t r = s.request(item, plat::dde::CF_TEXT, attempts, data)) return r;
  return protocol::readCount(data, value) ? 0 : ZEL_DDE_FAILED;
}

// A packed DIB reply, checked against its size, in a new block with
// `extra` zero bytes after it.
int32_t dibBlock(const std::vector<uint8_t>& data, size_t extra, void** out) {
  // The checked size, not the length of the reply, decides how much is copied, so bytes that
  // follow the DIB are dropped. On success the caller owns the new block.
  const size_t size = protocol::checkedDibSize(data.data(), data.size());
  if (size == 0) return ZEL_DDE_FAILED;
  *out = protocol::globalCopy(std::span(data.data(), size), extra);
  return *out ? 0 : ZEL_DDE_NO_MEMORY;
}

// The count is asked in the same conversation, straight after the poke, so it belongs to the image
// just opened. A null path is sent as an empty text.
int32_t openTemp(Session& s, const char* path, uint32_t& count) {
  if (int32_t r = s.poke(protocol::kItemOpenTmpImage, path ? path : "", kOnce)) return r;
  return requestCount(s, protocol::kItemPageCountTmp, kOnce, count);
}

struct ViewerKind {
  const char* program;
  const char* mode;
};
// The caller's `kind` is an index into this table, so the order of the entries is part of the
// interface.
constexpr ViewerKind kKinds[] = {{"LumoView", "/Ov"}, {"LumoEdit", "/Oe"}, {"LumoView", "/Oc"}, {"LumoView", "/Os"}};

// Starts the viewer of the kind and connects once it takes input.
int32_t startViewer(Session& s, const char* service, const char* document, int32_t kind,
                    plat::process::Process& viewer) {
  // A kind outside 0 to 3 falls back to the first entry: both -1 and 4 start kind 0.
  const ViewerKind& k = kKinds[kind >= 0 && kind < 4 ? kind : 0];
  const std::string folder = gen::programFolder();
  // The document text is one argument: no shell and no splitting.
  const std::vector<std::string> args = {plat::path::join(folder, k.program), k.mode, std::string("/d") + service,
                                         document ? document : ""};
  plat::process::StartOptions options;
  options.currentFolder = folder;
  if (plat::process::Process::start(args, options, viewer) != plat::ipc::Result::Ok) return ZEL_DDE_NOT_STARTED;
  // A viewer that was started but cannot be reached is ended, so that a failed call does not leave
  // it running.
  const auto giveUp = [&] {
    viewer.terminate(plat::process::STILL_ACTIVE);
    return ZEL_DDE_NO_CONVERSATION;
  };
  if (!viewer.waitForInputIdle(limits().inputIdleMs).signalled()) return giveUp();
  // A program that takes input may not have its DDE service ready yet, hence the repeated tries.
  // With the defaults, 10 tries with 500 ms after each give it about 5 seconds. The code of a
  // single failed try is dropped; the caller sees ZEL_DDE_NO_CONVERSATION.
  for (int attempt = 0; attempt < limits().connectAttempts; ++attempt) {
    if (s.connect() == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(limits().retryPauseMs));
  }
  return giveUp();
}

// A retried request of a count or page number of a connected viewer.
int32_t requestValue(const char* service, const char* item, uint32_t* out) {
  if (out) *out = 0;
  Session s;
  if (int32_t r = connected(s, service)) return r;
  uint32_t n = 0;
  if (int32_t r = requestCount(s, item, kRetried, n)) return r;
  if (out) *out = n;
  return 0;
}

// A retried request of a page's packed DIB, copied into a new block with
// `extra` zero bytes after it.
int32_t requestDib(const char* service, const char* item, int32_t page, uint32_t format, size_t extra, void** dib) {
  if (dib) *dib = nullptr;
  // A missing output pointer is refused before any conversation is opened.
  if (!dib) return ZEL_DDE_NO_MEMORY;
  Session s;
  if (int32_t r = connected(s, service)) return r;
  std::vector<uint8_t> data;
  if (int32_t r = s.request(protocol::pageItem(item, page), format, kRetried, data)) return r;
  return dibBlock(data, extra, dib);
}

}  // namespace
}  // namespace zel::ddeclient

namespace {

using zel::ddeclient::Session;
namespace proto = zel::protocol;

template <typename T>
void clear(T* out) {
  if (out) *out = T{};
}

}  // namespace

NV_ENTRY int32_t ZelDdeOpenImage(const char* service, const char* document, int32_t kind, uint32_t* pageCount,
                                 HANDLE* process) {
  // Both outputs are cleared before the guarded part, so they hold zero however early the call
  // fails.
  clear(pageCount);
  clear(process);
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    Session s;
    if (int32_t r = s.open(service)) return r;
    // The result of connecting picks the path, so open() and connect() are called separately here.
    // A re-entrant refusal says nothing about whether a viewer is running, so none is started for
    // it.
    if (int32_t r = s.connect(); r == ZEL_DDE_REENTRANT) {
      return r;
    } else if (r == 0) {
      // A running viewer gets the document by poke; a started one has it on its command line and
      // needs no poke. For a running viewer `kind` has no effect and `process` stays null.
      if (int32_t r = s.poke(proto::kItemOpenImage, document ? document : "", zel::ddeclient::kOnce)) return r;
    } else {
      plat::process::Process viewer;
      if (int32_t r = zel::ddeclient::startViewer(s, service, document, kind, viewer)) return r;
      // The handle is stored before the page count is asked, so a failing count returns an error
      // with the handle already set.
      if (process) *process = zel::handles::hold(std::move(viewer));
    }
    uint32_t count = 0;
    if (int32_t r = zel::ddeclient::requestCount(s, proto::kItemPageCount, zel::ddeclient::kOnce, count)) return r;
    if (pageCount) *pageCount = count;
    return 0;
  });
}

NV_ENTRY int32_t ZelDdeOpenTmpImage(const char* service, const char* path, uint32_t* pageCount) {
  clear(pageCount);
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    zel::WaitCursor wait;
    Session s;
    if (int32_t r = zel::ddeclient::connected(s, service)) return r;
    uint32_t count = 0;
    if (int32_t r = zel::ddeclient::openTemp(s, path, count)) return r;
    if (pageCount) *pageCount = count;
    return 0;
  });
}

NV_ENTRY int32_t ZelDdeCloseImage(const char* service, int32_t number) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    Session s;
    if (int32_t r = zel::ddeclient::connected(s, service)) return r;
    return s.poke(proto::kItemClose, std::to_string(number), zel::ddeclient::kRetried);
  });
}

NV_ENTRY int32_t ZelDdeGetTotalPageCount(const char* service, uint32_t* count) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY),
                            [&] { return zel::ddeclient::requestValue(service, proto::kItemPageCount, count); });
}

NV_ENTRY int32_t ZelDdeGetCurrentPageNo(const char* service, uint32_t* page) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY),
                            [&] { return zel::ddeclient::requestValue(service, proto::kItemCurrentPage, page); });
}

NV_ENTRY int32_t ZelDdeSetCurrentPageNo(const char* service, int32_t page) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    Session s;
    if (int32_t r = zel::ddeclient::connected(s, service)) return r;
    char text[16];
    // The number is padded to at least four digits: 7 goes as "0007", 12345 as it is. The longest
    // value, "-2147483648", takes 12 bytes with its zero and fits.
    std::snprintf(text, sizeof text, "%04ld", long(page));
    return s.poke(proto::kItemSetCurrentPage, text, zel::ddeclient::kRetried);
  });
}

NV_ENTRY int32_t ZelDdeGetImagePath(const char* service, char* path, uint32_t size) {
  // The buffer is emptied first, if it has room for the zero, so a failed call does not leave an
  // old path in it.
  if (path && size) *path = 0;
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    Session s;
    if (int32_t r = zel::ddeclient::connected(s, service)) return r;
    std::vector<uint8_t> data;
    if (int32_t r = s.request(proto::kItemImagePath, plat::dde::CF_TEXT, zel::ddeclient::kRetried, data)) return r;
    plat::text::copyToBuffer(path, size,
                             plat::text::terminatedText(reinterpret_cast<const char*>(data.data()), data.size()));
    return 0;
  });
}

NV_ENTRY int32_t ZelDdeGetDibits(const char* service, int32_t page, void** dib) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&] {
    return zel::ddeclient::requestDib(service, proto::kItemPageDib, page, plat::dde::CF_DIB, 1, dib);
  });
}

NV_ENTRY int32_t ZelDdeGetThumbDibits(const char* service, int32_t page, void** dib) {
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&] {
    // The thumbnail is asked for as CF_TEXT although the reply is a packed DIB; dibBlock checks
    // the bytes as a DIB whatever the format.
    return zel::ddeclient::requestDib(service, proto::kItemThumb, page, plat::dde::CF_TEXT, 0, dib);
  });
}

NV_ENTRY int32_t ZelDdeGetThumbDibFromTmp(const char* service, const char* path, int32_t page, void** dib) {
  clear(dib);
  return plat::guardedEntry(int32_t(ZEL_DDE_NO_MEMORY), [&]() -> int32_t {
    if (!dib) return ZEL_DDE_NO_MEMORY;
    zel::WaitCursor wait;
    Session s;
    if (int32_t r = zel::ddeclient::connected(s, service)) return r;
    uint32_t count = 0;
    if (int32_t r = zel::ddeclient::openTemp(s, path, count)) return r;
    // The page is checked against the count just received, before the thumbnail is asked for. With
    // 5 pages, 0 to 5 pass and 6 gives ZEL_DDE_PAGE_BEYOND.
    if (page < 0 || uint32_t(page) > count) return ZEL_DDE_PAGE_BEYOND;
    std::vector<uint8_t> data;
    if (int32_t r = s.request(proto::pageItem(proto::kItemThumbTmp, page), plat::dde::CF_TEXT, zel::ddeclient::kOnce,
                              data)) {
      return r;
    }
    return zel::ddeclient::dibBlock(data, 0, dib);
  });
}
