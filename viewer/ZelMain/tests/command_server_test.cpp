// The viewer's command server with real processes: the viewer program runs
// as a process of its own, and this test talks to it as other programs do,
// through the viewer library's DDE client and through a raw client of the
// window layer's DDE (connects, wild connects, requests by name and
// "name_n", pokes, execute strings).  Page DIBs are read by an independent
// reader (netpbm's bmptopnm, with a BMP file header put in front).  The
// frame's window messages 12024 to 12030 are answered only in the viewer's
// own process.
#include <gtest/gtest.h>
#include <plat/dde.h>
#include <plat/imagekit.h>
#include <plat/message.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <testkit/wait.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/dde.h>
#include <zelcmn/document.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "main_frame.h"
#include "protocol_dib.h"
#include "viewer_program_support.h"

namespace command_server_test {

using namespace std::chrono_literals;
namespace dde = plat::dde;

constexpr const char* kService = "ZelServe";

// A packed DIB as a BMP file: the file header in front, the pixels where
// the header's colour table ends (biClrUsed entries, else 2^n for up to 8
// bits), as any standard reader places them.
std::vector<uint8_t> bmpFile(const std::vector<uint8_t>& dib) {
  BITMAPINFOHEADER h{};
  std::memcpy(&h, dib.data(), sizeof h);
  const uint32_t colours = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? 1u << h.biBitCount : 0u;
  const uint32_t offset = 14 + h.biSize + 4 * colours;
  std::vector<uint8_t> out{'B', 'M'};
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put32(uint32_t(14 + dib.size()));
  put32(0);
  put32(offset);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

class CommandServer : public zelmaintest::ViewerProgram {
 protected:
  void TearDown() override {
    if (viewer_.running()) {
      viewer_.terminate(1);
      viewer_.wait(10000);
    }
    ViewerProgram::TearDown();
  }
  // The viewer started on the document, serving once it answers.
  void startViewer(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/D", kService};
    all.insert(all.end(), args.begin(), args.end());
    runProgram(viewer_, "ZelMain", all, "offscreen");
    uint32_t n = 0;
    ASSERT_TRUE(testkit::waitUntil([&] { return ZelDdeGetTotalPageCount(kService, &n) == 0 || !viewer_.running(); }, 60s));
    ASSERT_TRUE(viewer_.running());
  }
  // The started viewer's frame window, 0 when it has none.
  plat::message::HWND viewerFrame() {
    plat::message::HWND frame = 0;
    for (const plat::message::HWND w : plat::message::enumWindows()) {
      uint32_t pid = 0;
      plat::message::windowThreadProcessId(w, &pid);
      if (pid == viewer_.id() && plat::message::windowClassName(w) == "ZelMainFrame") frame = w;
    }
    return frame;
  }
  uint32_t pageCount() {
    uint32_t n = 0;
    EXPECT_EQ(ZelDdeGetTotalPageCount(kService, &n), 0);
    return n;
  }
  uint32_t currentPage() {
    uint32_t n = 0;
    EXPECT_EQ(ZelDdeGetCurrentPageNo(kService, &n), 0);
    return n;
  }
  // A raw conversation on a topic; 0 when the server refuses it.
  dde::HCONV connect(const std::string& topic) {
    const dde::HSZ service = client_.createStringHandle(kService), t = client_.createStringHandle(topic);
    const dde::HCONV conv = client_.connect(service, t);
    client_.freeStringHandle(service);
    client_.freeStringHandle(t);
    return conv;
  }
  std::optional<std::vector<uint8_t>> request(dde::HCONV conv, const std::string& item, uint32_t format = dde::CF_TEXT) {
    const dde::HSZ i = client_.createStringHandle(item);
    const dde::HDDEDATA data = client_.clientTransaction({}, conv, i, format, dde::XTYP_REQUEST, 10000);
    client_.freeStringHandle(i);
    if (!data) return std::nullopt;
    std::vector<uint8_t> out(client_.getData(data, nullptr, 0));
    client_.getData(data, out.data(), out.size());
    client_.freeDataHandle(data);
    return out;
  }
  bool poke(dde::HCONV conv, const std::string& item, const std::string& text) {
    const dde::HSZ i = client_.createStringHandle(item);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    const dde::HDDEDATA r = client_.clientTransaction(bytes, conv, i, dde::CF_TEXT, dde::XTYP_POKE, 20000);
    client_.freeStringHandle(i);
    return r != 0;
  }
  bool execute(dde::HCONV conv, const std::string& command) {
    const std::vector<uint8_t> bytes(command.begin(), command.end());
    return client_.clientTransaction(bytes, conv, 0, 0, dde::XTYP_EXECUTE, 20000) != 0;
  }
  // A page DIB through bmptopnm.
  zelmaintest::Pnm decoded(const std::vector<uint8_t>& dib) {
    const std::string file = rootPath("page.bmp");
    const std::vector<uint8_t> bmp = bmpFile(dib);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    const testkit::ToolRun r = testkit::runTool({"bmptopnm", file});
    EXPECT_TRUE(r.ok()) << r.err;
    return zelmaintest::readPpm(r.out);
  }
  plat::process::Process viewer_;
  dde::Client client_;
};

TEST_F(CommandServer, TheLibrarysClientAndARawClientDriveTheViewer) {
  const std::string doc = numberedDocument("pages.tif", 4);
  startViewer({doc});
  EXPECT_EQ(pageCount(), 4u);
  EXPECT_EQ(currentPage(), 1u);
  EXPECT_EQ(ZelDdeSetCurrentPageNo(kService, 3), 0);
  EXPECT_EQ(currentPage(), 3u);
  EXPECT_NE(ZelDdeSetCurrentPageNo(kService, 9), 0);
  EXPECT_EQ(currentPage(), 3u);
  char path[300] = {};
  EXPECT_EQ(ZelDdeGetImagePath(kService, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), "/D " + std::string(kService) + " " + doc);

  ASSERT_EQ(client_.initialize(), dde::DMLERR_NO_ERROR);
  const dde::HCONV conv = connect("ZelCommand");
  ASSERT_NE(conv, 0u);
  EXPECT_EQ(connect("Elsewhere"), 0u);
  const dde::HCONV system = connect("system");
  EXPECT_NE(system, 0u);
  // Requests by name, ignoring case, and with "_" and a page.
  const auto count = request(conv, "GetTotalPageCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, (std::vector<uint8_t>{4, 0, 0, 0}));
  EXPECT_FALSE(request(conv, "GetTotalPageCount_2"));
  EXPECT_FALSE(request(conv, "NoSuchItem"));
  // Page 3 (the current one) by number, by 0 and alone; read by bmptopnm.
  for (const char* item : {"GetPageDib_3", "GetPageDib_0", "GetPageDib", "getpagedib_0003"}) {
    SCOPED_TRACE(item);
    const auto dib = request(conv, item, dde::CF_DIB);
    ASSERT_TRUE(dib);
    const zelmaintest::Pnm p = decoded(*dib);
    EXPECT_EQ(p.width, 103);
    EXPECT_EQ(p.height, 80);
    EXPECT_EQ(p.rgb, zelmaintest::colourPageRgb(103, 80, 3));
  }
  EXPECT_FALSE(request(conv, "GetPageDib_5", dde::CF_DIB));
  // A thumbnail read by a standard reader gives the picture the viewer
  // library's own rule finds (its pixels 44 bytes in).
  const auto thumb = request(conv, "getthumbdib_2");
  ASSERT_TRUE(thumb);
  BITMAPINFOHEADER h{};
  std::memcpy(&h, thumb->data(), sizeof h);
  ASSERT_GE(h.biBitCount, 16);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biSizeImage, uint32_t(ZelBmpGetAllLineSize(h.biBitCount, h.biWidth, std::abs(h.biHeight))));
  EXPECT_EQ(thumb->size(), 44 + h.biSizeImage);
  const zelmaintest::Pnm t = decoded(*thumb);
  ASSERT_EQ(t.width, h.biWidth);
  const uint8_t* first = thumb->data() + 44 + size_t(std::abs(h.biHeight) - 1) * ((h.biWidth * 3 + 3) / 4 * 4);
  EXPECT_EQ((std::vector<uint8_t>{t.rgb[0], t.rgb[1], t.rgb[2]}), (std::vector<uint8_t>{first[2], first[1], first[0]}));
  const auto text = request(conv, "GetImagePath");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->data())), std::string(path));
  EXPECT_EQ(text->back(), 0);

  // Pokes: a glued title and a quoted path; a page; the temporary document.
  const std::string other = numberedDocument("other docs.tif", 2);
  ASSERT_TRUE(poke(conv, "OpenImage", "/T\"New title\" \"" + other + "\""));
  EXPECT_EQ(pageCount(), 2u);
  EXPECT_EQ(currentPage(), 1u);
  EXPECT_TRUE(poke(conv, "SetCurrentPageNo", "2"));
  EXPECT_EQ(currentPage(), 2u);
  EXPECT_FALSE(poke(conv, "SetCurrentPageNo", "7"));
  EXPECT_FALSE(poke(conv, "NoSuchItem", "1"));
  // The execute string: open and turn; no quotes opens nothing; no "]" does
  // nothing and is still acknowledged; a name past its limit is refused.
  EXPECT_TRUE(execute(conv, "[OpenImage(\"" + doc + "\")][SetCurrentPageNo(2)]"));
  EXPECT_EQ(pageCount(), 4u);
  EXPECT_EQ(currentPage(), 2u);
  EXPECT_TRUE(execute(conv, "[OpenImage(" + other + ")]"));
  EXPECT_EQ(pageCount(), 4u);
  EXPECT_TRUE(execute(conv, "[SetCurrentPageNo(3)"));
  EXPECT_EQ(currentPage(), 2u);
  EXPECT_FALSE(execute(conv, "[" + std::string(64, 'N') + "(1)]"));
  EXPECT_TRUE(execute(system, "[CloseImage()]"));
  EXPECT_EQ(pageCount(), 0u);
  EXPECT_FALSE(request(conv, "GetPageDib", dde::CF_DIB));
  client_.uninitialize();
}

