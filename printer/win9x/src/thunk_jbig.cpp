// The JBIG entry of the first build: the caller's control block is copied,
// pointed at the library's work memory and the flow function, and coded by
// QTXJBIG.  The work memory is the library's own, so compressions run one
// at a time: a second caller waits until the first step returns.
#include <qtxjbig/qtxjbig.h>
#include <qtxthk/qtxthk.h>

#include <cstring>
#include <mutex>

namespace {

struct JbigThunkWork {
  std::mutex busy;
  uint8_t line1[8192];
  uint8_t line2[8192];
  uint8_t statistics[2048];
  JbigFlow1632 callerFlow = nullptr;
};

JbigThunkWork& jbigThunkWork() {
  static JbigThunkWork w;
  return w;
}

// The coder's call-back: the old half sees a copy of the block and may
// change it (a new Command, fresh room); the changes go back to the coder.
void jbigThunkFlow(PACK32CSTR* rec) {
  JbigThunkWork& w = jbigThunkWork();
  PACK32CSTR copy;
  std::memcpy(&copy, rec, sizeof copy);
  if (w.callerFlow != nullptr) w.callerFlow(&copy, copy.lpCBuff);
  std::memcpy(rec, &copy, sizeof copy);
}

}  // namespace

NV_ENTRY uint32_t JbigCodec1632(PACK32CSTR* block, uint8_t* coded, uint8_t* line, uint32_t callerValue,
                                JbigFlow1632 flow) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (block == nullptr) return 0;
    JbigThunkWork& w = jbigThunkWork();
    std::lock_guard lock(w.busy);
    PACK32CSTR copy;
    std::memcpy(&copy, block, sizeof copy);
    copy.lpCBuff = coded;
    copy.lpIBuff = line;
    copy.lpWork1 = w.line1;
    copy.lpWork2 = w.line2;
    copy.lpContext = w.statistics;
    copy.CallBack = jbigThunkFlow;
    std::memcpy(copy.UserData + 8, &callerValue, 4);
    w.callerFlow = flow;
    const uint32_t result = CMPJDLL(&copy);
    w.callerFlow = nullptr;
    // The coder keeps its state in the block: its status, counts and
    // registers go back with the bytes produced and the caller word; the
    // caller's own pointers stay.
    PACK32CSTR back = copy;
    back.lpCBuff = block->lpCBuff;
    back.lpIBuff = block->lpIBuff;
    back.lpWork1 = block->lpWork1;
    back.lpWork2 = block->lpWork2;
    back.lpContext = block->lpContext;
    back.CallBack = block->CallBack;
    std::memcpy(back.UserData + 8, block->UserData + 8, 4);
    std::memcpy(block, &back, sizeof back);
    return result;
  });
}
