// The session's messages byte for byte, against a stand-in server that
// records each request and answers it as the test says.
#include <toollib/editor_app.h>
#include <toollib/mfp_session.h>

#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>

#include <plat/ipc.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <testkit/editor_run.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using toollib::CMfpSession;
using toollib::kLocTextUpload;
using toollib::kMfpBadReply;
using toollib::kMfpSendFailed;
namespace sc = plat::ui::script;
using Bytes = std::vector<uint8_t>;

uint32_t U32(const Bytes& m, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, m.data() + at, 4);
  return v;
}

// Answers each request with what `answer` gives (nothing for an empty one).
class StandInService {
 public:
  using Answer = std::function<Bytes(const IPC_MSG_HEAD& head, const Bytes& request)>;
  StandInService(const std::string& name, Answer answer) : server_(name.c_str(), 65536), answer_(std::move(answer)) {
    EXPECT_EQ(server_.InitReceiver(), 1);
    EXPECT_EQ(server_.StartAccept(4), 1);
    server_.SetRecvTimeout(50);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StandInService() {
    stop_ = true;
    thread_.join();
    server_.StopAccept();
  }
  std::vector<Bytes> Requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }
  // Announces the service's readiness, as the device data service does.
  void Announce() {
    EXPECT_EQ(plat::ipc::Event::create(INPROCESS_EVENT_NAME, plat::ipc::Event::Reset::Manual, true, ready_),
              plat::ipc::Result::Ok);
  }
  // In one step: sends a message of the service's own to the last client
  // that spoke, and ends the readiness.
  void SendAndEnd(const Bytes& message) {
    EXPECT_EQ(server_.Send(client_, message.data(), static_cast<uint32_t>(message.size())), 1);
    End();
  }
  // The service's end: its readiness is gone.
  void End() { ready_.reset(); }

 private:
  void Serve() {
    Bytes buffer(65536);
    while (!stop_) {
      uint32_t length = 0, sender = 0;
      if (!server_.Recv(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &sender)) continue;
      const Bytes request(buffer.begin(), buffer.begin() + length);
      IPC_MSG_HEAD head{};
      if (!IpcMsgReadHead(request.data(), request.size(), head)) continue;
      client_ = sender;
      {
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(request);
      }
      const Bytes reply = answer_(head, request);
      if (!reply.empty()) server_.Send(sender, reply.data(), static_cast<uint32_t>(reply.size()));
    }
  }

  IPCServer server_;
  Answer answer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> client_{0};
  std::mutex lock_;
  std::vector<Bytes> requests_;
  plat::ipc::Event ready_;
};

template <class Record>
Bytes Reply(const IPC_MSG_HEAD& head, uint32_t msgId, const Record& record) {
  return IpcMsgBuild(head.dwSessionId, msgId, head.dwReqId, KIND_DATA_SERVICE, head.wFromKind, record);
}

// A sound service: session 7, the name "PRN", the registration word of the
// kind asked for (or `regError`).
Bytes Sound(const IPC_MSG_HEAD& head, const Bytes& request, uint32_t regError = 0) {
  switch (head.dwMsgId) {
    case MSG_ID_CON_START_REQ: return Reply(head, MSG_ID_CON_START_RES, IPC_CON_START_RES{1, 0x10000, 7, 0});
    case MSG_ID_PRN_REG_REQ: {
      IPC_PRN_REG_RES res{};
      std::memcpy(res.szPrnName, "PRN", 3);
      res.dwRegistered = U32(request, 28) == 2 ? 0x10000 : 1;
      res.dwErrInfo = regError;
      return Reply(head, MSG_ID_PRN_REG_RES, res);
    }
    case MSG_ID_PRN_DEL_REQ: return Reply(head, MSG_ID_PRN_DEL_RES, IPC_PRN_NAME_RES{});
    case MSG_ID_CON_END_REQ: return Reply(head, MSG_ID_CON_END_RES, IPC_ERR_RES{0});
    default: return {};
  }
}

class SessionBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    sc::setFailureHandler([this](const std::string& what) { unexpected.push_back(what); });
    Configure(session);
  }
  void Configure(CMfpSession& s) const {
    s.SetServerName(name);
    s.SetMessages({"Class1", "Printer busy", "", "", "", "", "", "", "", "", "Class5 %d-%d %s", "No reply", "Code %s",
                   "", "", ""});
    s.SetReceiveTimeOut(1, 1);
    s.SetPrnRegParam(0x01020304);
  }
  void TearDown() override {
    sc::setFailureHandler({});
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  }
  testkit::TempRoot root;
  const std::string name = "ToolLibTest." + std::to_string(plat::process::currentProcessId());
  CMfpSession session{[] { return std::time_t(0); }};
  std::vector<std::string> unexpected;
};

TEST_F(SessionBytes, TheMessagesOfOpenAndCloseForALocalDevice) {
  StandInService service(name, [](const IPC_MSG_HEAD& h, const Bytes& r) { return Sound(h, r); });
  ASSERT_EQ(session.Open(), 0);
  EXPECT_EQ(session.SessionId(), 7u);
  EXPECT_EQ(std::string(session.PrnName().GetData()), "PRN");
  EXPECT_EQ(session.Close(), 1);
  const std::vector<Bytes> sent = service.Requests();
  ASSERT_EQ(sent.size(), 4u);
  // CON_START: session 0, the client kind 16 and the service's 3.
  EXPECT_EQ(std::string(sent[0].begin(), sent[0].begin() + 8), "RQTNMMFD");
  EXPECT_EQ(sent[0].size(), 36u);
  EXPECT_EQ(U32(sent[0], 8), 0u);
  EXPECT_EQ(U32(sent[0], 12), MSG_ID_CON_START_REQ);
  const uint32_t firstId = U32(sent[0], 16);
  EXPECT_EQ(sent[0][20], 16);
  EXPECT_EQ(sent[0][22], 3);
  EXPECT_EQ(U32(sent[0], 24), 8u);
  EXPECT_EQ(U32(sent[0], 28), 1u);
  EXPECT_EQ(U32(sent[0], 32), 0x10000u);
  // The registration of kind 1: 292 bytes, 256 zeros, the parameter.
  ASSERT_EQ(sent[1].size(), 292u);
  EXPECT_EQ(U32(sent[1], 8), 7u) << "the session id from now on";
  EXPECT_EQ(U32(sent[1], 16), firstId) << "the first id was freed by its reply";
  EXPECT_EQ(U32(sent[1], 28), 1u);
  EXPECT_EQ(std::count(sent[1].begin() + 32, sent[1].begin() + 288, 0), 256);
  EXPECT_EQ(U32(sent[1], 288), 0x01020304u);
  // PRN_DEL with the name, CON_END with its one zero byte.
  ASSERT_EQ(sent[2].size(), 49u);
  EXPECT_EQ(U32(sent[2], 12), MSG_ID_PRN_DEL_REQ);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[2].data()) + 28), "PRN");
  ASSERT_EQ(sent[3].size(), 29u);
  EXPECT_EQ(U32(sent[3], 12), MSG_ID_CON_END_REQ);
  EXPECT_EQ(sent[3][28], 0);
}

TEST_F(SessionBytes, ANetworkDeviceRegistersWithItsAddressInNetworkOrder) {
  StandInService service(name, [](const IPC_MSG_HEAD& h, const Bytes& r) { return Sound(h, r); });
  {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\N\\Version1\\Devices\\NET", key),
              plat::registry::Result::Ok);
    key.setDword("DeviceType", 2);
    key.setString("Port", "");
    key.setString("IPAddress", "192.168.10.3");
  }
  session.SetRegKey("SOFTWARE\\N");
  session.SetDeviceName("NET");
  ASSERT_TRUE(session.ReadDevice());
  ASSERT_EQ(session.Open(), 0);
  const Bytes reg = service.Requests().at(1);
  ASSERT_EQ(reg.size(), 296u);
  EXPECT_EQ(U32(reg, 24), 268u);
  EXPECT_EQ(U32(reg, 28), 2u);
  EXPECT_EQ(Bytes(reg.begin() + 292, reg.end()), (Bytes{192, 168, 10, 3}));
}