TEST_F(CommandServer, TheTemporaryDocumentIsNotReopenedForTheSameText) {
  const std::string doc = numberedDocument("shown.tif", 1);
  const std::string tmp = numberedDocument("temporary.tif", 3);
  startViewer({doc});
  uint32_t n = 0;
  ASSERT_EQ(ZelDdeOpenTmpImage(kService, tmp.c_str(), &n), 0);
  EXPECT_EQ(n, 3u);
  void* dib = nullptr;
  ASSERT_EQ(ZelDdeGetThumbDibFromTmp(kService, tmp.c_str(), 3, &dib), 0);
  ASSERT_NE(dib, nullptr);
  const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
  EXPECT_LE(h->biWidth, 120);
  EXPECT_LE(std::abs(h->biHeight), 120);
  iiGlobalFree(dib);
  // Gone from the disk: the same text in other letters is not opened again.
  std::filesystem::remove(tmp);
  ASSERT_EQ(client_.initialize(), dde::DMLERR_NO_ERROR);
  const dde::HCONV conv = connect("System");
  std::string upper = tmp;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(poke(conv, "OpenTmpImage", upper));
  const auto count = request(conv, "GetTotalPageCountTmp");
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_TRUE(request(conv, "GetPageDibTmp", dde::CF_DIB));
  EXPECT_FALSE(poke(conv, "OpenTmpImage", rootPath("absent.tif")));
  EXPECT_FALSE(poke(conv, "OpenTmpImage", "/T\"" + std::string(1024, 't') + "\" " + doc));
  client_.uninitialize();
}

