#include "job_notes.h"

#include <plat/file.h>
#include <plat/path.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace plat::spool::detail {
namespace {

// A line of words: a line break inside would end the line early.
std::string oneLine(std::string_view words) {
  std::string line(words);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

std::string_view lineAt(std::string_view& rest) {
  const size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

template <typename T>
T numberOf(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : T{};
}

}  // namespace

std::string JobNote::words() const {
  if (document.empty() || run.empty()) return document + run;
  return document + " " + run;
}

std::string noteContent(const JobNote& note) {
  if (!note.named()) {
    // Without the job's creation the note names only the queue, as before.
    const std::string words = note.words();
    return words.empty() ? note.mark.queue : note.mark.queue + "\n" + oneLine(words);
  }
  std::string text = note.mark.queue + "\t" + std::to_string(note.mark.created) + "\t" + std::to_string(note.mark.port);
  if (!note.document.empty() || !note.run.empty()) text += "\n" + oneLine(note.document) + "\n" + oneLine(note.run);
  return text;
}

JobNote parseJobNote(std::string_view text) {
  JobNote note;
  std::string_view rest = text;
  const std::string_view head = lineAt(rest);
  const size_t tab = head.find('\t');
  note.mark.queue = std::string(head.substr(0, tab));
  if (tab == std::string_view::npos) {
    note.document = std::string(rest);
    return note;
  }
  const std::string_view identity = head.substr(tab + 1);
  const size_t second = identity.find('\t');
  note.mark.created = numberOf<long long>(identity.substr(0, second));
  if (second != std::string_view::npos) note.mark.port = numberOf<int>(identity.substr(second + 1));
  note.document = std::string(lineAt(rest));
  note.run = std::string(rest);
  return note;
}

std::optional<JobNote> readJobNote(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return std::nullopt;
  return parseJobNote(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeJobNote(const std::string& path, const JobNote& note) {
  const std::string text = noteContent(note);
  plat::path::ensureFolder(plat::path::folderOf(path));
  plat::file::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool noteIsOf(const JobNote& note, time_t writtenAt, const JobMark& job, time_t since) {
  if (note.mark.queue.empty() || note.mark.queue != job.queue) return false;
  // A note that names no job, or a job whose creation is not known (a
  // backend its server gave none), is judged by its time, as before notes
  // named their jobs.
  if (!note.named() || job.created == 0) return since <= 0 || writtenAt + 1 >= since;
  // Compared for equality: the creation as the server gave it to the note's
  // writer and to the reader, and the server (a port of 0 is not known).
  const bool sameServer = note.mark.port == 0 || job.port == 0 || note.mark.port == job.port;
  return note.mark.created == job.created && sameServer;
}

bool namesOtherServer(const JobNote& note, int port) {
  return note.named() && note.mark.port != 0 && note.mark.port != port;
}

int backendServerPort() {
  const char* port = std::getenv("IPP_PORT");
  return port ? numberOf<int>(port) : 0;
}

}  // namespace plat::spool::detail