TEST_F(SessionBytes, ABusyRegistrationOffersRetryAndOpensAgain) {
  std::atomic<int> registrations{0};
  StandInService service(name, [&](const IPC_MSG_HEAD& h, const Bytes& r) {
    if (h.dwMsgId == MSG_ID_PRN_REG_REQ) return Sound(h, r, registrations++ == 0 ? 0x20001 : 0);
    return Sound(h, r);
  });
  sc::Script script;
  script.messageBox(plat::ui::id::Retry, "Printer busy");
  EXPECT_EQ(session.Open(), 1) << "closed, to be opened again";
  EXPECT_EQ(session.Open(), 0);
  EXPECT_EQ(script.unanswered(), 0u);
  session.Close();
  // The first session was ended (not registered, so not deregistered)
  // before the second began.
  std::vector<uint32_t> ids;
  for (const Bytes& m : service.Requests()) ids.push_back(U32(m, 12));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 16, 3, 1, 16, 18, 3}));
}

TEST_F(SessionBytes, AReportTextTakesOnlyTheArgumentsItIsGiven) {
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "Class5 4102-2 ");
  EXPECT_EQ(session.ReportError(kMfpSendFailed, 0, kLocTextUpload), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SessionBytes, AConStartWithAWrongFirstWordEndsOpenWithoutAMessage) {
  StandInService service(name, [](const IPC_MSG_HEAD& h, const Bytes& r) {
    if (h.dwMsgId == MSG_ID_CON_START_REQ) return Reply(h, MSG_ID_CON_START_RES, IPC_CON_START_RES{2, 0x10000, 7, 0});
    return Sound(h, r);
  });
  EXPECT_EQ(session.Open(), -1);
}