// A wild connect is answered once for each topic it matches.
TEST_F(CommandServer, WildConnectsListTheMatchingTopics) {
  startViewer({});
  std::vector<std::pair<std::string, std::string>> answers;
  std::vector<plat::message::HWND> servers;
  plat::message::Window window;
  const auto heard = [&](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
    if (m == dde::WM_DDE_ACK) {
      answers.emplace_back(dde::globalGetAtomName(dde::lowWord(l)), dde::globalGetAtomName(dde::highWord(l)));
      servers.push_back(plat::message::HWND(w));
    }
    return 0;
  };
  ASSERT_EQ(plat::message::Window::create("WildClient", "", heard, window), plat::message::Result::Ok);
  struct Case {
    const char* service;
    const char* topic;
    size_t pairs;
  } cases[] = {{"", "", 2}, {kService, "", 2}, {"", "System", 1}, {"", "zelcommand", 1},
               {"", "Other", 0}, {"OtherService", "", 0}};
  for (const Case& c : cases) {
    answers.clear();
    dde::broadcastInitiate(window.handle(), c.service, c.topic);
    size_t ours = 0;
    for (const auto& [service, topic] : answers) ours += service == kService ? 1 : 0;
    EXPECT_EQ(ours, c.pairs) << c.service << "/" << c.topic;
    // Each answer opened a conversation, which ends again.
    for (const plat::message::HWND server : servers) dde::postTerminate(server, window.handle());
    servers.clear();
  }
}

