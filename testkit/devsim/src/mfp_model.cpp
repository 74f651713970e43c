// The device model of DevSim's "@MFP" side and the "@MFP" part of its
// fault plan.
#include <devsim/mfp_model.h>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace devsim {

namespace {

// The conditions in the order they are reported, with the status code the
// model's device-data file knows them by and the panel's text.
struct Condition {
  const char* name;
  const char* code;
  const char* display;
};
constexpr Condition kConditions[] = {
    {"paper-out", "M3101", "LOAD PAPER TRAY 1"}, {"cover-open", "M2200", "COVER OPEN"},
    {"paper-jam", "M2100", "PAPER JAM"},         {"toner-empty", "M2300", "TONER EMPTY"},
    {"memory-full", "M2400", "MEMORY FULL"},     {"power-save", "M1010", "POWER SAVE"},
    {"offline", "", ""},
};

// Takes the word only when it is decimal digits to its end and fits 32 bits: "500" passes, while
// "", "-5" and "500ms" fail. On "500ms" `out` has already become 500, so a caller must not use it
// after a false.
bool number(const std::string& word, uint32_t& out) {
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size();
}

}  // namespace

MfpMonitorView ModelMonitorView() {
  MfpMonitorView view;
  view.id = kModelId;
  view.config = {{"MEMORY", "16"}, {"DUPLEX", "1"}, {"FAX", "1"}, {"TRAY1", "A4"}, {"TRAY2", "LT"}};
  view.pageCount = 12345;
  return view;
}

void ShowModel(MfpDevice& device) {
  ShowMonitorView(device, ModelMonitorView());
  // The _LEN items give the length of the value they belong to, 7 for OFFICE1 and 3 for Oak, so
  // the two have to change together.
  device.with([](MfpDeviceState& s) {
    // The setting objects, with values other than the definitions' defaults.
    s.textObjects["FAX"] = "STATION_ID=OFFICE1\r\nSTATION_ID_LEN=7\r\nSTATION_ID_TYPE=0\r\nRING_COUNT=4\r\n"
                           "RESOLUTION=2\r\nECM=1\r\n";
    s.textObjects["CLOCK"] = "SUMMER_START=02:00\r\n";
    s.textObjects["NET"] = "IP_ADDR=192.168.1.20\r\nDHCP=0,192.168.1.1,255.255.255.0\r\n";
    s.textObjects["JOURNAL"] = "DATE=2026/12/01 09:30\tREMOTE=0123456789\tPAGES=2\tRESULT=0\r\n"
                               "DATE=2026/12/01 11:05\tREMOTE=0987654321\tPAGES=1\tRESULT=1\r\n";
    // The address book: one entry of every kind.
    s.textObjects["ADDRESS"] = "NAME=Oak\tNAME_LEN=3\tNAME_TYPE=0\tTEL1=111\tTEL2=112\tMAIL=oak@example.org\r\n";
    s.textObjects["DIRECTORY"] = "NAME=Desk\tTEL=333\tMAIL=\r\n";
    s.textObjects["GROUP"] = "NAME=Team\tMEMBER1=Oak\tMEMBER2=\tMEMBER3=\tMEMBER4=\tCOUNT=1\r\n";
    s.textObjects["ABBR_DIAL"] = "NO=001\tNAME=Ash\tNAME_LEN=3\tNAME_TYPE=0\tTEL=222\r\n";
    s.textObjects["ONETOUCH2"] = "KEY=01\tNAME=Elm\tTEL=444\r\n";
    s.textObjects["ONETOUCH"] = "KEY=01\tKIND=1\tNAME=Elm\tTEL=444\tMEMBER=001\tMEMBERS=1\r\n";
    s.binaryObjects["LOGO"] = std::vector<uint8_t>(64, 0x5A);
    s.printLists = {"ACTIVITY", "SETTINGS"};
  });
}

std::vector<std::string> MfpFaultPlan::conditions() {
  std::vector<std::string> out;
  for (const Condition& c : kConditions) out.emplace_back(c.name);
  return out;
}

