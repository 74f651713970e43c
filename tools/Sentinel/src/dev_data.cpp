// Mfpsts.cfg, a device model's data: its name, the polling, the status
// tables, the configuration items, the trays and the pictures.  [General]
// and the four interval sections can fail the read (after their own walk);
// every other fault is a warning and leaves the entry out.
#include "cfg_reader.h"

#include <plat/text.h>

#include <algorithm>

namespace sentinel {

namespace {

const char* const kIllegalFormat = "Config File Illegal Format";

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string unquoted(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

// The messages of a status- or comment-strings step.
struct StringsStep {
  const char* illegalFormat;
  const char* formatMissing;
  const char* sectionMissing;
  bool unescape;
};

}  // namespace

bool CSentinelConfig::ReadDevData(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadCfgLines(path, lines)) return false;
  const Reader r(*this, kDevFileName, std::move(lines));
  std::vector<CfgEntry> entries;
  std::vector<std::string> fields;

  // ---- [General]
  DevFormatVersion = DevContentsVersion = {};
  ModelName.clear();
  SetngEnable = false;
  if (!r.Entries(kGeneralSection, entries)) {
    r.Error(r.AtSection("General Section Not Found", kGeneralSection));
    return false;
  }
  {
    bool failed = false, formatSeen = false, contentsSeen = false;
    std::string setng;
    for (const CfgEntry& e : entries) {
      if (e.key == "FormatVersion" || e.key == "ContentsVersion") {
        const bool format = e.key == "FormatVersion";
        (format ? formatSeen : contentsSeen) = true;
        if (!r.ReadVersion(e, format ? DevFormatVersion : DevContentsVersion)) failed = true;
      } else if (e.key == "ModelName") {
        ModelName = e.value;
      } else if (e.key == "SetngEnable") {
        setng = e.value;
      }
    }
    SetngEnable = plat::text::iequals(setng, "Yes");
    r.Require(!formatSeen, "Format Version Not Found", "FormatVersion", failed);
    r.Require(!contentsSeen, "Contents Version Not Found", "ContentsVersion", failed);
    r.Require(ModelName.empty(), "Model Name Not Found", "ModelName", failed);
    // Shown whatever ErrorDisp says, and no reason to fail.
    if (!SetngEnable && !plat::text::iequals(setng, "No"))
      r.Error(r.AtEntry("Setng Enable Not Found", kGeneralSection, "SetngEnable"));
    if (failed) return false;
  }

  // ---- the four interval sections
  auto addCommand = [](std::vector<UStatusEntry>& list, const CfgEntry& e) {
    int number = 0;
    if (ParseUStatusKey(e.key, number)) InsertByNumber(list, UStatusEntry{number, e.value});
  };
  InitialCommands.clear();
  if (!r.Entries("IntervalInitialize", entries)) {
    r.Error(r.AtSection("Interval Initialize Section Not Found", "IntervalInitialize"));
    return false;
  }
  for (const CfgEntry& e : entries) addCommand(InitialCommands, e);

  struct IntervalStep {
    const char* name;
    const char* title;  // the messages' spelling of the name
    StatusPolling* polling;
  };
  for (const IntervalStep& s : {IntervalStep{"IntervalIcon", "Interval Icon", &IconPolling},
                                IntervalStep{"IntervalWindow", "Interval Window", &WindowPolling},
                                IntervalStep{"IntervalError", "Interval Error", &ErrorPolling}}) {
    *s.polling = {};
    if (!r.Entries(s.name, entries)) {
      r.Error(r.AtSection(std::string(s.title) + " Section Not Found", s.name));
      return false;
    }
    bool failed = false, seen = false;
    for (const CfgEntry& e : entries) {
      if (e.key == "Interval") {
        seen = true;
        if (!ParseDecimal(e.value, s.polling->interval)) {
          r.Error(r.AtEntryLine("Config File Illegal Value", s.name, e.key, e.line));
          failed = true;
        }
      } else {
        addCommand(s.polling->commands, e);
      }
    }
    if (!seen) {
      r.Error(r.AtEntry(std::string(s.title) + "/Interval Not Found", s.name, "Interval"));
      failed = true;
    }
    if (failed) return false;
  }

