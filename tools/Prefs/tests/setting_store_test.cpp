#include <gtest/gtest.h>
#include <prefs/common_cfg.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <toollib/cfg_text.h>

#include <string>
#include <vector>

using prefs::CSettingValueStore;

namespace {

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    setting.ReadLines({"[FigureAndType]", "FAX", "\tNAME=NAME_LEN,NAME_TYPE,3", "\tNOTE=NOTE_LEN", "[SumVariable]",
                       "FAX", "\tDIALS=D1,D2,D3", "[ItemConfigurationPriority]", "FAX", "\tNAME", "\tRINGS", "\tDIALS",
                       "NEW", "\tKEY"});
  }
  // The object's entries as "KEY=VALUE" in entry order.
  std::vector<std::string> entries(const std::string& object) const {
    std::vector<std::string> out;
    const int o = store.FindObject(object);
    if (o < 0) return out;
    const prefs::CSettingObjectRecord& r = store.Record(o);
    for (size_t i = 0; i < r.keys.size(); ++i) out.push_back(r.keys[i] + "=" + r.values[i]);
    return out;
  }
  using Lines = std::vector<std::string>;

  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting{common};
  CSettingValueStore store{setting};
};

TEST_F(Store, EditRulesCreateOnlyPriorityKeysAndRemoveThemWhenEmptied) {
  store.StoreDeviceText("FAX", {"RINGS=2", "SPEED=1", "NAME_LEN=0"});
  struct Case {
    const char* object;
    const char* key;
    const char* value;
    int result;
    Lines after;  // the object's entries afterwards; empty: the object is absent
  };
  const Case cases[] = {
      // A key of an object the device never reported: only a priority key with a value.
      {"OTHER", "KEY", "1", 0, {}},
      {"NEW", "KEY", "", 0, {}},
      {"NEW", "KEY", "5", 1, {"KEY=5"}},
      // A key the device did not report: again only a priority key with a value.
      {"FAX", "VOLUME", "3", 0, {"RINGS=2", "SPEED=1", "NAME_LEN=0"}},
      {"FAX", "SPEED", "4", 1, {"RINGS=2", "SPEED=4", "NAME_LEN=0"}},
      {"FAX", "SPEED", "", 1, {"RINGS=2", "SPEED=", "NAME_LEN=0"}},
      // An emptied priority key goes, with its length companion.
      {"FAX", "RINGS", "", 1, {"SPEED=", "NAME_LEN=0"}},
      {"FAX", "NAME", "AB", 1, {"SPEED=", "NAME_LEN=2", "NAME=AB", "NAME_TYPE=0"}},
      {"FAX", "NAME", "", 1, {"SPEED="}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.SetValue(c.object, c.key, c.value), c.result) << c.object << " " << c.key << "=" << c.value;
    EXPECT_EQ(entries(c.object), c.after) << c.object << " " << c.key << "=" << c.value;
  }
  std::vector<std::string> sent;
  ASSERT_EQ(store.BuildDeviceText("FAX", sent), 1);
  EXPECT_EQ(sent, Lines{"SPEED="});
  EXPECT_EQ(store.BuildDeviceText("OTHER", sent), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(Store, ModifiedMarksFollowEditsAndClearOnDeviceText) {
  store.StoreDeviceText("FAX", {"SPEED=1"});
  EXPECT_EQ(store.IsModified(), 0);
  EXPECT_EQ(store.SetValue("FAX", "SPEED", "1"), 1);
  EXPECT_EQ(store.IsModified(), 0) << "an equal value changes nothing";
  store.SetValue("FAX", "SPEED", "2");
  EXPECT_EQ(store.IsModified(), 1);
  EXPECT_EQ(store.Record(0).changed, std::vector<unsigned>{1});
  store.ClearModified();
  EXPECT_EQ(store.IsModified(), 0);
  EXPECT_EQ(store.Record(0).changed, std::vector<unsigned>{0});
  store.SetValue("FAX", "SPEED", "3");
  store.StoreDeviceText("FAX", {});
  EXPECT_EQ(store.IsModified(), 0);
  EXPECT_EQ(store.FindObject("FAX"), 0) << "no lines leave the object, empty";
  EXPECT_TRUE(entries("FAX").empty());
}

TEST_F(Store, CompanionsGiveTheCodePageLengthAndTheDoubleByteType) {
  store.StoreDeviceText("FAX", {"NOTE=x"});
  const std::string six = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語日本語
  struct Case {
    const char* value;
    const char* length;
    const char* type;
  };
  const Case cases[] = {
      {six.c_str(), "12", "8"},                       // six double-byte characters, type 1 << 3
      {"AB\xE6\x97\xA5", "4", "0"},                   // mixed
      {"\xEF\xBD\xB1\xEF\xBD\xB2", "2", "0"},  // half-width katakana take one byte each
  };
  for (const Case& c : cases) {
    store.SetValue("FAX", "NAME", c.value);
    std::string length, type;
    store.GetValue("FAX", "NAME_LEN", &length);
    store.GetValue("FAX", "NAME_TYPE", &type);
    EXPECT_EQ(length, c.length) << c.value;
    EXPECT_EQ(type, c.type) << c.value;
  }
  // A companion without a type key: only the length, and a non-priority key
  // does not create its companion.
  store.SetValue("FAX", "NOTE", "abc");
  EXPECT_EQ(store.GetValue("FAX", "NOTE_LEN"), 0);
}

TEST_F(Store, DoubleByteValuesTravelInJisCodes) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本: JIS 0x467C 0x4B5C
  // From the device: the type says JIS, so the value is converted (keys
  // and values trimmed); a lone last byte gives nothing.
  std::string value;
  store.StoreDeviceText("FAX", {" NAME = F|K ", "NAME_TYPE=8", "NAME_LEN=4", "OTHER=F|"});
  store.GetValue("FAX", "NAME", &value);
  EXPECT_EQ(value, "\xE6\x97\xA5");
  store.StoreDeviceText("FAX", {"NAME=F|K\\", "NAME_TYPE=8", "NAME_LEN=4", "OTHER=F|", "ODD=x"});
  store.GetValue("FAX", "NAME", &value);
  EXPECT_EQ(value, nihon);
  store.GetValue("FAX", "OTHER", &value);
  EXPECT_EQ(value, "F|") << "a key without a type companion stays as sent";
  // Bytes of the device's code page: kanji under a JIS type that holds no
  // JIS codes are kept as text, half-width kana elsewhere read as such.
  store.StoreDeviceText("FAX", {"NAME=\x93\xFA\x96\x7B", "NAME_TYPE=8", "OTHER=\xB1\xB2"});
  store.GetValue("FAX", "NAME", &value);
  EXPECT_EQ(value, nihon);
  store.GetValue("FAX", "OTHER", &value);
  EXPECT_EQ(value, "\xEF\xBD\xB1\xEF\xBD\xB2");
  store.StoreDeviceText("FAX", {"NAME=F|K\\", "NAME_TYPE=8", "NAME_LEN=4", "OTHER=F|", "ODD=x"});

  std::vector<std::string> sent;
  store.BuildDeviceText("FAX", sent);
  EXPECT_EQ(sent, (std::vector<std::string>{"NAME=F|K\\", "NAME_LEN=4", "NAME_TYPE=8", "ODD=x", "OTHER=F|"}));
  // A mixed value gets type 0 and goes in the device's code page.
  store.SetValue("FAX", "NAME", "A" + nihon);
  store.BuildDeviceText("FAX", sent);
  EXPECT_EQ(sent[0], "NAME=A\x93\xFA\x96\x7B");
  EXPECT_EQ(sent[2], "NAME_TYPE=0");
}

// What is sent reads back as it was written: JIS codes for all double-byte
// values, the device's code page for the others, never UTF-8.
TEST_F(Store, ValuesReadBackAsTheyWereSent) {
  const struct {
    const char* what;
    std::string value, sent;
  } cases[] = {
      {"ASCII", "Oak", "NAME=Oak"},
      {"half-width kana", "\xEF\xBE\x83\xEF\xBD\xB1", "NAME=\xC3\xB1"},
      {"kanji", "\xE6\x97\xA5\xE6\x9C\xAC", "NAME=F|K\\"},
      {"kanji and kana in one field of 20 bytes",
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xEF\xBD\xB4\xEF\xBD\xB5\xEF\xBD\xB6\xEF\xBD\xB7"
       "\xEF\xBD\xB8\xEF\xBD\xB9\xEF\xBD\xBA\xEF\xBD\xBB\xEF\xBD\xBC\xEF\xBD\xBD\xEF\xBD\xBE",
       "NAME=\x93\xFA\x96\x7B\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.StoreDeviceText("FAX", {"NAME=x"});
    store.SetValue("FAX", "NAME", c.value);
    Lines sent;
    store.BuildDeviceText("FAX", sent);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], c.sent);
    store.StoreDeviceText("FAX", sent);
    std::string back;
    store.GetValue("FAX", "NAME", &back);
    EXPECT_EQ(back, c.value);
  }
}

TEST_F(Store, DeviceTextIsSortedByBytesAndSumsCountMembers) {
  store.StoreDeviceText("FAX", {"a=1", "A_B=1", "B=1", "AB=1", "D1=x", "D3=y", "DIALS=9"});
  std::vector<std::string> sent;
  store.UpdateSumVariables("FAX");
  store.BuildDeviceText("FAX", sent);
  EXPECT_EQ(sent, (std::vector<std::string>{"AB=1", "A_B=1", "B=1", "D1=x", "D3=y", "DIALS=2", "a=1"}));
  store.SetValue("FAX", "D1", "");  // not a priority key: kept, empty
  store.UpdateSumVariables("FAX");
  std::string dials;
  store.GetValue("FAX", "DIALS", &dials);
  EXPECT_EQ(dials, "2");
  // A sum variable the object lacks is created only as a priority key.
  store.StoreDeviceText("FAX", {"D2=1"});
  store.UpdateSumVariables("FAX");
  store.GetValue("FAX", "DIALS", &dials);
  EXPECT_EQ(dials, "1");
}

}  // namespace
