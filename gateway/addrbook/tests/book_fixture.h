#pragma once
// Test support: a fresh suite root, scripted message boxes, and files made
// and read byte for byte.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <vornaddrbook/VornAddrBook.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace booktest {

using Bytes = std::vector<uint8_t>;

// Files as bytes, through the test kit's file helpers.
inline void writeFile(const std::string& path, std::string_view s) { ASSERT_TRUE(testkit::writeFile(path, s)); }
inline void writeFile(const std::string& path, const Bytes& b) {
  writeFile(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}
inline std::string readText(const std::string& path) { return testkit::readFile(path); }
inline Bytes readFile(const std::string& path) {
  std::string s = readText(path);
  return Bytes(s.begin(), s.end());
}

template <class T>
void appendRaw(Bytes& out, const T& value) {
  size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

inline void putText(char* field, std::string_view s) { std::memcpy(field, s.data(), s.size()); }

// A zeroed version-2 record of a kind.
inline ABRECORD_V2 record(int32_t kind) {
  ABRECORD_V2 r;
  std::memset(&r, 0, sizeof r);
  r.nAddrType = kind;
  return r;
}
inline ABRECORD_V2 g3Record(std::string_view cc, std::string_view ac, std::string_view local, std::string_view alias) {
  ABRECORD_V2 r = record(ADDRTYPE_G3);
  putText(r.szCountryCode, cc);
  putText(r.szAreaCode, ac);
  putText(r.szLocalPhone, local);
  putText(r.szAlias, alias);
  return r;
}
inline ABRECORD_V2 ifaxRecord(std::string_view alias, std::string_view user, std::string_view domain) {
  ABRECORD_V2 r = record(ADDRTYPE_IFAX);
  putText(r.szAlias, alias);
  putText(r.szUserName, user);
  putText(r.szDomain, domain);
  return r;
}
inline Bytes header(int32_t version, int32_t count) {
  Bytes b;
  appendRaw(b, ABRECORDHDR{version, count});
  return b;
}
// The first 488 bytes of a record, as a version-1 book keeps it.
inline void appendV1(Bytes& out, const ABRECORD_V2& r) {
  size_t at = out.size();
  out.resize(at + sizeof(ABRECORD));
  std::memcpy(out.data() + at, &r, sizeof(ABRECORD));
}

inline CVornAddr g3(const char* alias, const char* cc = "81", const char* ac = "3", const char* local = "55512345") {
  CVornAddr a;
  a.SetG3Addr(cc, ac, local, alias, "");
  return a;
}
inline CVornAddr ifax(const char* email, const char* alias) {
  CVornAddr a;
  a.SetIFaxAddr(email, alias);
  return a;
}
inline CVornAddr list(const char* name, std::vector<CVornAddr> members) {
  CVornAddrPtrArray ptrs;
  for (CVornAddr& m : members) ptrs.push_back(&m);
  CVornAddr a;
  a.SetPDLAddr(name, ptrs);
  return a;
}

// A fresh suite root, and message boxes answered OK and recorded.
class BookTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    plat::ui::script::setFailureHandler([this](const std::string& what) { scriptFailures.push_back(what); });
    script = std::make_unique<plat::ui::script::Script>();
    for (int i = 0; i < 64; ++i) script->messageBox(plat::ui::id::Ok);
  }
  void TearDown() override {
    script.reset();
    plat::ui::script::setFailureHandler({});
    EXPECT_TRUE(scriptFailures.empty()) << scriptFailures.front();
    SuiteRootTest::TearDown();
  }
  // The texts of the boxes shown so far, and forgets them.
  std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (const auto& a : script->asked()) texts.push_back(a.text);
    texts.erase(texts.begin(), texts.begin() + static_cast<long>(std::min(seen_, texts.size())));
    seen_ += texts.size();
    return texts;
  }
  // The style of the last box shown.
  unsigned lastBoxStyle() const {
    auto asked = script->asked();
    return asked.empty() ? ~0u : asked.back().style;
  }
  std::string path(std::string_view name) const { return rootPath(name); }

  std::unique_ptr<plat::ui::script::Script> script;
  std::vector<std::string> scriptFailures;

 private:
  size_t seen_ = 0;
};

}  // namespace booktest