  // ---- [StatusCodesDispatch]
  Dispatch.clear();
  if (r.Entries("StatusCodesDispatch", entries)) {
    for (const CfgEntry& e : entries) {
      SplitTabFields(e.value, fields);
      if (fields.size() >= 3) {
        r.Warn(r.AtLine(kIllegalFormat, "StatusCodesDispatch", e.line));
        continue;
      }
      fields.resize(2);
      Dispatch.push_back({e.key, fields[0], fields[1]});
    }
  } else {
    r.Warn(r.AtSection("Status Codes Dispatch Section Not Found", "StatusCodesDispatch"));
  }

  // ---- the status and comment strings the dispatch table names
  auto readStrings = [&](std::vector<StringSection>& out, std::string DispatchEntry::*name, const StringsStep& m) {
    out.clear();
    std::vector<std::string> done;
    for (const DispatchEntry& d : Dispatch) {
      const std::string& section = d.*name;
      if (section.empty() || contains(done, section)) continue;
      done.push_back(section);
      if (!r.Entries(section, entries)) {
        r.Warn(r.AtSection(m.sectionMissing, section));
        continue;
      }
      StringSection s{section, {}, {}, {}};
      bool illegal = false;
      for (CfgEntry& e : entries) {
        if (e.key == "Format") {
          const bool valid = e.value == "sss" || e.value == "nns" || e.value == "tmm";
          s.format = valid ? e.value : std::string();
          if (!valid) {
            r.Warn(r.AtEntryLine(m.illegalFormat, section, "Format", e.line));
            illegal = true;
          }
          continue;
        }
        if (m.unescape) ReplaceCrLfEscape(e.value);
        s.keys.push_back(std::move(e.key));
        s.texts.push_back(std::move(e.value));
      }
      if (!s.format.empty()) out.push_back(std::move(s));
      else if (!illegal) r.Warn(r.AtEntry(m.formatMissing, section, "Format"));
    }
  };
  readStrings(
      StatusStrings, &DispatchEntry::statusSection,
      {"Status Strings/Illegal Format", "Status Strings/Format Not Found", "Status Strings Section Not Found", false});
  readStrings(CommentStrings, &DispatchEntry::commentSection,
              {"Comment Strings/Illegal Format", "Comment Strings/Format Not Found",
               "Comment Strings Section Not Found", true});

  // ---- [MediaCode], [ErrorLevel], [SpecialColor]
  MediaNames.clear();
  if (r.Entries("MediaCode", entries)) {
    for (CfgEntry& e : entries) MediaNames.push_back({std::move(e.key), std::move(e.value)});
  } else {
    r.Warn(r.AtSection("MediaCode Section Not Found", "MediaCode"));
  }
  auto readLevels = [&](std::vector<CodeLevel>& out, const char* section, const char* sectionMissing,
                        const char* illegal, bool powerSave) {
    out.clear();
    if (!r.Entries(section, entries)) {
      r.Warn(r.AtSection(sectionMissing, section));
      return;
    }
    for (CfgEntry& e : entries) {
      if (e.value == "E" || e.value == "W" || e.value == "N" || (powerSave && e.value == "P"))
        out.push_back({std::move(e.key), std::move(e.value)});
      else r.Warn(r.AtEntryLine(illegal, section, e.key, e.line));
    }
  };
  readLevels(ErrorLevels, "ErrorLevel", "Error Level Section Not Found", "Error Level/Illegal Error Level Char", false);
  readLevels(SpecialColors, "SpecialColor", "SpecialColor Section Not Found", "SpecialColor/Illegal Error Level Char",
             true);

