#pragma once
// The notes of jobs in the suite root's "jobs" folder ("<job id>.sending",
// "<job id>.notes") name their job as the print server knows it, so that a
// note of another job of that number (an earlier server's, another
// server's) is not taken for the job's, and no file system's clock is set
// against the server's.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::spool::detail {

// A job as its server names it: its queue, its time-at-creation as the
// server gave it (0: not known) and the server's IPP port (0: not known).
struct JobMark {
  std::string queue;
  long long created = 0;
  int port = 0;
};

// A note's content: its first line is the mark (the queue, and when the
// creation is known a tab, the creation, a tab, the port).  A message note
// goes on with a line of the document's words (what the driver said at the
// document's end) and a line of the run's words (what the backend's boxes
// said while it sent the job), each "" when none.  An older note names
// only the queue; its words, on the second line, are all the document's.
struct JobNote {
  JobMark mark;
  std::string document;
  std::string run;
  bool named() const { return mark.created != 0; }
  // The document's words and after them the run's.
  std::string words() const;
};

std::string noteContent(const JobNote& note);
JobNote parseJobNote(std::string_view text);
std::optional<JobNote> readJobNote(const std::string& path);
void writeJobNote(const std::string& path, const JobNote& note);

// Whether the note `note` (written at `writtenAt`) is of the job `job`: of
// its queue, and when it names its job, of the same creation on the same
// server; an older note that names none (or any note, when `job`'s
// creation is not known), by its time: not older than `since` (a note
// older than that is of a job an earlier server gave the number).
bool noteIsOf(const JobNote& note, time_t writtenAt, const JobMark& job, time_t since);

// Whether the note `note` names a server that cannot be shown to be the
// one at `port` (0: not known): it names its job and a port, and that port
// is another.  Only that server's backends may judge such a note; to any
// other it is not stale, whatever its job number's job is here.
bool namesOtherServer(const JobNote& note, int port);

// The server's IPP port as the backend's server names it ("IPP_PORT"), 0
// when not given.
int backendServerPort();

}  // namespace plat::spool::detail
