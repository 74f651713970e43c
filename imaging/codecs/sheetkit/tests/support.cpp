#include "support.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace sktest {

namespace {

template <class F>
void bind(const plat::Library& lib, F& f, const char* name) {
  f = lib.function<F>(name);
}

Entries loadEntries() {
  Entries e;
  e.lib = plat::Library::load("SheetKit.dll");
  bind(e.lib, e.getDevicePhoneBook, "GetDevicePhoneBook");
  bind(e.lib, e.getSystemFreeSpace, "GetSystemFreeSpace");
  bind(e.lib, e.systemIsDirectory, "System_IsDirectory");
  bind(e.lib, e.createObject, "ImgCreateObject");
  bind(e.lib, e.releaseObject, "ImgReleaseObject");
  bind(e.lib, e.getInstallDirectory, "ImgGetInstallDirectory");
  bind(e.lib, e.getDevcStatus, "ImgGetDevcStatus");
  bind(e.lib, e.tiffPageGet, "ImgTiffPageGet");
  bind(e.lib, e.tiffCheck, "ImgTiffCheck");
  bind(e.lib, e.tiffMerge, "ImgTiffMerge");
  bind(e.lib, e.fineToStd, "ImgFineToStd");
  bind(e.lib, e.psfToTiff, "ImgPsfToTiff");
  bind(e.lib, e.cmmtChk, "ImgCmmtChk");
  bind(e.lib, e.setFaxAndRqtncode, "SetFaxAndRqtncode");
  bind(e.lib, e.readTiffTag, "ImgReadTiffTag");
  return e;
}

}  // namespace

const Entries& sheetKit() {
  // Loaded once and kept, as the fax tools keep it until they end.
  static const Entries* e = new Entries(loadEntries());
  return *e;
}

void SheetKitTest::SetUp() {
  testkit::SuiteRootTest::SetUp();
  char buf[4096];
  previousFolder_ = ::getcwd(buf, sizeof buf) ? buf : "/";
  ASSERT_EQ(::chdir(root().c_str()), 0);
  ASSERT_TRUE(kit().lib) << kit().lib.error();
}

void SheetKitTest::TearDown() {
  (void)::chdir(previousFolder_.c_str());
  testkit::SuiteRootTest::TearDown();
}

bool writeFaxTiff(const std::string& path, const std::vector<testkit::Page>& pages, float xres, float yres) {
  reference::LibtiffSpec spec;
  spec.compression = 3;
  spec.fillOrder = 2;
  spec.xResolution = xres;
  spec.yResolution = yres;
  spec.pageNumbers = false;
  return reference::writeWithLibtiff(path, pages, spec);
}

bool readFaxTiff(const std::string& path, std::vector<TiffPage>& pages, std::string* error) {
  return reference::readPagesWithLibtiff(path, pages, error);
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes buildTiff(const std::vector<BuiltPage>& pages) {
  Bytes out{'I', 'I', 42, 0, 0, 0, 0, 0};
  size_t link = 4;
  for (const BuiltPage& page : pages) {
    const size_t ifd = out.size();
    plat::bytes::putLe32(&out[link], uint32_t(ifd));
    const size_t n = page.fields.size();
    size_t rationals = 0;
    for (const Field& f : page.fields) rationals += f.type == 5;
    const size_t values = ifd + 2 + 12 * n + 4, strip = values + 8 * rationals;
    out.resize(strip + page.strip.size(), 0);
    plat::bytes::putLe16(&out[ifd], uint32_t(n));
    size_t nextValue = values;
    for (size_t i = 0; i < n; ++i) {
      Field f = page.fields[i];
      if (f.tag == 273) f.value = uint32_t(strip);
      if (f.tag == 279) f.value = uint32_t(page.strip.size());
      if (f.type == 5) {
        plat::bytes::putLe32(&out[nextValue], f.value);
        plat::bytes::putLe32(&out[nextValue + 4], 1);
        f.value = uint32_t(nextValue);
        nextValue += 8;
      }
      const size_t e = ifd + 2 + 12 * i;
      plat::bytes::putLe16(&out[e], f.tag);
      plat::bytes::putLe16(&out[e + 2], f.type);
      plat::bytes::putLe32(&out[e + 4], f.count);
      plat::bytes::putLe32(&out[e + 8], f.value);
    }
    std::memcpy(out.data() + strip, page.strip.data(), page.strip.size());
    link = ifd + 2 + 12 * n;
  }
  return out;
}

std::vector<Field> faxFields(uint32_t width, uint32_t length, uint32_t xres, uint32_t yres, uint32_t compression) {
  return {{256, 4, 1, width},  {257, 4, 1, length}, {258, 3, 1, 1},    {259, 3, 1, compression},
          {262, 3, 1, 0},      {266, 3, 1, 2},      {273, 4, 1, 0},    {277, 3, 1, 1},
          {278, 4, 1, length}, {279, 4, 1, 0},      {282, 5, 1, xres}, {283, 5, 1, yres},
          {292, 4, 1, 0},      {296, 3, 1, 2}};
}

testkit::Page testPage(int width, int height, uint32_t seed) {
  testkit::Page p = testkit::blankPage(width, height);
  testkit::Random r(seed);
  for (int block = 0; block < 40; ++block) {
    int x0 = r.between(0, width - 1), y0 = r.between(0, height - 1);
    int w = r.between(1, width / 6 + 1), h = r.between(1, height / 12 + 1);
    for (int y = y0; y < std::min(height, y0 + h); ++y)
      for (int x = x0; x < std::min(width, x0 + w); ++x)
        if ((x + y) % 3 != 0) p.setBlack(x, y);
  }
  return p;
}

}  // namespace sktest