TEST_F(SessionBytes, ATransferReplyOfLengthZeroAndAReplyLongerThanItsMessage) {
  std::atomic<uint32_t> claimed{0};
  StandInService service(name, [&](const IPC_MSG_HEAD& h, const Bytes& r) {
    if (h.dwMsgId != MSG_ID_PRN_DCTRANSFER_REQ) return Sound(h, r);
    IPC_PRN_DCTRANSFER_RES res{};
    res.dwResLen = claimed;
    return Reply(h, MSG_ID_PRN_DCTRANSFER_RES, res);
  });
  ASSERT_EQ(session.Open(), 0);
  std::vector<char> reply;
  size_t length = 99;
  EXPECT_EQ(session.DCTransfer(0, "x", 1, reply, length, false), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(reply, std::vector<char>{0});
  claimed = 1000;
  EXPECT_EQ(session.DCTransfer(0, "x", 1, reply, length, false), kMfpBadReply) << "never read past the message";
  const Bytes transfer = service.Requests().at(2);
  ASSERT_EQ(transfer.size(), 58u);
  EXPECT_EQ(U32(transfer, 49), 2u);
  EXPECT_EQ(U32(transfer, 53), 1u);
  EXPECT_EQ(transfer[57], 'x');
}

TEST_F(SessionBytes, WhatTheServiceSentJustBeforeItEndedIsReadBeforeItsEndIsTold) {
  // The service answers (or only reports progress) and ends in one step,
  // run by the session's own wait for the answer, after its first look at
  // the channel: a request the service carried out is not reported as
  // "service stopped" (Retry would send it again); with nothing but a
  // progress notice, or nothing at all, the end is still told at once.
  // Either way the request's id is free again: no answer to it can come
  // from an ended service, and a session that outlives many such ends
  // would otherwise run out of ids.
  struct Case {
    const char* what;
    uint32_t request, sent;
    int result;
  } cases[] = {
      {"a text download's answer", MSG_ID_PRN_DCTRANSFER_REQ, MSG_ID_PRN_DCTRANSFER_RES, toollib::kMfpOk},
      {"a text download's progress only", MSG_ID_PRN_DCTRANSFER_REQ, MSG_ID_PRN_DCTRANSFER_PROG,
       toollib::kMfpServiceStopped},
      {"an online request's answer", MSG_ID_PRN_ONOFFLINE_SET_REQ, MSG_ID_PRN_ONOFFLINE_SET_RES, toollib::kMfpOk},
      {"an online request without an answer", MSG_ID_PRN_ONOFFLINE_SET_REQ, 0, toollib::kMfpServiceStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInService service(
        name, [&](const IPC_MSG_HEAD& h, const Bytes& r) { return h.dwMsgId == c.request ? Bytes{} : Sound(h, r); });
    service.Announce();
    ASSERT_EQ(session.Open(), 0);
    bool stepped = false;
    QTimer::singleShot(0, [&] {
      IPC_MSG_HEAD head{};
      const auto asked = [&] {
        for (const Bytes& m : service.Requests())
          if (IpcMsgReadHead(m.data(), m.size(), head) && head.dwMsgId == c.request) return true;
        return false;
      };
      if (!testkit::waitUntil(asked, std::chrono::seconds(30))) return;
      const std::string code = "@MFP DOWNLOADDATA\r\nCODE=M0000\r\n";
      IPC_PRN_DCTRANSFER_RES res{};
      res.dwResLen = static_cast<uint32_t>(code.size());
      switch (c.sent) {
        case MSG_ID_PRN_DCTRANSFER_RES:
          service.SendAndEnd(IpcMsgBuild(head.dwSessionId, c.sent, head.dwReqId, KIND_DATA_SERVICE, head.wFromKind, res,
                                         code.data(), code.size()));
          break;
        case MSG_ID_PRN_DCTRANSFER_PROG: service.SendAndEnd(Reply(head, c.sent, IPC_PRN_DCTRANSFER_PROG{})); break;
        case 0: service.End(); break;
        default: service.SendAndEnd(Reply(head, c.sent, IPC_PRN_ONOFFLINE_SET_RES{IPC_ONOFF_RES, 0}));
      }
      stepped = true;
    });
    const int result = c.request == MSG_ID_PRN_DCTRANSFER_REQ ? session.DCTTextDownload("FAX", {"RINGS=2"})
                                                              : session.SetOnOffLine(true);
    EXPECT_TRUE(stepped) << "the service's step ran in the wait";
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(session.LetGo(), c.result == toollib::kMfpServiceStopped) << "channels let go only for the end";
    EXPECT_TRUE(session.RequestIdsInUse().empty());
    session.Close();
  }
}

}  // namespace

TEST_F(SessionBytes, TheIdsOfUnansweredRequestsAreFreeOnceTheChannelsGo) {
  // A request that went without a reply keeps its id while the channels
  // stay; once they close or are let go of a stopped service, no reply to
  // it can come, and a session that meets many time-outs and restarts
  // would otherwise run out of its hundred ids.
  for (const bool serviceStops : {true, false}) {
    SCOPED_TRACE(serviceStops ? "the service stops" : "the session closes");
    StandInService service(name, [](const IPC_MSG_HEAD& h, const Bytes& r) {
      return h.dwMsgId == MSG_ID_PRN_ONOFFLINE_SET_REQ ? Bytes{} : Sound(h, r);
    });
    service.Announce();
    ASSERT_EQ(session.Open(), 0);
    session.SetReceiveTimeOut(0, 0);
    sc::Script script;
    script.messageBox(plat::ui::id::Cancel, "No reply");
    EXPECT_EQ(session.SetOnOffLine(true), toollib::kMfpNoReply);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(session.RequestIdsInUse().size(), 1u) << "kept for a late reply";
    session.SetReceiveTimeOut(1, 1);  // the goodbyes are answered
    if (serviceStops) {
      service.End();
      EXPECT_TRUE(session.LetGoOfStoppedService());
    } else {
      session.Close();
    }
    EXPECT_TRUE(session.RequestIdsInUse().empty());
    session.Close();
  }
}

namespace {

// An editor with nothing but its session and its main window's close
// guard.
class SessionOnlyEditor : public toollib::CMfpEditorApp {
 public:
  SessionOnlyEditor() : CMfpEditorApp({}, {"Probe", "probe.log", "probecfg.log", "", "probex.log", "Probe"}) {}
  std::string Text(const char*, const char*) const override { return {}; }
  const std::string& Title() const override { return title_; }

 protected:
  bool ReadTexts() override { return true; }
  int ReadDefinitions() override { return 1; }
  const std::vector<std::string>& AutoCreateRegistry() const override { return none_; }
  toollib::CExchangeLog& EditorExchangeLog() override { return log_; }
  int RunDialog() override { return 0; }

 private:
  std::string title_ = "Probe";
  std::vector<std::string> none_;
  toollib::CExchangeLog log_;
};

// Ignores the window's closes while `held`, as an editor holds its close
// while a command runs.
struct CloseHold : QObject {
  bool held = true;
  bool eventFilter(QObject*, QEvent* e) override {
    if (!held || e->type() != QEvent::Close) return false;
    e->ignore();
    return true;
  }
};

}  // namespace

// A logout while the session's own box stands open inside an exchange (no
// service to open with, or a busy device's retry question): the exchange
// waits on its user, not on the device, so the box is cancelled; the
// exchange fails, sends nothing more, and the editor's window closes.  A
// Retry clicked once the end is forced (the user's click crossing the
// logout) is no Retry either: the request is not sent again.
TEST_F(SessionBytes, ALogoutCancelsTheSessionsOwnBoxInAnExchangeAndTheEditorEnds) {
  enum class Box { NoService, BusyCancelled, RetryAfterTheLogout };
  for (const Box box : {Box::NoService, Box::BusyCancelled, Box::RetryAfterTheLogout}) {
    SCOPED_TRACE(box == Box::NoService       ? "Open finds no service"
                 : box == Box::BusyCancelled ? "the busy question is cancelled"
                                             : "Retry is clicked after the logout");
    std::unique_ptr<StandInService> service;
    if (box != Box::NoService)
      service = std::make_unique<StandInService>(name, [](const IPC_MSG_HEAD& h, const Bytes& r) {
        return h.dwMsgId == MSG_ID_PRN_ONOFFLINE_SET_REQ
                   ? Reply(h, MSG_ID_PRN_ONOFFLINE_SET_RES, IPC_PRN_ONOFFLINE_SET_RES{IPC_ONOFF_RES, IPC_ERR_BUSY})
                   : Sound(h, r);
      });
    SessionOnlyEditor editor;
    CMfpSession& s = editor.Session();
    Configure(s);
    if (service) {
      ASSERT_EQ(s.Open(), 0);
    }
    testkit::SignalledProgram program;
    QWidget window;
    window.show();
    // Without the editor's guard a close held by the window leaves the box
    // open: the click answers it.
    CloseHold hold;
    if (box != Box::RetryAfterTheLogout) editor.MarkMainWindow(&window);
    else window.installEventFilter(&hold);
    program.application.markMainWindow(&window);
    sc::Script script;
    script.show();  // the box is shown for real
    const auto logout = testkit::logOutOnceAskedOver(&window);
    QTimer retry;
    if (box == Box::RetryAfterTheLogout) {
      QObject::connect(&retry, &QTimer::timeout, &retry, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!open || !plat::ui::Application::endForced()) return;
        retry.stop();
        if (QAbstractButton* b = open->button(QMessageBox::Retry)) b->click();
        hold.held = false;
        window.close();
      });
      retry.start(10);
    }
    // The two-argument form sends the request again on Retry.
    if (service) EXPECT_EQ(s.SetOnOffLine(true, true), -1);
    else EXPECT_EQ(s.Open(), -1);
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !window.isVisible();
    }));
    program.application.markMainWindow(nullptr);
    if (service) {
      EXPECT_FALSE(retry.isActive()) << "the box was not answered";
      const auto asked = service->Requests();
      EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                              [](const Bytes& m) {
                                IPC_MSG_HEAD head{};
                                return IpcMsgReadHead(m.data(), m.size(), head) &&
                                       head.dwMsgId == MSG_ID_PRN_ONOFFLINE_SET_REQ;
                              }),
                1)
          << "no retry";
    }
    s.Close();
  }
}
