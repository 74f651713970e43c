#pragma once
// The test viewer in another process for the command protocol's tests: a
// program folder where "LumoView" and "LumoEdit" are the test viewer,
// documents written through the real image file library, and a viewer
// started directly, ready once its server answers.
#include <plat/dde.h>
#include <plat/message.h>
#include <plat/process.h>
#include <testkit/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/dde_client.h"
#include "doc_test_support.h"

namespace zeltest {

class ZelViewerPeer : public ZelDocument {
 protected:
  void SetUp() override {
    ZelDocument::SetUp();
    const std::string viewer =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zel_test_viewer").string();
    for (const char* name : {"LumoView", "LumoEdit"}) std::filesystem::create_symlink(viewer, program_ + "/" + name);
    saved_ = zel::ddeclient::limits();
    log_ = rootPath("viewer.log");
    ::setenv("NORVALENT_TEST_VIEWER_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    if (viewer_.running()) viewer_.terminate(1);
    // Viewers the client started and a failed test left running.
    for (plat::message::HWND w : plat::message::enumWindows()) {
      uint32_t pid = 0;
      plat::process::Process p;
      if (plat::message::windowClassName(w) == "DDEServer" && plat::message::windowThreadProcessId(w, &pid) &&
          plat::process::Process::open(pid, p) == plat::ipc::Result::Ok) {
        p.terminate(1);
      }
    }
    ::unsetenv("NORVALENT_TEST_VIEWER_LOG");
    ::unsetenv("NORVALENT_TEST_VIEWER");
    ::unsetenv("NORVALENT_TEST_VIEWER_NOTIFY");
    zel::ddeclient::limits() = saved_;
    ZelDocument::TearDown();
  }

  // A document of `pages` pages of the Original format (with thumbnails),
  // each page with a pattern of its own.
  std::string document(const std::string& name, uint32_t pages, int32_t imgType = 0) {
    const std::string path = rootPath(name);
    writeDocument(path, CFILEFRM_RQTN, 0, pages, imgType, 64, 48);
    return path;
  }

  // Starts the test viewer under `service` and waits until it answers.
  void startViewer(const std::string& service, const std::string& document = {}) {
    std::vector<std::string> args = {program_ + "/LumoView", "/Ov", "/d" + service};
    if (!document.empty()) args.push_back(document);
    plat::process::StartOptions options;  // NORVALENT_PROGRAM_DIR names the test's program folder
    options.endsWithStarter = true;
    ASSERT_EQ(plat::process::Process::start(args, options, viewer_), plat::ipc::Result::Ok);
    ASSERT_TRUE(testkit::waitUntil([&] { return plat::message::findWindow("DDEServer", service.c_str()) != 0; }));
  }

  std::string viewerLog() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  plat::process::Process viewer_;
  std::string log_;
  zel::ddeclient::Limits saved_;
};

}  // namespace zeltest
