// The document area's drag and drop helpers: file-drop lists, safe file
// names and the drag-out worker.
#include <paperdesk/drop_files.h>
#include <plat/ui/mime_data.h>

#include <QMimeData>
#include <chrono>
#include <cstring>
#include <thread>

#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

namespace {
constexpr uint32_t kDropHead = 20;

// The paths' bytes as the addresses encode them, a name that is not UTF-8
// (one from an old disk) included.
std::vector<std::string> localFiles(const QMimeData* data) {
  return data ? plat::ui::takeLocalFiles(*data) : std::vector<std::string>{};
}
}  // namespace

bool IsDropFilesAvailable(const QMimeData* data) { return !localFiles(data).empty(); }

plat::memory::Global MakeDropFiles(const std::vector<std::string>& names) {
  size_t bytes = kDropHead + 1;
  for (const std::string& n : names) bytes += n.size() + 1;
  const plat::memory::Global block = plat::memory::globalAlloc(bytes);
  uint8_t* p = plat::memory::globalLock(block);
  if (!p) return 0;
  std::memset(p, 0, bytes);
  const uint32_t offset = kDropHead;
  std::memcpy(p, &offset, 4);
  size_t at = kDropHead;
  for (const std::string& n : names) {
    std::memcpy(p + at, n.data(), n.size());
    at += n.size() + 1;
  }
  return block;
}

bool GetDropFilesfromOLEGDataObject(const QMimeData* data, plat::memory::Global& out) {
  viewTrace("GetDropFilesfromOLEGDataObject");
  const std::vector<std::string> files = localFiles(data);
  out = files.empty() ? 0 : MakeDropFiles(files);
  return out != 0;
}

bool GetFileNameInDropFiles(plat::memory::Global list, uint32_t n, std::string& name) {
  viewTrace("GetFileNameInDropFiles");
  name.clear();
  const uint8_t* p = plat::memory::globalLock(list);
  const size_t size = plat::memory::globalSize(list);
  if (!p || n == 0 || size < kDropHead) return false;
  uint32_t offset = 0, wide = 0;
  std::memcpy(&offset, p, 4);
  std::memcpy(&wide, p + 16, 4);
  const size_t unit = wide ? 2 : 1;
  const auto at = [&](size_t i) -> uint16_t {
    uint16_t c = 0;
    std::memcpy(&c, p + i, unit);
    return c;
  };
  // Every read stays inside the block, whatever its offset and names say.
  size_t i = offset;
  for (uint32_t passed = 1; passed < n; ++passed) {
    if (i + unit > size || at(i) == 0) return false;
    while (i + unit <= size && at(i) != 0) i += unit;
    i += unit;
  }
  if (i + unit > size) return false;
  std::u16string wideName;
  for (; i + unit <= size && at(i) != 0; i += unit) {
    if (wide) wideName.push_back(char16_t(at(i)));
    else name.push_back(char(at(i)));
  }
  if (wide) name = QString::fromUtf16(wideName.data(), qsizetype(wideName.size())).toStdString();
  return !name.empty();
}

std::string SafeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  if (out.empty() || out == "." || out == "..") out = "_";
  return out;
}

bool IsSafeFileName(const std::string& name) { return SafeFileName(name) == name; }

uint32_t DragOutRenderThreadProc(DragOutRenderRequest* request) {
  if (!request || !request->target) return 0;
  using namespace plat::message;
  for (;;) {
    if (request->stop.load()) return 0;
    DragOutProbeReply reply;
    // The target answers from its drag loop; a bound keeps a hung target
    // from holding the worker past the stop flag.
    sendMessageTimeout(request->target, request->probeMessage, 0, reinterpret_cast<int64_t>(&reply), 1000);
    if (reply.done.load() && reply.info && *reply.info != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(request->probePauseMs));
  }
  for (uint32_t i = 0; i < request->documentCount && !request->stop.load(); ++i)
    postMessage(request->target, request->renderMessage, i, 0);
  return 0;
}

}  // namespace paperdesk