  // ---- [ConfigCodes] and the enumerations it names
  ConfigItems.clear();
  if (r.Entries("ConfigCodes", entries)) {
    for (const CfgEntry& e : entries) {
      SplitTabFields(e.value, fields);
      if (fields.size() < 2) {
        r.Warn(r.AtLine(kIllegalFormat, "ConfigCodes", e.line));
        continue;
      }
      const std::string& type = fields[0];
      const bool enumerated = type == "Enumerated";
      if (!enumerated && type != "FixString" && type != "Integer") {
        r.Warn(r.AtEntryLine("Config Codes/Illegal Type", "ConfigCodes", e.key, e.line));
        continue;
      }
      if (fields.size() != (enumerated ? 3u : 2u)) {
        r.Warn(r.AtLine(kIllegalFormat, "ConfigCodes", e.line));
        continue;
      }
      ConfigItems.push_back({e.key, type, unquoted(fields[1]), enumerated ? fields[2] : std::string()});
    }
  } else {
    r.Warn(r.AtSection("Config Codes Section Not Found", "ConfigCodes"));
  }
  // An EnumSection of each named section, read once; a missing one is warned once.
  auto readEnums = [&](std::vector<EnumSection>& out, const std::vector<std::string>& names, const char* missing) {
    out.clear();
    std::vector<std::string> done;
    for (const std::string& name : names) {
      if (name.empty() || contains(done, name)) continue;
      done.push_back(name);
      if (!r.Entries(name, entries)) {
        r.Warn(r.AtSection(missing, name));
        continue;
      }
      EnumSection s{name, {}, {}};
      for (CfgEntry& e : entries) {
        s.keys.push_back(std::move(e.key));
        s.texts.push_back(std::move(e.value));
      }
      out.push_back(std::move(s));
    }
  };
  {
    std::vector<std::string> names;
    for (const ConfigCodeEntry& c : ConfigItems)
      if (c.type == "Enumerated") names.push_back(c.enumSection);
    readEnums(Enumerations, names, "Config Enumerated Section Not Found");
  }

  r.ReadTexts({"ConfigPageCount",
               "Config Page Count Section Not Found",
               {{"String", &PageCountFormat, "Config Page Count/Display String Not Found"}}});

  // ---- the trays
  Trays.clear();
  if (r.Entries("InTrayCodes", entries)) {
    for (const CfgEntry& e : entries) {
      SplitTabFields(e.value, fields);
      if (fields.size() < 3 || fields.size() > 4) {
        r.Warn(r.AtLine(kIllegalFormat, "InTrayCodes", e.line));
        continue;
      }
      fields.resize(4);
      Trays.push_back({e.key, fields[0], unquoted(fields[1]), fields[2], fields[3]});
    }
  } else {
    r.Warn(r.AtSection("InTray Codes Section Not Found", "InTrayCodes"));
  }
  r.ReadTexts({"InTrayPaperType",
               "InTray Paper Type Section Not Found",
               {{"Default", &DefaultPaperType, "InTray Paper Type/Default String Not Found"}}});
  {
    std::vector<std::string> names;
    for (const InTrayEntry& t : Trays) names.push_back(t.paperSizeSection);
    readEnums(PaperSizes, names, "Paper Size Strings Section Not Found");
  }
  r.ReadTexts({"InTrayPaperRemain",
               "InTray Paper Remain Section Not Found",
               {{"Empty", &PaperRemainEmpty, "InTray Paper Remain/Empty String Not Found"},
                {"NonEmpty", &PaperRemainNonEmpty, "InTray Paper Remain/NonEmpty String Not Found"}}});

  // ---- the pictures
  r.ReadTexts(
      {"ModelBitmap", "Model Bitmap Section Not Found", {{"Bitmap", &ModelBitmap, "Model Bitmap/Bitmap Not Found"}}});
  BitmapConfigs.clear();
  if (r.Entries("GeneralBitmapConfig", entries)) {
    for (const CfgEntry& e : entries) {
      int number = 0;
      if (!ParseConfigKey(e.key, number)) continue;
      SplitTabFields(e.value, fields);
      InsertByNumber(BitmapConfigs, BitmapConfigRow{number, fields});
    }
  } else {
    r.Warn(r.AtSection("General Bitmap Config Section Not Found", "GeneralBitmapConfig"));
  }
  StatusPictures.clear();
  if (r.Entries("GeneralBitmap", entries)) {
    for (const CfgEntry& e : entries) {
      SplitTabFields(e.value, fields);
      if (fields.size() != BitmapConfigs.size()) {
        r.Warn(r.AtEntryLine("General Bitmap/Bitmap File Num Differs From General Bitmap Config Section",
                             "GeneralBitmap", e.key, e.line));
        continue;
      }
      StatusPictures.push_back({e.key, fields});
    }
  } else {
    r.Warn(r.AtSection("General Bitmap Section Not Found", "GeneralBitmap"));
  }
  return true;
}

}  // namespace sentinel
