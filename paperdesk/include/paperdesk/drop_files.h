#pragma once
// What the document area needs of drag and drop: the file-drop list of a
// drop (a block of a 20-byte head whose first word is the offset of the
// names and whose word at 16 says they are 16-bit characters; names end in
// a zero, a second zero ends the list), the drag-out worker that paces the
// writing of the dragged documents' copies, and the one rule that makes a
// document's name safe as a file name.
#include <plat/global_memory.h>
#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QMimeData;

namespace paperdesk {

// The drag offers local files (file: URLs of this machine).
bool IsDropFilesAvailable(const QMimeData* data);
// The drag's local files as a file-drop list (the caller frees it).
bool GetDropFilesfromOLEGDataObject(const QMimeData* data, plat::memory::Global& out);
// A file-drop list of these names (8-bit names).
plat::memory::Global MakeDropFiles(const std::vector<std::string>& names);
// Name n (from 1) of the list; false with an empty name for 0 and for n
// beyond the last.
bool GetFileNameInDropFiles(plat::memory::Global list, uint32_t n, std::string& name);

// A document's name as a file name: "/", NUL and control characters
// become "_", and "", "." and ".." become "_" (the rename check refuses
// what this would change).
std::string SafeFileName(const std::string& name);
bool IsSafeFileName(const std::string& name);

// The drag-out worker's request, kept by the document area for the drag.
inline constexpr uint32_t UM_DRAGOUT_RENDER = plat::message::WM_USER + 324;
inline constexpr uint32_t UM_DRAGOUT_PROBE = plat::message::WM_USER + 325;
struct DragOutRenderRequest {
  std::atomic<uint32_t> stop{0};
  plat::message::HWND target = 0;
  uint32_t renderMessage = UM_DRAGOUT_RENDER;
  uint32_t probeMessage = UM_DRAGOUT_PROBE;
  uint32_t documentCount = 0;
  uint32_t probePauseMs = 20;  // between probes of a target not yet ready
};
// The reply the probe's handler fills: `info` points at the drag-out
// clipboard information, whose first word is not 0 once it is prepared.
struct DragOutProbeReply {
  std::atomic<uint32_t> done{0};
  const uint32_t* info = nullptr;
};
// The worker: probes the target until it is ready (or the stop flag ends
// it), then posts one render message per document while not stopped.
uint32_t DragOutRenderThreadProc(DragOutRenderRequest* request);

}  // namespace paperdesk
