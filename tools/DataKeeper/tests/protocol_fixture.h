#pragma once
// The main thread's objects in this process over a port double, with real
// Conduit clients: a test sends requests, runs passes of the main loop on
// its own thread, answers the port requests it chooses and reads what the
// clients received.
#include "datakeeper/main_thread.h"
#include "datakeeper/trace.h"

#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>

#include <testkit/fixture.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace datakeeper::testing {

using Bytes = std::vector<uint8_t>;

// What the printer manager asked of the port.
struct PortCall {
  std::string what;  // "open", "close", "onoff", "send", "texts", "drop", "cancel"
  uint32_t sessionId = 0;
  uint32_t portDataId = 0;
  uint32_t msgId = 0;    // of a send
  uint32_t setting = 0;  // of an on/off-line request
  Bytes data;
};

class FakePort : public CPortManage {
 public:
  plat::ipc::Event* Create(CPortDataReceiver* printer, CCfplibIf*) override;
  int IsLibStarted() const override { return libStarted ? 1 : 0; }
  int OpenPort(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId) override;
  int ClosePort(uint32_t sessionId, uint32_t* portDataId) override;
  int SetOnOffLine(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId, uint32_t setting) override;
  int RequestSendData(PortToolRequest& request) override;
  int SetMonitorTexts(const uint8_t* block, size_t size) override;
  void DropSessionData(uint32_t sessionId) override;
  int CancelPortData(uint32_t portDataId) override;

  // The last call of a kind (null when none).
  const PortCall* Last(const std::string& what) const;
  size_t Count(const std::string& what) const;

  bool libStarted = false;
  bool refuse = false;  // every request fails to be handed over
  std::vector<PortCall> calls;

 private:
  int Take(PortCall call, uint32_t* portDataId);
  plat::ipc::Event m_Event;
  uint32_t m_dwNextId = 1;
};

class ProtocolTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<IPCClient> Connect(uint32_t receiveMapSize = 1 << 16);
  void Pass(int passes = 1);
  // Every message waiting for the client.
  std::vector<Bytes> Take(IPCClient& client);
  // Sends, runs a pass and gives the one answer (empty when there is none,
  // a failure when more came).
  Bytes Ask(IPCClient& client, const Bytes& request);

  template <class Record>
  Bytes Msg(uint32_t sessionId, uint32_t msgId, uint32_t reqId, const Record& record, uint16_t from = KIND_SETTING_TOOL,
            const std::string& tail = "") {
    return IpcMsgBuild(sessionId, msgId, reqId, from, KIND_DATA_SERVICE, record, tail.data(), tail.size());
  }
  // Session start; the session id.
  uint32_t Start(IPCClient& client);
  // Registration with the library started: dwErrInfo.
  uint32_t Register(IPCClient& client, uint32_t sessionId, uint16_t from = KIND_SETTING_TOOL);

  // The port's replies, routed as the port manager routes them.
  void ReplyOpen(uint32_t portDataId, uint32_t dicError);
  void ReplyClose(uint32_t portDataId, uint32_t dicError);
  void ReplySend(uint32_t portDataId, uint32_t dicError, const std::string& reply, int changed = 0);
  void ReplyOnOff(uint32_t portDataId, uint32_t dicError);
  void ReplyProgress(uint32_t portDataId, const DIC_SEND_PROGRESS_INFO_CFP& progress);

  // The registered name the service makes.
  static std::string DeviceName();
  template <class Record>
  static Record Named(const std::string& name, Record record = {}) {
    std::memset(record.szPrnName, 0, sizeof record.szPrnName);
    std::memcpy(record.szPrnName, name.data(), std::min(name.size(), sizeof record.szPrnName));
    return record;
  }

  CMemoryTraceSink trace;
  std::unique_ptr<CScopedTraceSink> scoped;
  CMainThreadObjects objects;
  FakePort* port = nullptr;
  uint64_t now = 200000000000000000ull;  // the printer manager's clock (FILETIME)

 private:
  void Route(uint32_t portDataId, CDICMessageAutoBuff& answer, int changed);
};

// The bytes as hex pairs separated by blanks.
std::string Hex(const Bytes& bytes);
std::string Hex(const std::string& bytes);
IPC_MSG_HEAD HeadOf(const Bytes& message);
template <class Record>
Record RecordOf(const Bytes& message) {
  Record r{};
  if (message.size() >= IPC_MSG_HEAD_SIZE + sizeof r) std::memcpy(&r, message.data() + IPC_MSG_HEAD_SIZE, sizeof r);
  return r;
}

}  // namespace datakeeper::testing
