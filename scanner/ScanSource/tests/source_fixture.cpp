/*
 * Prepares the source's configuration, brings a TWAIN application to an open source, and reads
 * back what the source and its host did. Tests go through ready() or opened() first and may then
 * call prepare() to fix the page. The TWAIN state is taken from the trace file, so state() depends
 * on a configuration that keeps the log on, while the host is found through its window.
 */
#include "source_fixture.h"

#include "container_bytes.h"

#include <scanner/records.h>

#include <plat/path.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace scansource::testing {

namespace msg = plat::message;

void SourceTest::SetUp() {
  ScanHostTest::SetUp();
  writeSourceConfig(sourceConfig());
}

void SourceTest::TearDown() {
  // A host left by a failed test ends before the device.
  if (auto h = host()) {
    h->terminate(9);
    h->wait(5000);
  }
  ScanHostTest::TearDown();
}

std::vector<std::string> SourceTest::sourceConfig(const std::string& debugMode) {
  return {"[Data Source Information]", "Manufacturer=RQTN", "ProductFamily=Norvalent-QLS", "Name=QLS Scanner",
          "DebugMode=" + debugMode};
}

void SourceTest::writeSourceConfig(const std::vector<std::string>& lines) {
  // Kept because deviceInstalled() writes the same lines again, so a test's own settings outlast a
  // later device install.
  sourceLines_ = lines;
  // Opening the path while it is still a link would overwrite the file it points to, so the name
  // is removed first.
  const std::string path = driverPath("Config.cfg");
  ::unlink(path.c_str());  // the setup's link to the shipped file
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

std::string SourceTest::sourcePath() { return plat::path::join(plat::path::programFolder(), "ScanSource.ds"); }

// Earlier gets leave their lines in the same log, so the last match counts. The state is the
// single digit after the matched text: "(Status4)" gives 4.
int SourceTest::stateAfter(const std::function<void()>& get) const {
  get();
  const std::string log = traceText();
  const std::string line = "[End]  DG_CONTROL/DAT_IDENTITY/MSG_GET (TWRC_SUCCESS/TWCC_SUCCESS) (Status";
  const size_t at = log.rfind(line);
  if (at == std::string::npos) return 0;
  return log[at + line.size()] - '0';
}

int SourceTest::state(TwainApp& app) const {
  return stateAfter([&] {
    TW_IDENTITY id{};
    app.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
  });
}

std::optional<plat::process::Process> SourceTest::host() const {
  const msg::HWND w = msg::findWindow(scanner::kHostWindowClass, nullptr);
  uint32_t pid = 0;
  if (!w || !msg::windowThreadProcessId(w, &pid)) return std::nullopt;
  plat::process::Process p;
  if (plat::process::Process::open(pid, p) != plat::ipc::Result::Ok) return std::nullopt;
  return p;
}

void SourceTest::ready(TwainApp& app) {
  ASSERT_TRUE(app.openManager());
  ASSERT_TRUE(app.findSource(kProduct)) << "the source is not among the manager's sources";
}

// A failed assertion in ready() returns from ready() alone, so open() is still tried and reports
// its own failure.
void SourceTest::opened(TwainApp& app) {
  ready(app);
  ASSERT_EQ(app.open(), TWRC_SUCCESS) << app.managerCondition() << "\n" << traceText();
}

TW_UINT16 SourceTest::setCap(TwainApp& app, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  const Bytes in = oneValue(type, value);
  TW_CAPABILITY c{cap, TWON_ONEVALUE, twGlobalAlloc(in.size())};
  std::memcpy(c.hContainer, in.data(), in.size());
  const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  twGlobalFree(c.hContainer);
  return rc;
}

// The edges are pixels divided by dots per inch, so the frame is in inches, with left and top at
// zero. The resolution must fit a signed 16-bit number.
void SourceTest::prepare(TwainApp& app, TW_UINT16 pixelType, uint32_t dpi, uint32_t width, uint32_t height) {
  ASSERT_EQ(setCap(app, ICAP_PIXELTYPE, TWTY_UINT16, pixelType), TWRC_SUCCESS);
  ASSERT_EQ(setCap(app, ICAP_XRESOLUTION, TWTY_FIX32, fix(int16_t(dpi))), TWRC_SUCCESS);
  ASSERT_EQ(setCap(app, ICAP_YRESOLUTION, TWTY_FIX32, fix(int16_t(dpi))), TWRC_SUCCESS);
  TW_IMAGELAYOUT layout{};
  // A quarter pixel more, so that the fixed-point edges truncate to the page.
  layout.Frame.Right = twFloatToFix32((float(width) + 0.25f) / float(dpi));
  // For 120 pixels at 300 dpi, a plain 0.4 inch becomes 26214/65536, which gives 119.998 pixels
  // and truncates to 119. With the quarter it is 26269/65536, or 120.2499, and truncates to 120.
  layout.Frame.Bottom = twFloatToFix32((float(height) + 0.25f) / float(dpi));
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
  ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << app.condition();
}

}  // namespace scansource::testing
