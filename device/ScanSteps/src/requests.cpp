// Running one request: the completion event, the worker thread, the wait
// for it, and the wait for a polling thread that an earlier request left.
#include "requests.h"

#include <mfp/command_buffers.h>
#include <mfp/protocol_log.h>
#include <mfp/scan_steps.h>

#include <plat/message.h>
#include <plat/process.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace scansteps {

namespace {

// How long the start of a polling thread may take before the request fails.
constexpr auto kThreadStartLimit = std::chrono::seconds(10);

void workerMain(std::shared_ptr<SeqRequest> request, std::shared_ptr<std::promise<uint32_t>> started) {
  mfp::ScanTable& table = *request->table;
  request->threadStatus = kThreadNormal;
  plat::message::ensureQueue();
  started->set_value(plat::process::currentThreadId());
  Trace(table, "シーケンススレッド開始 (" + std::to_string(request->number) + ")");
  try {
    if (request->number < kReqOpenLink || request->number > kReqListFiles) {
      request->threadStatus = kThreadUnknownRequest;
      request->errorCode = 0;
    } else {
      request->commandResult = RunRoutine(table, *request);
    }
  } catch (...) {
    request->threadStatus = kThreadException;
    request->errorCode = -1;
    request->commandResult = -1;
    Trace(table, "シーケンススレッドで例外が発生しました。");
  }
  request->event.set();
}

}  // namespace

void Trace(mfp::ScanTable& table, const std::string& text) {
  mfp::WriteProtocolLog(&table.sys.port, 0, text.c_str(), 0);
}

int32_t OpenPortCount() {
  mfp::SharedBuffer count;
  if (!mfp::OpenSharedBuffer(mfp::kCountBufferName, count) || count.size() < mfp::kCountBufferSize) return 0;
  return mfp::LoadWord(count.data(), mfp::kPortCounter);
}

bool RunRequest(mfp::ScanTable& table, int32_t number, int32_t& commandResult) {
  commandResult = -1;
  auto request = std::make_shared<SeqRequest>();
  if (plat::ipc::Event::create("", plat::ipc::Event::Reset::Manual, false, request->event) != plat::ipc::Result::Ok) {
    Trace(table, "CreateEvent 失敗 (" + std::to_string(plat::ipc::lastError()) + ")");
    return false;
  }
  table.SeqEvent = &request->event;
  request->number = number;
  request->table = &table;

  // A polling thread of an earlier request is asked to stop and awaited.
  if (table.SeqThread != nullptr) {
    Trace(table, "CancelRequest を設定しました。");
    mfp::StopRecordedWorker(table);
    Trace(table, "前回のシーケンススレッドが終了しました。");
  }

  auto started = std::make_shared<std::promise<uint32_t>>();
  std::future<uint32_t> threadId = started->get_future();
  std::thread* worker = nullptr;
  try {
    worker = new std::thread(workerMain, request, started);
  } catch (const std::system_error& e) {
    request->errorCode = e.code().value();
    Trace(table, "CreateThread 失敗 (" + std::to_string(request->errorCode) + ")");
    table.SeqEvent = nullptr;
    return false;
  }
  table.SeqThread = worker;
  if (threadId.wait_for(kThreadStartLimit) == std::future_status::ready) table.SeqThreadId = threadId.get();

  if (number == kReqEnquiryPolling) {
    // The polling thread stays recorded; the next request or the caller
    // waits for it.
    commandResult = 0;
    return true;
  }

  bool failed = false;
  const plat::ipc::WaitResult w = plat::ipc::wait(request->event, table.sys.port.ObjectTimeout);
  if (w.status == plat::ipc::WaitResult::Timeout) {
    request->errorCode = kRequestTimedOut;
    Trace(table, "シーケンススレッドがタイムアウトしました (99)");
    failed = true;
  } else if (!w.signalled()) {
    request->errorCode = plat::ipc::lastError();
    Trace(table, "WaitForSingleObject 失敗 (" + std::to_string(request->errorCode) + ")");
    failed = true;
  } else if (request->errorCode != 0) {
    failed = true;
  }
  // The worker is awaited in every case: it owns the buffers until it ends.
  mfp::JoinRecordedWorker(table);
  table.SeqEvent = nullptr;
  commandResult = request->commandResult;
  if (failed) Trace(table, "要求が失敗しました (" + std::to_string(request->errorCode) + ")");
  return !failed;
}

}  // namespace scansteps
