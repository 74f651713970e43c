// ".vpf" documents and ".mvpf" lists from outside, through the
// document-access library and the image handle: whatever the text, opening
// answers a code or an image whose every page loads or fails alone, every
// text a getter gives fits its buffer, and no page file outlives its image.
#include <plat/path.h>
#include <qmb/qmb.h>
#include <testkit/suite_root.h>
#include <zelcmn/document.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void walkList(const std::string& path) {
  void* list = nullptr;
  if (QmbMvpfOpen(path.c_str(), &list) != 0) return;
  uint32_t count = 0;
  check(QmbMvpfGetRecCount(list, &count) == 0);
  char buf[QMB_TEXT_SIZE];
  for (uint32_t i = 0; i <= count + 1 && i < 64; ++i) {
    for (auto get : {QmbMvpfGetKeywordStr, QmbMvpfGetTitleStr, QmbMvpfGetJampPage}) {
      std::memset(buf, 0x55, sizeof buf);
      if (get(list, i, buf) == 0) check(std::memchr(buf, 0, QMB_FIELD_SIZE) != nullptr);
    }
    for (auto get : {QmbMvpfGetVpfPath, QmbMvpfGetRecStr})
      if (get(list, i, buf) == 0) check(std::memchr(buf, 0, sizeof buf) != nullptr);
  }
  QmbMvpfClose(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    static testkit::TempRoot root;
    std::string f = root.at("docs");
    std::filesystem::create_directories(f);
    std::filesystem::copy_file(ZELCMN_FUZZ_PAGE, f + "/p.tif");
    const std::string bin = plat::path::programFolder();
    check(ZelFLib5InitScribe(0, (bin + "/Scribe5.so").c_str(), (bin + "/Scribe.cfg").c_str()) == 0);
    check(ZelFleAcsInit((bin + "/QmbFuncLib.so").c_str()) == 0);
    return f;
  }();
  const bool list = size >= 4 && std::memcmp(data, "MVPF", 4) == 0;
  const std::string path = folder + (list ? "/in.mvpf" : "/in.vpf");
  write(path, data, size);
  if (list) walkList(path);

  auto before = std::filesystem::directory_iterator(zel::gen::userTempFolder());
  size_t entriesBefore = std::distance(before, std::filesystem::directory_iterator());
  ZelImgHandle* image = nullptr;
  int32_t r = ZelILCreateImgHandleEx(&image, path.c_str(), 0, "", "", nullptr);
  check((r == 0) == (image != nullptr));
  if (image) {
    uint32_t pages = 0;
    ZelILGetPageCount(image, &pages);
    for (uint32_t i = 1; i <= pages && i <= 8; ++i) {
      ZelPageImg* p = nullptr;
      check(zel::image::page(image, int32_t(i), &p) == 0);
      II_PGIMGINFO info;
      if (zel::page::pageInfo(p, 2, info, nullptr) == 0) check(info.dwNumHPxl > 0 && info.dwNumVPxl > 0);
      zel::page::clearTempFiles(p);
    }
    check(ZelILDeleteImgHandle(image) == 0);
  }
  auto after = std::filesystem::directory_iterator(zel::gen::userTempFolder());
  check(size_t(std::distance(after, std::filesystem::directory_iterator())) == entriesBefore);
  std::filesystem::remove(path);
  return 0;
}
