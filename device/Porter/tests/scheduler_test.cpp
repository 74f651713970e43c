// The poll decision on a chosen clock, the dial form of fax numbers and the
// tray menu's order.
#include "scheduler.h"
#include "tray_menu.h"

#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace porter {
namespace {

struct Flags {
  uint8_t exit = 0, cancel = 0, jobActive = 0;
  uint32_t endWait = 0, receive = 0, send = 0;
  uint16_t receiveTimer = 0, outputTimer = 0, endTimer = 15;
  uint16_t request = 0;
};

SchedulerEvent decide(const Flags& f, uint32_t now, uint16_t* requestAfter = nullptr) {
  mfp::MfpSystemTable t;
  std::memset(&t, 0, sizeof t);
  t.port.ExitRequest = f.exit;
  t.port.CancelRequest = f.cancel;
  t.port.JobActive = f.jobActive;
  t.port.EndWaitStamp = f.endWait;
  t.port.ReceiveStamp = f.receive;
  t.port.SendStamp = f.send;
  t.port.ReceiveTimer = f.receiveTimer;
  t.port.OutputTimer = f.outputTimer;
  t.port.EndTimer = f.endTimer;
  t.ReceiveRequest = f.request;
  const SchedulerEvent e = DecideEvent(t, now);
  if (requestAfter != nullptr) *requestAfter = t.ReceiveRequest;
  return e;
}

TEST(SchedulerDecision, TableOfStampsAndFlags) {
  const uint32_t now = 1000;
  const struct {
    const char* what;
    Flags f;
    SchedulerEvent event;
  } cases[] = {
      {"idle", {}, kEventNone},
      {"exit wins over everything", {.exit = 1, .cancel = 1, .endWait = 1}, kEventExit},
      {"cancel before the end wait", {.cancel = 1, .endWait = 1, .request = 1}, kEventCancel},
      {"end wait due", {.endWait = 984, .endTimer = 15}, kEventWait},
      {"end wait exactly at its interval is not due", {.endWait = 985, .endTimer = 15}, kEventNone},
      {"a watched job hides a due send", {.endWait = 990, .send = 1, .outputTimer = 1}, kEventNone},
      {"receive poll due", {.receive = 989, .receiveTimer = 10}, kEventReceive},
      {"receive poll not yet due", {.receive = 990, .receiveTimer = 10}, kEventNone},
      {"receive timer 0: no timed receive", {.receive = 1, .receiveTimer = 0}, kEventNone},
      {"fax waiting during power save", {.receive = 0, .request = 1}, kEventReceive},
      {"fax waiting while a job runs", {.jobActive = 1, .request = 1}, kEventNone},
      {"scan started at the device", {.request = 2}, kEventScan},
      {"scan waits for the running job", {.jobActive = 1, .request = 2}, kEventNone},
      {"send poll due", {.send = 989, .outputTimer = 10}, kEventSend},
      {"send poll exactly at its interval", {.send = 990, .outputTimer = 10}, kEventNone},
      {"output timer 0: the queue is never polled", {.send = 1, .outputTimer = 0}, kEventNone},
      {"send stopped", {.send = 0, .outputTimer = 10}, kEventNone},
      {"send waits for the running job", {.jobActive = 1, .send = 1, .outputTimer = 1}, kEventNone},
      {"receive before send", {.receive = 1, .send = 1, .receiveTimer = 1, .outputTimer = 1}, kEventReceive},
  };
  for (const auto& c : cases) EXPECT_EQ(decide(c.f, now), c.event) << c.what;
  // A cancel drops a pending receive request.
  uint16_t after = 9;
  EXPECT_EQ(decide({.cancel = 1, .request = 1}, now, &after), kEventCancel);
  EXPECT_EQ(after, 0);
  // Stamps near the top of the clock do not wrap into "due".
  EXPECT_EQ(decide({.send = 0xFFFFFFF0u, .outputTimer = 100}, 0xFFFFFFF8u), kEventNone);
}

// The receive poll tells whether the receive took up a document the device
// held: the job control gives such a document the port's next job number.
TEST(SchedulerReceive, TellsWhetherTheReceiveTookUpAWaitingDocument) {
  mfp::MfpSystemTable t;
  std::memset(&t, 0, sizeof t);
  t.port.JobNumber = 7;
  JobControl jobs;
  jobs.faxRecv = [](uint32_t, mfp::MfpSystemTable*) { return -1; };  // the session did not start
  jobs.scnRecv = [](uint32_t, mfp::MfpSystemTable* table) {
    ++table->port.JobNumber;  // a waiting scan set up as a job, whose row was not made
    return -1;
  };
  Scheduler scheduler(t, jobs, 0);
  std::vector<std::tuple<int32_t, bool, bool>> ended;
  scheduler.receiveEnded = [&](int32_t r, bool scan, bool tookUp) { ended.emplace_back(r, scan, tookUp); };
  t.ReceiveRequest = 1;
  scheduler.runEvent(kEventReceive);
  t.ReceiveRequest = 2;
  scheduler.runEvent(kEventScan);
  EXPECT_EQ(ended, (std::vector<std::tuple<int32_t, bool, bool>>{{-1, false, false}, {-1, true, true}}));
}

TEST(SchedulerDecision, FaxNumbersTakeTheDialForm) {
  char number[80] = "1,23-45";
  DialForm(number, sizeof number);
  EXPECT_STREQ(number, "1-23 45");
  char full[4] = {',', '-', ',', '-'};  // a field without a terminator
  DialForm(full, sizeof full);
  EXPECT_EQ(std::string(full, 4), "- - ");
}

std::string menuText(const std::vector<MenuEntry>& entries, bool notice = false) {
  std::string out;
  for (const TrayItem& i : TrayMenu(entries, notice)) {
    if (!out.empty()) out += ",";
    out += std::to_string(i.command - kMenuBase) + (i.separator ? "-" : i.text) + (i.checked ? "*" : "");
  }
  return out;
}

TEST(TrayMenuOrder, EntriesStackFromTheHighestDown) {
  std::vector<MenuEntry> e(kMenuEntries);
  e[0] = {"About", "AboutProc"};
  e[1] = {"", "Separator"};
  e[2] = {"Exit", "EndProcNow"};
  EXPECT_EQ(menuText(e), "3Exit,2-,1About");
  // 3 and 5 without 4: two items, 5 directly below 3.
  std::vector<MenuEntry> gap(kMenuEntries);
  gap[2] = {"Three", "x3"};
  gap[4] = {"Five", "x5"};
  EXPECT_EQ(menuText(gap), "3Three,5Five");
  gap[0] = {"One", "x1"};
  gap[5] = {"Six", "x6"};
  EXPECT_EQ(menuText(gap), "1One,3Three,6Six,5Five");
  // The notice entry carries a check while the notice is on; an entry
  // without a command is left out even with a text.
  std::vector<MenuEntry> notice(kMenuEntries);
  notice[0] = {"Notice", "HeraldProc"};
  notice[1] = {"Text only", ""};
  EXPECT_EQ(menuText(notice, true), "1Notice*");
  EXPECT_EQ(menuText(notice, false), "1Notice");
  EXPECT_EQ(menuText(std::vector<MenuEntry>(kMenuEntries)), "");
}

// The shipped menu: the receive notice switch and the journal on top, the
// about box, and Exit at the bottom.
TEST(TrayMenuOrder, TheShippedMenuOffersTheNoticeTheJournalAboutAndExit) {
  const std::string cfg = plat::path::join(plat::path::programFolder(), "PtlCtrl.cfg");
  std::vector<MenuEntry> shipped;
  for (int n = 1; n <= kMenuEntries; ++n) {
    const std::string key = "SchedulerMenu" + std::to_string(n);
    shipped.push_back({plat::profile::getText("DisplayItem", key, "", cfg),
                       plat::profile::getText("DisplayItem", key + "Proc", "", cfg)});
  }
  EXPECT_EQ(menuText(shipped, true), "6Notify of received faxes*,5Fax journal,4-,3About,2-,1Exit");
  EXPECT_EQ(shipped[4].proc, "Logbook");
}

}  // namespace
}  // namespace porter
