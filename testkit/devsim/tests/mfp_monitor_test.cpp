// The "@MFP" device as the status monitor reads it: the replies a view
// gives, and a status changed over time.
#include <devsim/mfp_monitor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string MonitorExchange(devsim::MfpDevice& mfp, const devsim::Channel& channel, const std::string& line) {
  const std::string uel = "\x1b%-12345X";
  const std::string command = uel + line + "\r\n" + uel;
  std::vector<uint8_t> reply;
  std::string out;
  EXPECT_TRUE(mfp.serve(channel, std::vector<uint8_t>(command.begin(), command.end()), reply));
  out.append(reply.begin(), reply.end());
  for (int i = 0; i < 100 && mfp.serve(channel, {}, reply) && !reply.empty(); ++i) out.append(reply.begin(), reply.end());
  return out;
}

TEST(MfpMonitorView, AnswersTheMonitorsCommandsAndFollowsTheStatus) {
  devsim::Device device(devsim::DeviceProfile{}, devsim::FaultPlan{});
  devsim::FaxDevice fax(device);
  devsim::MfpDevice mfp(fax, 1024);
  devsim::Channel channel;
  channel.openParams = {0, 0, 0, 0x80, 1, 0};

  devsim::MfpMonitorView view;
  view.status = {{0, "M1000", ""}, {2, "M3001", "Tray 2\\r\\nempty"}};
  view.config = {{"TRAY2", "A4"}, {"MEMORY", "32MB"}};
  view.pageCount = 4321;
  view.modelFile = "[General]\r\n";
  devsim::ShowMonitorView(mfp, view);

  const std::string company = "COMPANY=\"RQTN\" ";
  const struct {
    std::string line, reply;
  } cases[] = {
      {"@MFP INFO ID", "@MFP INFO ID\r\n\"NORVALENT MFP\"\r\n\f"},
      {"@MFP INFO STATUS",
       "@MFP INFO STATUS\r\nCODE=M1000\r\nCODE2=M3001\r\nDISPLAY2=\"Tray 2\\r\\nempty\"\r\nONLINE=TRUE\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=CONFIG",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT OBJ=CONFIG\r\nCODE=M0000\r\nTRAY2=A4\r\nMEMORY=32MB\r\n\f"},
      {"@MFP INFO PAGECOUNT", "@MFP INFO PAGECOUNT\r\nPAGECOUNT=4321\r\n\f"},
      {"@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG",
       "@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG\r\nCODE=M0000\r\nOBJ=CONFIG SIZE=23\r\nOBJ=Mfpsts.cfg SIZE=11\r\n\f"},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorExchange(mfp, channel, c.line), c.reply) << c.line;

  devsim::SetMonitorStatus(mfp, {{1, "M1010", "Power save"}}, false);
  EXPECT_EQ(MonitorExchange(mfp, channel, "@MFP INFO STATUS"),
            "@MFP INFO STATUS\r\nCODE1=M1010\r\nDISPLAY1=\"Power save\"\r\nONLINE=FALSE\r\n\f");
  view.modelFile.clear();
  devsim::ShowMonitorView(mfp, view);
  EXPECT_EQ(MonitorExchange(mfp, channel, "@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG"),
            "@MFP UPLOADDATA " + company + "ATTR=TEXT EXT=CFG\r\nCODE=M0000\r\nOBJ=CONFIG SIZE=23\r\n\f");
}

}  // namespace
