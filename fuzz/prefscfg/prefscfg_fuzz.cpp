// One input read as MFPSETCM.CFG and as PREFS.CFG: the readers must take any
// bytes, every CONTROL line must check without fault, and the lookups must
// find what the reader stored.  Its lines are also a device's binary-object
// list and journal: one entry and one record a line, every field found.  Then the pages of its jobs are built in a
// window, with every setting of their lines in the store, checked, stored
// and cleared: nothing may crash, and clearing leaves no window behind.
#include <prefs/cfg_check.h>
#include <toollib/cfg_text.h>
#include <prefs/common_cfg.h>
#include <prefs/device_tables.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_page.h>
#include <prefs/setting_store.h>
#include <toollib/value_check.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Bounds that keep one input quick; the pages stay as the input gives them.
constexpr size_t kJobs = 4, kPages = 4, kLines = 64;

void buildPages(const prefs::CMfpCommonCfg& common, const prefs::CMfpSettingCfg& setting, int scale) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testkit::qtApp();
  // Failed checks would ask for boxes: each is cancelled.
  plat::ui::script::setFailureHandler([](const std::string&) {});
  prefs::CSettingValueStore store(setting);
  for (size_t j = 0; j < setting.Jobs.size() && j < kJobs; ++j)
    for (size_t p = 0; p < setting.Jobs[j].pages.size() && p < kPages; ++p) {
      const std::vector<std::string>& lines = setting.Jobs[j].pages[p].controls;
      for (size_t l = 0; l < lines.size() && l < kLines; ++l) {
        std::vector<std::string> f;
        if (toollib::MfpSplitEscaped(lines[l], f, true) < 2) continue;
        std::vector<std::string> entries;
        if (store.FindObject(f[0]) >= 0) {
          const prefs::CSettingObjectRecord& r = store.Record(store.FindObject(f[0]));
          for (size_t e = 0; e < r.keys.size(); ++e) entries.push_back(r.keys[e] + "=" + r.values[e]);
        }
        entries.push_back(f[1] + "=1:2,x");
        store.StoreDeviceText(f[0], entries);
      }
    }
  static QWidget& window = *new QWidget;  // one for every input
  window.resize(400, 300);
  for (size_t j = 0; j < setting.Jobs.size() && j < kJobs; ++j) {
    const prefs::SettingJob& job = setting.Jobs[j];
    size_t longest = 0;
    for (const prefs::SettingPage& page : job.pages) longest = std::max(longest, page.controls.size());
    if (longest > kLines) continue;
    {
      prefs::CSettingPage page(common, setting, store, scale);
      if (page.Create(&window, {0, 0, 400, 300}, job.name, "OBJ") != 1) std::abort();
      for (size_t p = 1; p < job.pages.size() && p < kPages; ++p) page.ChangePage(+1);
      page.CheckAndStore();
      page.Clear();
      if (!window.findChildren<QWidget*>().isEmpty()) std::abort();
    }
  }
  plat::ui::script::setFailureHandler({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  toollib::MfpSplitCfgText(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  for (const std::string& line : lines)
    if (line.size() > toollib::kMaxLineChars || line.find('\n') != std::string::npos) std::abort();

  prefs::CMfpCommonCfg common;
  common.ReadLines(lines);
  (void)common.ErrorDisplay();

  prefs::CMfpSettingCfg setting(common);
  setting.ReadLines(lines);
  if (setting.UserItems.parent.size() != setting.UserItems.Count()) std::abort();
  for (const prefs::SettingJob& job : setting.Jobs)
    for (const prefs::SettingPage& page : job.pages)
      for (const std::string& control : page.controls) {
        (void)prefs::CMfpCfgCheck::CheckItemLine(control);
        const prefs::ItemDefinition d = prefs::ItemDefinition::Parse(control);
        for (const std::string& f : d.fields) {
          if (f.size() > toollib::kMaxFieldBytes) std::abort();
          (void)toollib::CMfpValueCheck::Check(f, d.ControlType(), d.Number(3), 1);
        }
      }
  for (size_t g = 0; g < setting.DefaultNames.size(); ++g)
    for (const std::string& v : setting.Defaults[g].variables) {
      std::string value;
      if (!setting.GetDefaultValue(setting.DefaultNames[g], v, value) &&
          setting.DefaultNames.begin() + static_cast<long>(g) ==
              std::find(setting.DefaultNames.begin(), setting.DefaultNames.end(), setting.DefaultNames[g]))
        std::abort();
    }
  for (const prefs::JournalColumn& c : setting.Journal)
    if (c.values.size() != c.texts.size()) std::abort();
  prefs::CMfpBinObjectTable objects;
  objects.Parse(lines);
  if (objects.ObjectNames.size() != lines.size() || objects.SecondValues.size() != lines.size()) std::abort();
  prefs::CMfpJournalTable journal(setting);
  journal.Parse(lines);
  if (journal.GetCount() != static_cast<int>(lines.size())) std::abort();
  for (int r = 0; r < journal.GetCount(); ++r)
    for (const prefs::JournalColumn& c : setting.Journal)
      if (!journal.HasField(r, c.key) && !journal.GetText(r, c.key).empty()) std::abort();
  buildPages(common, setting, size % 2 ? 100 : 80);
  return 0;
}
