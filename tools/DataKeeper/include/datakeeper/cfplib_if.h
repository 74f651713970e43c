#pragma once
// The request executor: the part of the service that touches the device.
// It runs on the device worker thread, takes one DIC request at a time
// (port open, port close, send, on/off-line), carries it out through the
// protocol library and leaves exactly one DIC answer for the worker to post;
// a long transfer posts progress messages on the way.  It answers the
// service's status query itself when the device is too busy to open a
// channel, and watches status replies for the fax-waiting and power-save
// codes.  Only the library-started flag and the activity count are read
// from another thread.
//
// Channels: each send opens a direct channel of its open type (16, 32 or 48
// give the data formats 14, 15 and 16), transfers and closes it; while the
// device is off-line a channel of open type 32 stays open between requests,
// and a request of another type runs on its own channel and opens the type
// 32 channel again afterwards.
//
// Replies are read in chunks of the channel's buffer size: a read that
// brings nothing is tried again after the dummy-read interval, at most the
// dummy-read count of times; a reply longer than kMaxReplyBytes is refused.
#include "datakeeper/cfplib_loader.h"
#include "datakeeper/dic_message.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace faxproto {
struct MfpDcTransfer;
}

namespace datakeeper {

class CItcThreadControlBlock;

inline constexpr const char* kCfpPortName = "LPT1";
inline constexpr uint32_t kCfpOpenStatus = 0x10;   // status queries; transfer type 1
inline constexpr uint32_t kCfpOpenOffLine = 0x20;  // transfer type 2; the held off-line channel
inline constexpr uint32_t kCfpOpenBinary = 0x30;   // transfer type 3
inline constexpr uint32_t kCfpProgressStep = 0x8000;
inline constexpr uint32_t kCfpMaxReadChunks = 65536;
// The longest reply the executor takes in: a device announcing more is
// refused with result 0 before anything is allocated for it.
inline constexpr size_t kMaxReplyBytes = 16u * 1024 * 1024;
// How long a status code of power save lets the device settle before the
// power-save state is read.
inline constexpr uint32_t kPowerSaveSettleMs = 1000;

class CCfplibIf {
 public:
  explicit CCfplibIf(std::string_view portName = kCfpPortName);
  virtual ~CCfplibIf();
  CCfplibIf(const CCfplibIf&) = delete;
  CCfplibIf& operator=(const CCfplibIf&) = delete;

  // The process's executor, made at first use and kept to the end.
  static CCfplibIf& Process();

  // Makes `request` (not owned) the current request; switches progress off
  // and drops the previous answer.
  void SetReq(CDICMessage* request);
  // 1 when an answer was prepared, 0 when not (nothing is to be posted).
  int DoReq();
  CDICMessageAutoBuff* GetRes() { return m_pAnswer.get(); }

  int IsLibStarted() const { return m_bLibStarted.load() ? 1 : 0; }
  // Where progress messages go: the worker's block (its slave-to-master
  // queue).
  void SetControl(CItcThreadControlBlock* block) { m_pControl = block; }
  // Rises with every protocol call and every dummy-read wait: the port
  // manager tells a slow device from a silent worker by it.
  uint64_t ActivityCount() const { return m_qwActivity.load(); }

  // State, for tests and traces.
  bool IsChannelOpen() const { return m_bDCOpened; }
  bool IsOffLine() const { return m_bOffLine; }
  uint32_t OpenType() const { return m_dwOpenType; }
  uint16_t JobNumber() const { return m_wJobNo; }
  bool PowerSaveSeen() const { return m_bPowerSaveSeen; }
  uint32_t DummyReadInterval() const { return m_dwDummyReadItvl; }

 private:
  int DoOpen();
  int DoClose();
  int DoSend();
  int DoOpenOffLine();
  uint32_t DoSendData(uint32_t openType, const uint8_t* data, uint32_t size, std::vector<uint8_t>& reply);
  uint32_t DoLibDCOpen(uint32_t openType);
  uint32_t DoLibDCClose();
  uint32_t DoLibDCTransfer(const uint8_t* data, uint32_t size, std::vector<uint8_t>& reply);
  uint32_t DummyRead(faxproto::MfpDcTransfer& block, size_t at, size_t& got);
  uint32_t DoStatusRequest(uint32_t openType, std::vector<uint8_t>& reply);
  uint32_t MfpStatusCheck(const std::vector<uint8_t>& reply);
  uint32_t GetDCOpenError();
  int GetPSaveStatus();
  int SetSendRes(uint32_t result, const std::vector<uint8_t>& reply);
  void PostProgress();

  int LibStart();
  int Emd();
  int LibDCOpen(uint32_t format);
  int LibDCClose();
  int32_t LibDCTransfer(faxproto::MfpDcTransfer& block);
  int32_t LibPowerSave(uint16_t mode);
  int32_t LibFaxRcvReq();
  int32_t LibGetPowerSave();
  int32_t LibGetDevStatus();
  void Sleep(uint32_t milliseconds);
  void ClearChannel();
  // Ends the session whose device was not reached, so that the next request
  // opens the port again and finds a device switched off and on.
  void EndLostSession();

  std::atomic<bool> m_bLibStarted{false};
  std::string m_strPortName;
  std::string m_strFaxStatusKey;
  std::string m_strPSaveStatusKey;
  uint32_t m_dwDummyReadItvl = 1000;
  uint32_t m_dwDummyReadCount = 2;
  bool m_bPowerSaveSeen = false;
  CDICMessage* m_pRequest = nullptr;
  std::unique_ptr<CDICMessageAutoBuff> m_pAnswer;
  bool m_bProgress = false;
  uint32_t m_dwProgressDataId = 0;
  DIC_SEND_PROGRESS_INFO_CFP m_Progress{};
  CItcThreadControlBlock* m_pControl = nullptr;
  bool m_bDCOpened = false;
  bool m_bReopened = false;
  uint16_t m_wJobNo = 0;
  uint32_t m_dwOpenType = 0;
  uint32_t m_dwBuffSize = 0;
  std::vector<uint8_t> m_vRead;  // the chunks of the reply being read, one after the other
  bool m_bOffLine = false;
  std::atomic<uint64_t> m_qwActivity{0};
  CCfplibDelayLoader m_Loader;
};

}  // namespace datakeeper