// The window messages in the viewer's own process, as the viewer library's
// page-list window sends them.
TEST_F(CommandServer, TheFramesMessagesAnswerInItsOwnProcess) {
  const std::string doc = numberedDocument("shown.tif", 3);
  ASSERT_TRUE(start({doc}));
  const plat::message::HWND to = plat::ui::handleOf(&frame());
  ASSERT_NE(to, 0u);
  const auto send = [&](uint32_t m, uint64_t w, int64_t l) {
    int64_t r = 0;
    EXPECT_EQ(plat::message::sendMessage(to, m, w, l, &r), plat::message::Result::Ok);
    return r;
  };
  const auto address = [](const void* p) { return int64_t(intptr_t(p)); };
  uint32_t count = 0;
  EXPECT_EQ(send(12026, 0, address(&count)), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(send(12027, 0, 4), -1);
  EXPECT_EQ(frame().CurrentPage(), 1u);
  EXPECT_EQ(send(12027, 0, 2), 0);
  EXPECT_EQ(frame().CurrentPage(), 2u);
  // The thumbnail: a standard packed DIB whose pixels start 44 bytes in.
  void* block = nullptr;
  ASSERT_EQ(send(12028, 2, address(&block)), 0);
  ASSERT_NE(block, nullptr);
  BITMAPINFOHEADER h{};
  std::memcpy(&h, block, sizeof h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biClrUsed, 1u);
  EXPECT_EQ(h.biSizeImage, uint32_t(ZelBmpGetAllLineSize(24, h.biWidth, std::abs(h.biHeight))));
  EXPECT_GE(iiGlobalSize(block), 44 + h.biSizeImage);
  iiGlobalFree(block);
  block = nullptr;
  EXPECT_EQ(send(12028, 4, address(&block)), -1);
  EXPECT_EQ(block, nullptr);
  // The temporary document, not opened again for the same text.
  const std::string tmp = numberedDocument("tmp.tif", 2);
  count = 0;
  EXPECT_EQ(send(12025, uint64_t(uintptr_t(tmp.c_str())), address(&count)), 0);
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(send(12029, 2, address(&block)), 0);
  std::memcpy(&h, block, sizeof h);
  EXPECT_LE(h.biWidth, 120);
  iiGlobalFree(block);
  std::filesystem::remove(tmp);
  EXPECT_EQ(send(12025, uint64_t(uintptr_t(tmp.c_str())), address(&count)), 0);
  EXPECT_EQ(count, 2u);
  const std::string absent = rootPath("absent.tif");
  EXPECT_NE(send(12025, uint64_t(uintptr_t(absent.c_str())), address(&count)), 0);
  // 12024 opens by command text; 12030 gives that text back, cut to the 264
  // bytes of the caller's buffer at a character boundary.
  // A path of 240 bytes, whatever the length of the test's root, with
  // non-ASCII letters in its folder and its name.
  const std::string folder = rootPath(std::string(20, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9");
  std::filesystem::create_directories(folder);
  const size_t nameBytes = 240 - std::min<size_t>(folder.size() + 1, 200);
  const std::string named = folder + "/" + std::string(nameBytes - 6, 'b') + "\xc3\xa9.tif";
  ASSERT_EQ(named.size(), 240u) << "the test's root is too long for this test";
  std::filesystem::copy_file(doc, named);
  // The title's length puts the last "\xc3\xa9" of the path on bytes 262 and
  // 263, across the end of the buffer's text.
  const std::string title(262 - named.size(), 't');
  const std::string text = "/T\"" + title + "\" \"" + named + "\"";
  ASSERT_EQ(text.substr(262, 2), "\xc3\xa9");
  count = 0;
  EXPECT_EQ(send(12024, uint64_t(uintptr_t(text.c_str())), address(&count)), 0);
  EXPECT_EQ(count, 3u);
  char buffer[300];
  std::memset(buffer, 'Z', sizeof buffer);
  EXPECT_EQ(send(12030, 0, address(buffer)), 0);
  EXPECT_EQ(std::string(buffer), text.substr(0, 262));
  for (size_t i = 264; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'Z') << i;
  // A document that cannot be opened: the frame says so, the answer is -1.
  plat::ui::script::Script answers;
  answers.messageBox(plat::ui::id::Ok);
  EXPECT_EQ(send(12024, uint64_t(uintptr_t(absent.c_str())), address(&count)), -1);
  EXPECT_EQ(answers.asked().size(), 1u);
}

// The same messages from another process carry addresses of its memory:
// they are not answered.
TEST_F(CommandServer, TheFramesMessagesFromAnotherProcessAreIgnored) {
  const std::string doc = numberedDocument("pages.tif", 3);
  startViewer({doc});
  const plat::message::HWND frameWindow = viewerFrame();
  ASSERT_NE(frameWindow, 0u);
  uint32_t count = 77;
  for (const auto& [m, w, l] : std::vector<std::tuple<uint32_t, uint64_t, int64_t>>{
           {12026, 0, int64_t(intptr_t(&count))}, {12027, 0, 2}, {12028, 1, int64_t(intptr_t(&count))},
           {12030, 0, int64_t(intptr_t(&count))}, {12024, 0x1000, int64_t(intptr_t(&count))}}) {
    int64_t r = 0;
    EXPECT_EQ(plat::message::sendMessageTimeout(frameWindow, m, w, l, 10000, &r), plat::message::Result::Ok) << m;
    EXPECT_EQ(r, -1) << m;
  }
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(currentPage(), 1u);
  EXPECT_EQ(pageCount(), 3u);
}

// No window of the viewer sends the frame's requests to move the current
// page (11035) or to close the document after a failed load (11040):
// another process sending them changes nothing.
TEST_F(CommandServer, RequestsNoViewerWindowSendsAreRefusedFromAnotherProcess) {
  const std::string doc = numberedDocument("pages.tif", 3);
  startViewer({doc});
  const plat::message::HWND frameWindow = viewerFrame();
  ASSERT_NE(frameWindow, 0u);
  for (const auto& [m, l] : std::vector<std::pair<uint32_t, int64_t>>{{11035, 3}, {11040, 0}, {11724, 0}}) {
    int64_t r = 7;
    EXPECT_EQ(plat::message::sendMessageTimeout(frameWindow, m, 0, l, 10000, &r), plat::message::Result::Ok) << m;
    EXPECT_EQ(r, 0) << m;
  }
  EXPECT_EQ(pageCount(), 3u);
  EXPECT_EQ(currentPage(), 1u);
}

}  // namespace command_server_test
