// One input read as Mfpstsc.cfg and as Mfpsts.cfg: the readers must take
// any bytes, keep their tables consistent, and every lookup must answer for
// every code and value the tables name (and for the input's last line).
#include <sentinel/cfg_format.h>
#include <sentinel/sentinel_config.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

template <class List>
void checkAscending(const List& list) {
  for (size_t i = 1; i < list.size(); ++i) check(list[i - 1].number <= list[i].number);
}

void lookUp(const sentinel::CSentinelConfig& c, const std::string& code) {
  (void)c.ErrorMessage(code);
  (void)c.StatusText(code);
  (void)c.CommentText(code);
  check(sentinel::CSentinelConfig::LevelStrength(c.Level(code)) > 0);
  (void)c.SpecialColor(code);
  for (const auto& item : c.ConfigItems) (void)c.ConfigText(item.code, code);
  if (const sentinel::InTrayEntry* tray = c.TrayOfConfigKey(code)) (void)c.PaperSizeText(*tray, code);
  (void)sentinel::FormatCfgText(code, {1, std::string_view(code), 2});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The readers open a path: the input lies in a file in memory.
  static const int fd = memfd_create("input.cfg", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check(fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

  sentinel::CSentinelConfig c;
  c.SetMessageSink([](const std::string& text) {
    check(text.find("\nFile = ") != std::string::npos || text.starts_with("Config File"));
  });
  (void)c.ReadComData(path);
  c.ErrorDisp = true;
  (void)c.ReadDevData(path);

  checkAscending(c.InitialCommands);
  for (const auto* p : {&c.IconPolling, &c.WindowPolling, &c.ErrorPolling}) checkAscending(p->commands);
  checkAscending(c.BitmapConfigs);
  for (const auto* list : {&c.StatusStrings, &c.CommentStrings})
    for (const auto& s : *list) check(s.keys.size() == s.texts.size() && !s.format.empty());
  for (const auto* list : {&c.Enumerations, &c.PaperSizes})
    for (const auto& s : *list) check(s.keys.size() == s.texts.size());
  for (const auto& p : c.StatusPictures) check(p.files.size() == c.BitmapConfigs.size());

  std::vector<std::string> codes;
  for (const auto& d : c.Dispatch) codes.push_back(d.pattern);
  for (const auto* list : {&c.ErrorLevels, &c.SpecialColors})
    for (const auto& l : *list) codes.push_back(l.pattern);
  for (const auto& s : c.StatusStrings)
    for (const auto& k : s.keys) codes.push_back(k);
  for (const auto& t : c.Trays) codes.insert(codes.end(), {t.code, t.emptyCode});
  for (const auto& e : c.Enumerations)
    for (const auto& k : e.keys) codes.push_back(k);
  const size_t lastLine = bytes.rfind('\n');
  codes.push_back(bytes.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
  for (const std::string& code : codes) lookUp(c, code);
  // Every code once more with each dispatch prefix in front, so the detail codes meet the strings sections.
  for (const auto& d : c.Dispatch)
    for (const auto& s : c.StatusStrings)
      for (const auto& k : s.keys) lookUp(c, d.pattern.substr(0, d.pattern.find('*')) + k);
  return 0;
}
