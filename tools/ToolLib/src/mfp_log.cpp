#include <toollib/mfp_log.h>

#include <plat/log.h>

#include <cstdio>
#include <string>

namespace toollib {

namespace {

std::string logTimeNow() {
  const plat::log::Stamp t = plat::log::localNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Appends `text` to the file, made when missing; others may read it
// meanwhile but not write.  False when it cannot be opened or written.
bool appendToLog(const std::string& path, const std::string& text) { return plat::log::appendLineAlone(path, text); }

}  // namespace

CMfpLog::~CMfpLog() { End(); }

void CMfpLog::SetPath(const std::string& folder, const std::string& fileName) {
  folder_ = folder;
  name_ = fileName;
}

bool CMfpLog::writeBanner(const std::string& head, const char* tail) {
  return appendToLog(Path(), head + "\n\t" + folder_ + name_ + "\n\t" + logTimeNow() + "\n" + std::string(60, '*') + tail);
}

void CMfpLog::Start() {
  if (banner_ != 0) return;
  if (!writeBanner("* Start " + std::string(52, '*'), "\n")) return;
  counter_ = 1;
  banner_ = 1;
}

void CMfpLog::End() {
  if (banner_ != 1) return;
  if (writeBanner("* End " + std::string(54, '*'), "\n\n\n\n\n")) banner_ = 2;
}

int CMfpLog::writeRecord(const std::string& body) {
  Start();
  char number[16];
  std::snprintf(number, sizeof number, "%03d:", counter_);
  if (!appendToLog(Path(), number + body + "\t" + logTimeNow() + "\t" + tag_ + "\n")) return 0;
  ++counter_;
  return 1;
}

int CMfpLog::Write(const std::string& text) { return writeRecord(text); }

int CMfpLog::Write(const std::string& key, const std::string& text) { return writeRecord(key + ":" + text); }

int CMfpLog::WriteErr(const std::string& key, int code) { return Write(key, "Err:" + std::to_string(code)); }

}  // namespace toollib
