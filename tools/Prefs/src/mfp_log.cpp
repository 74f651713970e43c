/*
 * Appends numbered, time-stamped records to a text file, framed by a start and an end banner. Each
 * banner or record opens the file, appends and closes it again, so no handle is held between
 * calls. The banner state runs from 0 through 1 (started) to 2 (ended), and the destructor writes
 * the end banner if it is still due.
 */
#include <prefs/mfp_log.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace prefs {

namespace {

std::string logTimeNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

using LogFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

LogFile openLog(const std::string& path) { return LogFile(std::fopen(path.c_str(), "a"), &std::fclose); }

}  // namespace

CMfpLog::~CMfpLog() { End(); }

void CMfpLog::SetPath(const std::string& folder, const std::string& fileName) {
  folder_ = folder;
  name_ = fileName;
}

bool CMfpLog::writeBanner(const char* head, const char* tail) {
  LogFile f = openLog(Path());
  if (!f) return false;
  std::fprintf(f.get(), "%s\n\t%s%s\n\t%s\n%s%s", head, folder_.c_str(), name_.c_str(), logTimeNow().c_str(),
               std::string(60, '*').c_str(), tail);
  return true;
}

void CMfpLog::Start() {
  if (banner_ != 0) return;
  // On failure the state stays 0, so the next record tries the banner again.
  if (!writeBanner(("* Start " + std::string(52, '*')).c_str(), "\n")) return;
  counter_ = 1;
  banner_ = 1;
}

void CMfpLog::End() {
  if (banner_ != 1) return;
  if (writeBanner(("* End " + std::string(54, '*')).c_str(), "\n\n\n\n\n")) banner_ = 2;
}

int CMfpLog::writeRecord(const std::string& body) {
  // After End this does nothing, so later records follow the end banner without a new start.
  Start();
  LogFile f = openLog(Path());
  if (!f) return 0;
  std::fprintf(f.get(), "%03d:%s\t%s\t%s\n", counter_, body.c_str(), logTimeNow().c_str(), tag_.c_str());
  // Only a record whose file opened uses up a number.
  ++counter_;
  return 1;
}

int CMfpLog::Write(const std::string& text) { return writeRecord(text); }

int CMfpLog::Write(const std::string& key, const std::string& text) { return writeRecord(key + ":" + text); }

int CMfpLog::WriteErr(const std::string& key, int code) { return Write(key, "Err:" + std::to_string(code)); }

}  // namespace prefs
