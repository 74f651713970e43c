// The costs of the device data service's inner paths: one message put and
// taken in a queue, one request answered by a worker thread (both queues,
// both events, two thread switches), one send request built, and one trace
// line appended to the mapped log (wrapping many times over).
#include "datakeeper/dic_message.h"
#include "datakeeper/file_map.h"
#include "datakeeper/thread.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace dk = datakeeper;

void BM_QueuePutTake(benchmark::State& state) {
  dk::CMessageQueue q;
  q.Create(10);
  std::string message(static_cast<size_t>(state.range(0)), 'm');
  std::string buffer(message.size(), '\0');
  uint32_t length = 0, needed = 0;
  for (auto _ : state) {
    q.Put(message.data(), static_cast<uint32_t>(message.size()));
    q.Take(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &needed);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueuePutTake)->Arg(300)->Arg(32768);

int BenchEchoWorker(dk::CThreadControlBlock* tcb) {
  auto* block = static_cast<dk::CItcThreadControlBlock*>(tcb);
  for (;;) {
    plat::ipc::WaitResult w = plat::ipc::waitAny({&block->StopEvent(), &block->SlaveEvent()}, 1000);
    if (w.signalled() && w.index == 0) return 0;
    char buf[512];
    uint32_t length = 0, needed = 0;
    while (block->SlaveRecvMessage(buf, sizeof buf, &length, &needed, true)) block->SlaveSendMessage(buf, length);
  }
}

void BM_WorkerRoundTrip(benchmark::State& state) {
  dk::CWin32ItcThread worker;
  worker.Init(dk::CItcThreadInitInfo());
  worker.SetThreadFunction(BenchEchoWorker);
  worker.BeginThread();
  worker.Resume();
  dk::CDICMessageAutoBuff req;
  dk::BuildPortOpenReq(req, "LPT1");
  char buf[512];
  uint32_t length = 0, needed = 0;
  for (auto _ : state) {
    worker.SendToSlave(req.Bytes(), static_cast<uint32_t>(req.Length()), true);
    while (!worker.RecvFromSlave(buf, sizeof buf, &length, &needed, true)) plat::ipc::wait(*worker.MasterEvent(), 1000);
  }
  worker.TerminateThread();
}
BENCHMARK(BM_WorkerRoundTrip)->UseRealTime();

void BM_BuildSendRequest(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), 'd');
  dk::DicSendRequest r;
  r.dwDataId = 1;
  r.dwCfpDataType = dk::kCfpKindTransfer;
  r.data = data;
  r.faxStatusKey = "FAXSTAT";
  r.psaveStatusKey = "PSAVE";
  for (auto _ : state) {
    dk::CDICMessageAutoBuff msg;
    dk::BuildPortSendReq(msg, "LPT1", r);
    benchmark::DoNotOptimize(msg.Bytes());
  }
}
BENCHMARK(BM_BuildSendRequest)->Arg(64)->Arg(32768);

void BM_TraceLogAppend(benchmark::State& state) {
  std::string dir = std::filesystem::temp_directory_path() / "bench_datakeeper_log";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/MfpTrace.log";
  std::filesystem::remove(path);
  {
    dk::FileMap log(path.c_str(), dk::kTraceLogMappingSize);
    std::string line(120, 't');
    line += "\n";
    for (auto _ : state) log.Append(line.data(), line.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TraceLogAppend);

}  // namespace
