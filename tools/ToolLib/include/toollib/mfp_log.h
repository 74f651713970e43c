#pragma once
// The append-only text log of the setting tools: a Start banner on the
// first record of a run, numbered records "%03d:text\ttime\ttag", an End
// banner when the log is destroyed.  The file is opened and closed around
// every record, so each record is on disk when Write returns.
#include <string>

namespace toollib {

class CMfpLog {
 public:
  CMfpLog() = default;
  virtual ~CMfpLog();
  CMfpLog(const CMfpLog&) = delete;
  CMfpLog& operator=(const CMfpLog&) = delete;

  // `folder` ends with a path separator; the two are joined as they stand.
  void SetPath(const std::string& folder, const std::string& fileName);
  void SetTag(const std::string& tag) { tag_ = tag; }
  std::string Path() const { return folder_ + name_; }

  // Appends one record; 1 when written, 0 when the file cannot be opened
  // (the record is lost, nothing is retried).
  int Write(const std::string& text);
  int Write(const std::string& key, const std::string& text);
  int WriteErr(const std::string& key, int code);

  void Start();
  void End();

 private:
  int writeRecord(const std::string& body);
  bool writeBanner(const std::string& head, const char* tail);

  std::string folder_;
  std::string name_;
  std::string tag_;
  int counter_ = 1;
  int banner_ = 0;  // 0 none yet, 1 Start written, 2 End written
};

}  // namespace toollib