// Takes this plan's lines out of a text shared with other readers. `planText` is replaced only on
// success, by what is left of it; `out` is emptied first and, after an error, keeps the rules read
// before the bad line.
bool MfpFaultPlan::take(std::string& planText, MfpFaultPlan& out, std::string& error) {
  out.faults.clear();
  out.values.clear();
  std::stringstream in(planText);
  std::string rest, line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::string words = line.substr(0, line.find('#'));
    std::stringstream split(words);
    std::vector<std::string> w;
    for (std::string x; split >> x;) w.push_back(x);
    // A line for another reader goes on as it stood, its comment included, because `line` is kept
    // and not `words`.
    if (w.empty() || (w[0] != "status" && w[0] != "mfp")) {
      rest += line + "\n";
      continue;
    }
    // A taken line leaves an empty one behind, so the lines after it keep their numbers in a later
    // reader's error messages.
    rest += "\n";
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    MfpFault fault;
    // Index of the first "after" or "for" word; the "code" and "late" forms, which have more words
    // before it, move it.
    size_t i = 2;
    if (w[0] == "status") {
      if (w.size() < 2) return fail("status needs a condition");
      if (std::none_of(std::begin(kConditions), std::end(kConditions),
                       [&](const Condition& c) { return w[1] == c.name; }))
        return fail("unknown condition: " + w[1]);
      fault.condition = w[1];
    } else if (w.size() >= 2 && w[1] == "value") {
      // Words are split at white space, so an item can hold neither a blank nor a real TAB; this
      // is why the two characters "\t" are accepted for one.
      if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && w[3].find('=') == std::string::npos))
        return fail("expected \"mfp value OBJECT [KEY=VALUE]\"");
      // "\t" stands for a TAB: the items of one address-book line.
      std::string item = w.size() == 4 ? w[3] : std::string();
      for (size_t at = item.find("\\t"); at != std::string::npos; at = item.find("\\t", at + 1))
        item.replace(at, 2, "\t");
      // A value has no time window, so it skips the "after" and "for" words below and is kept
      // apart from the faults.
      out.values.emplace_back(w[2], item);
      continue;
    } else if (w.size() >= 2 && w[1] == "code") {
      if (w.size() < 4) return fail("expected \"mfp code OBJECT CODE\"");
      fault.kind = MfpFault::Kind::Code;
      fault.condition = w[2];
      fault.code = w[3];
      i = 4;
    } else {
      // The size test comes first because `number` reads w[2]. A bare "mfp" ends here too and gets
      // the message.
      if (w.size() < 3 || w[1] != "late" || !number(w[2], fault.lateMs))
        return fail("expected \"mfp late MS\" or \"mfp code OBJECT CODE\"");
      fault.kind = MfpFault::Kind::Late;
      i = 3;
    }
    // The rest is read in pairs and in either order: "status paper-jam after 2000 for 500" sets
    // afterMs to 2000 and forMs to 500. A repeated word overwrites the earlier number.
    for (; i < w.size(); i += 2) {
      uint32_t* into = w[i] == "after" ? &fault.afterMs : w[i] == "for" ? &fault.forMs : nullptr;
      if (!into) return fail("unexpected word: " + w[i]);
      if (i + 1 >= w.size() || !number(w[i + 1], *into)) return fail(w[i] + " needs milliseconds");
    }
    out.faults.push_back(fault);
  }
  planText = rest;
  return true;
}

// Walks the table and not the plan, so the order of the plan's lines has no effect and two active
// rules for one condition give one entry. With paper-jam and paper-out active, paper-out becomes
// number 1 and paper-jam number 2.
std::vector<MfpStatusCode> MfpFaultPlan::statusAt(uint32_t elapsedMs, bool& online) const {
  online = true;
  std::vector<MfpStatusCode> out;
  for (const Condition& c : kConditions) {
    const bool active = std::any_of(faults.begin(), faults.end(), [&](const MfpFault& f) {
      return f.kind == MfpFault::Kind::Status && f.condition == c.name && f.activeAt(elapsedMs);
    });
    if (!active) continue;
    // The condition without a code switches `online` off and uses up no number.
    if (*c.code == '\0') online = false;
    else out.push_back({static_cast<uint32_t>(out.size() + 1), c.code, c.display});
  }
  // Number 0 makes the lines come out as CODE and DISPLAY without a digit. A device that is merely
  // offline gets this entry as well.
  if (out.empty()) out.push_back({0, "M1000", "READY"});
  return out;
}

// Overlapping delays do not add up: with 200 and 500 ms both active the answer is 500, and with
// none it is 0.
uint32_t MfpFaultPlan::lateAt(uint32_t elapsedMs) const {
  uint32_t late = 0;
  for (const MfpFault& f : faults)
    if (f.kind == MfpFault::Kind::Late && f.activeAt(elapsedMs)) late = std::max(late, f.lateMs);
  return late;
}

void ApplyMfpValues(MfpDevice& device, const MfpFaultPlan& plan) {
  device.with([&](MfpDeviceState& s) {
    for (const auto& [object, item] : plan.values) {
      // An object the device does not have yet is created here with an empty text.
      std::string& text = s.textObjects[object];
      if (item.empty()) {
        text.clear();
        continue;
      }
      // The key keeps its "=", so "TEL=" does not match a line that starts with "TEL1=". Every
      // line with the key is dropped and the new one goes to the end: A=3 applied to A=1, B=2
      // gives B=2, A=3.
      const std::string key = item.substr(0, item.find('=') + 1);
      std::string kept;
      std::stringstream lines(text);
      // getline removes the "\n" but leaves the "\r", so adding "\n" restores the line's original
      // ending.
      for (std::string line; std::getline(lines, line);)
        if (line.compare(0, key.size(), key) != 0) kept += line + "\n";
      text = kept + item + "\r\n";
    }
  });
}

// Works out the whole fault state for one moment from the plan, so it can be called again as time
// passes: a rule that has run out is undone by the next call.
void ApplyMfpFaults(MfpDevice& device, const MfpFaultPlan& plan, uint32_t elapsedMs) {
  bool online = true;
  const std::vector<MfpStatusCode> status = plan.statusAt(elapsedMs, online);
  const uint32_t late = plan.lateAt(elapsedMs);
  device.with([&](MfpDeviceState& s) {
    s.statusLines = MfpStatusLines(status, online);
    s.replyDelayMs = late;
    // The plan's refused objects: each named one answered while its rule is active.
    for (const MfpFault& f : plan.faults)
      if (f.kind == MfpFault::Kind::Code) s.objectCodes.erase(f.condition);
    // A second pass, after all the plan's codes were erased: in a single pass an inactive rule
    // could wipe the code an active rule for the same object had just set. Of two active rules the
    // later one wins.
    for (const MfpFault& f : plan.faults)
      if (f.kind == MfpFault::Kind::Code && f.activeAt(elapsedMs)) s.objectCodes[f.condition] = f.code;
  });
}

}  // namespace devsim
