#include "datakeeper/cfp_control.h"

#include "datakeeper/cfplib_if.h"
#include "datakeeper/dic_message.h"
#include "datakeeper/trace.h"

#include <new>
#include <vector>

namespace datakeeper {

namespace {

constexpr uint32_t kWorkerWaitMs = 1000;

enum class Step { Idle, Done, Stop };

// Posts the answer, waiting for room while the main thread has not taken
// the messages before it.  Stop when the stop event comes meanwhile.
Step PostAnswer(CItcThreadControlBlock& block, const CDICMessageAutoBuff& answer) {
  while (!block.SlaveSendMessage(answer.Bytes(), static_cast<uint32_t>(answer.Length()))) {
    if (plat::ipc::wait(block.StopEvent(), kCfpPostRetryMs).signalled()) {
      DkTrace("CCfpControl: stopped while the answer waited for room; it is lost\n");
      return Step::Stop;
    }
  }
  return Step::Done;
}

// Carries out the first waiting request.
Step RunRequest(CItcThreadControlBlock& block, CCfplibIf& executor, std::atomic<uint32_t>& done) {
  uint32_t length = 0, needed = 0;
  if (block.SlavePeekMessage(nullptr, 0, &length, &needed)) {
    DkTrace("CCfpControl: an empty request is dropped\n");
    block.SlaveDropMessage();
    ++done;
    return Step::Done;
  }
  if (needed == 0) return Step::Idle;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(needed);
  } catch (const std::bad_alloc&) {
    DkTrace("CCfpControl: %u bytes for a request not allocated\n", needed);
    return Step::Idle;
  }
  if (!block.SlaveRecvMessage(bytes.data(), needed, &length, &needed, false)) {
    DkTrace("CCfpControl: the request cannot be taken from the queue\n");
    return Step::Idle;
  }
  CDICMessage request(bytes.data(), length);
  request.Dump();
  executor.SetReq(&request);
  Step step = Step::Done;
  if (!executor.DoReq() || !executor.GetRes()) {
    DkTrace("CCfpControl: request %u has no answer; nothing is posted\n", request.MsgId());
  } else {
    executor.GetRes()->Dump();
    step = PostAnswer(block, *executor.GetRes());
  }
  executor.SetReq(nullptr);
  ++done;
  return step;
}

}  // namespace

CCfpCtrlThreadInitInfo::~CCfpCtrlThreadInitInfo() = default;

CDeviceIfControl::~CDeviceIfControl() = default;

CCfpControl::CCfpControl(CCfplibIf* executor)
    : m_pExecutor(executor ? executor : &CCfplibIf::Process()), m_pDone(std::make_shared<std::atomic<uint32_t>>(0)) {}

CCfpControl::~CCfpControl() = default;

int CCfpControl::Init(const CThreadInitInfo& info) {
  if (!CDeviceIfControl::Init(info)) return 0;
  CCfplibIf* executor = m_pExecutor;
  std::shared_ptr<std::atomic<uint32_t>> done = m_pDone;
  SetThreadFunction([executor, done](CThreadControlBlock* block) { return ThreadMain(block, *executor, *done); });
  return 1;
}

int CCfpControl::ThreadMain(CThreadControlBlock* tcb, CCfplibIf& executor, std::atomic<uint32_t>& done) {
  if (CWin32Thread::ThreadMain(tcb) != 0) return -1;
  if (!tcb->IsItc()) {
    DkTrace("CCfpControl::ThreadMain: the control block has no queues\n");
    return -1;
  }
  auto* block = static_cast<CItcThreadControlBlock*>(tcb);
  DkTrace("CCfpControl::ThreadMain: device worker started, thread id %u\n", block->m_dwThreadId.load());
  executor.SetControl(block);
  for (Step step = Step::Idle; step != Step::Stop;) {
    plat::ipc::WaitResult w = plat::ipc::waitAny({&block->StopEvent(), &block->SlaveEvent()}, kWorkerWaitMs);
    if (w.signalled() && w.index == 0) break;
    do step = RunRequest(*block, executor, done);
    while (step == Step::Done);
  }
  executor.SetControl(nullptr);
  return 0;
}

}  // namespace datakeeper
