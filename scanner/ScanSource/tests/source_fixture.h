#pragma once
// The scanner driver as the setup installs it (the device stack's folder,
// the driver's registry key, the stand-in panel), the source's Config.cfg in
// the current directory with its log on, and what the tests read back: the
// state from the source's own trace, the host's process.
#include "host_fixture.h"
#include <testkit/twain_app.h>

#include <plat/library.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scansource::testing {

inline constexpr const char* kProduct = "QLS Scanner";
using testkit::TwainApp;

class SourceTest : public scanhost::testing::ScanHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Config.cfg of the current directory (the driver folder), CR LF lines.
  void writeSourceConfig(const std::vector<std::string>& lines);
  // The device's install links the shipped files again: Config.cfg is
  // written anew.
  void deviceInstalled() override { writeSourceConfig(sourceLines_); }
  // The shipped names with DebugMode.
  static std::vector<std::string> sourceConfig(const std::string& debugMode = "1");
  static std::string sourcePath();
  // The source library loaded by this process itself.
  plat::Library loadSource() const { return plat::Library::load(sourcePath()); }

  // The TWAIN state the source is in, from the end line of a DAT_IDENTITY /
  // MSG_GET that `get` makes; 0 when there is none.
  int stateAfter(const std::function<void()>& get) const;
  int state(TwainApp& app) const;

  // The host's process, by its window (nothing when none runs).
  std::optional<plat::process::Process> host() const;
  // An application with the manager open and the source found.
  void ready(TwainApp& app);
  void opened(TwainApp& app);

  // MSG_SET of a one-value capability.
  static TW_UINT16 setCap(TwainApp& app, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value);
  // The pixel type at `dpi` dots per inch and the frame of a page of
  // `width` x `height` pixels.
  static void prepare(TwainApp& app, TW_UINT16 pixelType, uint32_t dpi, uint32_t width, uint32_t height);

 private:
  std::vector<std::string> sourceLines_;
};

}  // namespace scansource::testing
