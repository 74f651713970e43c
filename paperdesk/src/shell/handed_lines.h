#pragma once
// The lines later starts handed over, kept on disk from the moment they are
// taken until they are carried out.  A later start ends with 0 as soon as
// its line is taken, and its caller (a received scan, a desktop start, the
// capture printer) counts that as done: a line still waiting when the
// program ends (a crash, a kill, the end of the session) is carried out at
// the next start instead of going with the process.
#include <string>
#include <vector>

namespace paperdesk {

struct HandedLine {
  std::string file;  // where it is kept; empty when it could not be kept
  std::string text;
  // An earlier run began carrying it out and ended before it was done: it
  // may have crashed the program, so it is not carried out again.
  bool unfinished = false;
};

class HandedLines {
 public:
  // In `folder` ("<suite root>/requests" when empty).
  explicit HandedLines(std::string folder = {});

  // Keeps `text` durably (on the disk when this returns) in a file of its
  // own; the line with its file, or with none when it could not be kept
  // (said on stderr: it is still carried out while the program runs).
  HandedLine keep(const std::string& text);
  // The lines an earlier run kept and did not carry out, oldest first, with
  // those it began and did not finish (marked unfinished).  A file that
  // cannot be read as a line is said on stderr and moved aside (".bad").
  std::vector<HandedLine> left() const;
  // The line is about to be carried out: its file is renamed (durably) to
  // say so, which a later start finds when this one ends while at it.
  static void take(HandedLine& line);
  // The line was carried out: its file goes (durably).
  static void done(const HandedLine& line);

 private:
  std::string folder_;
};

}  // namespace paperdesk
