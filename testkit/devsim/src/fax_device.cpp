// The simulated device's fax and print commands.
#include <devsim/fax_device.h>

#include <mfp/command_block.h>
#include <mfp/settings.h>
#include <plat/bytes.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

constexpr uint16_t kBadParameters = 0x11;
constexpr uint16_t kNoDocument = 0x12;
constexpr uint16_t kBadFlags = 0x13;
// Goes with the number of bytes that were kept, see channel().
constexpr uint16_t kPartTaken = 0x14;
constexpr uint16_t kMemoryFull = 70;

// A word or text field of an answer that grows to hold it.
void set16(std::vector<uint8_t>& v, size_t at, uint32_t w) {
  // Growing fills with zeros, so bytes skipped between two fields read as 0. It must come before
  // the address is taken, since it can move the buffer.
  if (v.size() < at + 2) v.resize(at + 2, 0);
  plat::bytes::putLe16(&v[at], static_cast<uint16_t>(w));
}
void setText(std::vector<uint8_t>& v, size_t at, const std::string& s, size_t width) {
  if (v.size() < at + width) v.resize(at + width, 0);
  plat::text::putField(reinterpret_cast<char*>(v.data() + at), width, s, '\0');
}
// A word of a request's parameters; 0 beyond them.
uint16_t word(const std::vector<uint8_t>& p, size_t at) { return plat::bytes::le16Within(p, at); }
// Sets one bit for the rate in a three-byte field whose last byte holds the lowest rates. 14400 is
// row 5, so the last byte becomes 0x20; 33600 is row 13, so the middle byte becomes 0x20; 57600 is
// row 23, so the first byte becomes 0x80. For 0, a rate that is no multiple of 2400 or one above
// 57600 no bit is set.
void speedBytes(std::vector<uint8_t>& v, size_t at, uint32_t bps) {
  if (v.size() < at + 3) v.resize(at + 3, 0);
  if (bps == 0 || bps % 2400 != 0 || bps / 2400 > 24) return;
  const uint32_t row = bps / 2400 - 1;
  v[at + 2 - row / 8] = static_cast<uint8_t>(1u << (row % 8));
}

// A JobStatus answer's parameters: detail, result, duration, pages, retries
// + 1, the file reference number of the job's document at 12 (its seventh
// word; 0 when the job has none), the remote id last character first from
// 14, optional fields, and the speed field 24 bytes past the optional
// fields' length, in an answer longer than that length + 46.  The speed
// field shares the id's 20 bytes, so the device sends at most the ten id
// characters before it, and a field the speed field's bytes follow ends
// with a zero byte when they do not.
Reply statusReply(uint16_t result, uint16_t duration, uint16_t pages, uint16_t retries, const std::string& remote,
                  uint32_t speed, const Transmission* extra, uint16_t frn = 0) {
  constexpr size_t kSpeedAt = 24;
  Reply r;
  std::vector<uint8_t>& p = r.params;
  p.assign(100, 0);
  set16(p, 2, 1);
  set16(p, 4, result);
  set16(p, 6, duration);
  set16(p, 8, pages);
  set16(p, 10, retries + 1);
  set16(p, 12, frn);
  // Ten characters, offsets 14 to 23. "0987654321" is sent as "1234567890".
  const std::string id = remote.substr(0, kSpeedAt - 14);
  setText(p, 14, std::string(id.rbegin(), id.rend()), 20);
  size_t d = 0;
  if (extra != nullptr && extra->withSubAddress) {
    r.flags |= 0x0020;
    setText(p, 34, extra->subAddress, 20);
    setText(p, 54, extra->password, 20);
    // Sub-address and password are 20 bytes each, which moves the speed field from 24 to 64.
    d = 40;
  }
  if (extra != nullptr && extra->withNumber) {
    r.flags |= 0x8000;
    // The number's place is fixed at 94 whether or not a sub-address is sent; only its length
    // counts towards d. Ten digits alone give d = 11 and the speed field at 35.
    p[94] = static_cast<uint8_t>(extra->number.size());
    setText(p, 95, extra->number, extra->number.size());
    d += extra->number.size() + 1;
  }
  speedBytes(p, d + kSpeedAt, speed);
  // The first speed byte is in use from 40800 upwards. Without optional fields the byte cleared
  // here is offset 23, the tenth character of the id.
  if (p[d + kSpeedAt] != 0) p[d + kSpeedAt - 1] = 0;
  if (p.size() < d + 47) p.resize(d + 47, 0);
  return r;
}

}  // namespace

// Gives each job matrix setting the full list of kinds, 0 to 12, in place of what options held for
// it; other settings stay as they are.
void AllowEveryJobKind(InstallOptions& options) {
  for (const char* row : mfp::kJobMatrixSettings) options.texts[row] = "0,1,2,3,4,5,6,7,8,9,10,11,12";
}

// Registers run() for each command served here and turns the plan's rules into the state's
// starting values. These rules are read once, now; only the rules for a dialled number are looked
// up again at each MemorySend. The handlers keep a pointer to this object, so it must stay in
// place for as long as the device may call them.
FaxDevice::FaxDevice(Device& device) : device_(device) {
  const uint16_t codes[] = {mfp::OpenLink,        mfp::StartSession,        mfp::EndSession,
                            mfp::SetSessionParameters, mfp::MemoryDownload,  mfp::MemoryUpload,
                            mfp::MemorySend,      mfp::MemoryPrint,         mfp::DownloadPageSetup,
                            mfp::PageSetupRequest, mfp::DownloadPageTransfer, mfp::PageTransferRequest,
                            mfp::JobStatus,       mfp::EnquiryStatus,       mfp::CancelJob,
                            mfp::EraseFile,       mfp::ListJobs,            mfp::ListFiles,
                            mfp::DirectChOpen,    mfp::DirectChClose,       mfp::DirectChTransfer,
                            mfp::LocalCapabilitiesRequest, mfp::ExtendedCapabilitiesRequest};
  // The code is captured by value, because the loop variable is gone when the handler runs.
  for (uint16_t code : codes)
    device_.setHandler(code, [this, code](Device&, const Request& r) { return run(code, r); });
  Transmission& t = state_.transmission;
  for (const FaultRule& rule : device_.plan().rules) {
    const bool any = rule.select == FaultRule::Select::Any;
    const bool code = rule.select == FaultRule::Select::Code;
    if (rule.action == "other-job") {
      // The count is an offset: with "code 19 other-job 5" a JobStatus for job 3 is answered in
      // the name of job 8.
      if (any || (code && rule.which == mfp::JobStatus)) state_.jobStatusJobOffset = static_cast<uint16_t>(rule.count);
      if (any || (code && rule.which == mfp::EnquiryStatus)) state_.enquiryJobOffset = static_cast<uint16_t>(rule.count);
    } else if (rule.action == "free") {
      state_.freeKilobytes = static_cast<uint16_t>(rule.count);
      // Without this flag freeKilobytes is merely a figure to report; with it pageTransfer refuses
      // blocks that do not fit.
      state_.memoryLimited = true;
    }
  }
  for (const FaultRule& rule : device_.plan().rules) {
    const bool send = rule.select == FaultRule::Select::Any ||
                      (rule.select == FaultRule::Select::Code && rule.which == mfp::MemorySend);
    if (!send) continue;
    if (rule.action == "takes") {
      t.runningMs = rule.ms;
    } else if (rule.action == "result") {
      t.result = static_cast<uint16_t>(rule.count);
      // A result rule means no pages sent unless a "pages" rule says otherwise. That rule is
      // applied in a loop of its own below, so "pages 2" holds even when it stands before
      // "result".
      t.pagesSent = 0;
    } else if (rule.action == "outcome-at-end") {
      t.outcomeAtEnd = true;
    }
  }
  // A transmission that stops part-way, whatever order the rules came in.
  for (const FaultRule& rule : device_.plan().rules)
    if (rule.action == "pages" && (rule.select == FaultRule::Select::Any ||
                                   (rule.select == FaultRule::Select::Code && rule.which == mfp::MemorySend)))
      t.pagesSent = static_cast<int>(rule.count);
}

// A job runs while either limit lasts: fewer than runningEnquiries enquiries so far, or less than
// runningMs since its MemorySend. Pass enquiry = true only for a real EnquiryStatus, which uses
// one up; the other callers just look. With runningEnquiries 2 and no time set, the first two
// enquiries find it running and the third finds it ended.
bool FaxDevice::transmitting(uint16_t job, bool enquiry) {
  FaxState& s = state_;
  uint32_t& asked = s.enquiries[job];
  bool running = asked < s.transmission.runningEnquiries;
  if (enquiry) ++asked;
  // A job set up without a MemorySend has no start time, so the enquiry count alone decides.
  if (auto at = s.sentAt.find(job); at != s.sentAt.end())
    running =
        running || std::chrono::steady_clock::now() - at->second < std::chrono::milliseconds(s.transmission.runningMs);
  return running;
}

// One lock covers the answer and the acted hook, so the hook sees the state just after the
// command. lock_ is not recursive: a hook that takes it again would hang.
Reply FaxDevice::run(uint16_t code, const Request& r) {
  std::lock_guard<std::mutex> g(lock_);
  Reply reply = answer(code, r);
  if (state_.acted) state_.acted(code);
  return reply;
}

// The pages the transmission of `job` has sent (all of them once it ended,
// those before the cut when it was cancelled while it ran).
size_t FaxDevice::pagesSentBy(uint16_t job) {
  // The first source that knows wins: the cut made by CancelJob, the rule for the dialled number,
  // the plan's general page count, the accepted send, and last the document itself. A negative
  // pagesSent means not set.
  FaxState& s = state_;
  const Transmission& t = s.transmission;
  if (auto cut = s.cutSends.find(job); cut != s.cutSends.end()) return cut->second;
  if (auto o = s.numberOutcomes.find(job); o != s.numberOutcomes.end() && o->second.pagesSent >= 0)
    return static_cast<size_t>(o->second.pagesSent);
  if (t.pagesSent >= 0) return static_cast<size_t>(t.pagesSent);
  // Searched from the newest, since a job number can be used again.
  for (auto it = s.sends.rbegin(); it != s.sends.rend(); ++it)
    if (it->job == job && it->accepted) return it->pages;
  // A transmission a test set up without its MemorySend: its document's pages.
  if (auto sent = s.sentFrn.find(job); sent != s.sentFrn.end())
    if (auto f = s.files.find(sent->second); f != s.files.end()) return f->second.pages.size();
  return 0;
}

// Error rules come before the switch, so a command refused by one leaves the rest of the state as
// it was. Called with lock_ held.
Reply FaxDevice::answer(uint16_t code, const Request& r) {
  // A rule lets skip matching commands pass, then refuses count of them, or all when count is 0.
  // With skip 1 and count 2 the first command gets through, the second and third fail and the
  // fourth gets through. A rule that passes a command leaves it to the rules after it.
  for (ErrorRule& rule : state_.errors) {
    if (rule.code != code) continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    if (rule.count == 0 || rule.used < rule.count) {
      ++rule.used;
      Reply e = Reply::error(rule.error, rule.job != 0 ? rule.job : r.job);
      e.params.insert(e.params.end(), rule.extra.begin(), rule.extra.end());
      return e;
    }
  }
  FaxState& s = state_;
  switch (code) {
    case mfp::OpenLink: device_.setSessionOpen(true); return Reply{};
    case mfp::StartSession:
      // The size is tested first, so that the comparison of bytes 2 to 13 stays inside the
      // parameters.
      if (r.params.size() < 16 || std::memcmp(r.params.data() + 2, mfp::kProtocolIdentification, 12) != 0)
        return Reply::error(kBadParameters);
      return Reply{};
    case mfp::EndSession: device_.setSessionOpen(false); return Reply{};
    case mfp::LocalCapabilitiesRequest: {
      Reply rep;
      rep.params = device_.profile().localCapabilities();
      return rep;
    }
    case mfp::ExtendedCapabilitiesRequest: {
      Reply rep;
      rep.params = device_.profile().extendedItems;
      return rep;
    }
    case mfp::SetSessionParameters:
      // Noted before the check, so refused parameters are on record too.
      s.sessionParameters.push_back(r.params);
      return r.params.size() == 31 && r.flags == 0x8000 ? Reply{} : Reply::error(kBadParameters);
    case mfp::ListJobs: {
      // The jobs given, and every transmission that still runs.
      std::vector<uint16_t> listed = s.jobs;
      for (const auto& [job, frn] : s.sentFrn)
        if (!s.cutSends.count(job) && transmitting(job, false) &&
            std::find(listed.begin(), listed.end(), job) == listed.end())
          listed.push_back(job);
      Reply rep;
      plat::bytes::appendLe16(rep.params, static_cast<uint32_t>(listed.size()));
      for (uint16_t j : listed) plat::bytes::appendLe16(rep.params, j);
      return rep;
    }
    case mfp::ListFiles: {
      Reply rep;
      // The answer is the free kilobytes, the number of files, then their reference numbers.
      plat::bytes::appendLe16(rep.params, freeKilobytes());
      std::vector<uint16_t> frns;
      for (const auto& [frn, doc] : s.files) frns.push_back(frn);
      // Leaving held faxes out hides them from the list only; upload() still finds them by number.
      if (s.listWaiting)
        for (const auto& [frn, doc] : s.waiting) frns.push_back(frn);
      plat::bytes::appendLe16(rep.params, static_cast<uint32_t>(frns.size()));
      for (uint16_t f : frns) plat::bytes::appendLe16(rep.params, f);
      return rep;
    }
    case mfp::CancelJob:
      s.cancelled.push_back(r.job);
      // A transmission that still runs stops after the pages it has sent.
      if (s.sentFrn.count(r.job) && !s.cutSends.count(r.job) && transmitting(r.job, false)) {
        // An unset page count is -1 and becomes 0 here: nothing was sent before the cut.
        const uint16_t sent = static_cast<uint16_t>(std::max(s.transmission.pagesSent, 0));
        s.cutSends[r.job] = sent;
        for (auto it = s.sends.rbegin(); it != s.sends.rend(); ++it)
          if (it->job == r.job && it->accepted) {
            // Only ever lowers the count: five pages cut after two become 2, and one page cut
            // after two stays 1.
            it->pages = std::min<size_t>(it->pages, sent);
            break;
          }
      }
      // A job that is not listed is no error; the cancel is answered as done.
      s.jobs.erase(std::remove(s.jobs.begin(), s.jobs.end(), r.job), s.jobs.end());
      return Reply{};
    case mfp::EraseFile: {
      const uint16_t frn = word(r.params, 0);
      s.erased.push_back(frn);
      // The number is looked up among both stored and held documents, and an unknown one is
      // answered as done.
      s.files.erase(frn);
      s.waiting.erase(frn);
      return Reply{};
    }
    case mfp::MemoryDownload: return download(r);
    case mfp::DownloadPageSetup: return pageSetup(r);
    case mfp::DownloadPageTransfer: return pageTransfer(r);
    case mfp::MemorySend: {
      // Every request is recorded, also one for a missing document; accepted is set only after the
      // document is found.
      s.sends.push_back(SendRequest{r.job, r.flags, r.params});
      const uint16_t frn = word(r.params, 0);
      const auto file = s.files.find(frn);
      if (file == s.files.end()) return Reply::error(kNoDocument, r.job);
      s.sends.back().accepted = true;
      s.sends.back().pages = file->second.pages.size();
      // A job number names the newest job that carries it.
      s.channels.erase(r.job);
      // An old cut under this job number would otherwise fix the page count of the new send.
      s.cutSends.erase(r.job);
      s.sentFrn[r.job] = frn;
      s.numberOutcomes.erase(r.job);
      // The plan's rules for the number dialled: its length byte at offset
      // 42 and its text after it, so that no other field (the file number,
      // the sub-address, the password) can match a rule.
      constexpr size_t kNumberLengthAt = 42;
      std::string dialled;
      if (r.params.size() > kNumberLengthAt) {
        // The length byte is not taken at its word: with 50 bytes of parameters and a length of
        // 20, only the 50 - 42 - 1 = 7 bytes present are read.
        const size_t length = std::min<size_t>(r.params[kNumberLengthAt], r.params.size() - kNumberLengthAt - 1);
        dialled.assign(r.params.begin() + kNumberLengthAt + 1, r.params.begin() + kNumberLengthAt + 1 + length);
      }
      for (const FaultRule& rule : device_.plan().rules) {
        // The rule's digits may stand anywhere in the number, so "555" matches "0055512". Every
        // matching rule is applied, and a later one replaces what an earlier one set.
        if (rule.select != FaultRule::Select::Number || dialled.find(rule.dialled) == std::string::npos) continue;
        FaxState::Outcome& o = s.numberOutcomes[r.job];
        if (rule.action == "result") {
          o.result = static_cast<int>(rule.count);
          // Zero pages only if no "pages" rule has set a count yet, so the two rules work in
          // either order.
          if (o.pagesSent < 0) o.pagesSent = 0;
        } else {
          o.pagesSent = static_cast<int>(rule.count);
        }
      }
      // Both limits that transmitting() tests start afresh, also for a job number used before.
      s.enquiries[r.job] = 0;
      s.sentAt[r.job] = std::chrono::steady_clock::now();
      return Reply{};
    }
    case mfp::MemoryPrint:
      // Recorded before the document is looked up, so a refused print is listed too and
      // documentOfJob can find it.
      s.prints.emplace_back(r.job, r.params);
      return s.files.count(word(r.params, 0)) ? Reply{} : Reply::error(kNoDocument, r.job);
    case mfp::JobStatus: {
      Reply rep = jobStatus(r);
      // Done after jobStatus() has looked up the job really asked for; only the job named in the
      // reply is changed.
      if (s.jobStatusJobOffset != 0) rep.job = static_cast<uint16_t>(r.job + s.jobStatusJobOffset);
      return rep;
    }
    case mfp::EnquiryStatus: {
      Reply rep = enquiry(r);
      if (s.enquiryJobOffset != 0) rep.job = static_cast<uint16_t>(r.job + s.enquiryJobOffset);
      return rep;
    }
    case mfp::MemoryUpload: return upload(r);
    case mfp::PageSetupRequest: return uploadSetup(r);
    case mfp::PageTransferRequest: return uploadTransfer(r);
    case mfp::DirectChOpen:
    case mfp::DirectChTransfer:
    case mfp::DirectChClose: return channel(r);
    default: return Reply::error(kBadParameters);
  }
}

// The caller has to send back the three words that localCapabilities() gave it at 22, 24 and 26,
// followed by 1. The reply carries the new file reference number.
Reply FaxDevice::download(const Request& r) {
  FaxState& s = state_;
  const DeviceProfile& profile = device_.profile();
  if (r.params.size() != 8 || word(r.params, 0) != profile.downloadWords[0] ||
      word(r.params, 2) != profile.downloadWords[1] || word(r.params, 4) != profile.downloadWords[2] ||
      word(r.params, 6) != 1)
    return Reply::error(kBadParameters, r.job);
  // Taken only after the checks, so a refused request uses up no number.
  const uint16_t frn = s.nextFrn++;
  StoredDocument& doc = s.files[frn];
  doc.job = r.job;
  for (size_t i = 0; i < 4; ++i) doc.downloadParams.push_back(word(r.params, 2 * i));
  Reply rep;
  plat::bytes::appendLe16(rep.params, frn);
  return rep;
}

namespace {
// The document being downloaded for a job: the newest one of that job.
StoredDocument* openDocumentOf(FaxState& s, uint16_t job) {
  StoredDocument* found = nullptr;
  for (auto& [frn, doc] : s.files)
    if (doc.job == job) found = &doc;
  return found;
}
}  // namespace

// Adds an empty page that the following pageTransfer calls fill. A document that is complete takes
// no more pages, and bytes 8 to 15 must be zero.
Reply FaxDevice::pageSetup(const Request& r) {
  StoredDocument* doc = openDocumentOf(state_, r.job);
  if (doc == nullptr || doc->complete) return Reply::error(kNoDocument, r.job);
  if (r.params.size() != 16) return Reply::error(kBadParameters, r.job);
  for (size_t i = 8; i < 16; ++i)
    if (r.params[i] != 0) return Reply::error(kBadParameters, r.job);
  StoredPage page;
  page.resolution = word(r.params, 0);
  page.paper = word(r.params, 2);
  page.paperAgain = word(r.params, 4);
  page.coding = word(r.params, 6);
  doc->pages.push_back(std::move(page));
  return Reply{};
}

Reply FaxDevice::pageTransfer(const Request& r) {
  StoredDocument* doc = openDocumentOf(state_, r.job);
  if (doc == nullptr || doc->complete || doc->pages.empty()) return Reply::error(kNoDocument, r.job);
  // 0 means more blocks follow, 4 ends the page, 12 ends the page and the document.
  if (r.flags != 0 && r.flags != 4 && r.flags != 12) return Reply::error(kBadFlags, r.job);
  StoredPage& page = doc->pages.back();
  // After a block that ended the page, the next data needs a new page setup.
  if (!page.blockFlags.empty() && page.blockFlags.back() != 0) return Reply::error(kBadFlags, r.job);
  // Tested with the whole block before any of it is stored. With 1 kilobyte of memory and 1000
  // bytes in use, a block of 24 fits and one of 25 is refused.
  if (state_.memoryLimited && storedBytes() + r.params.size() > size_t{state_.freeKilobytes} * 1024)
    return Reply::error(kMemoryFull, r.job);
  page.data.insert(page.data.end(), r.params.begin(), r.params.end());
  page.blockFlags.push_back(r.flags);
  page.blockSizes.push_back(r.params.size());
  if (r.flags == 12) doc->complete = true;
  return Reply{};
}

// Counts downloaded documents only; held faxes take no room in this sum.
size_t FaxDevice::storedBytes() const {
  size_t stored = 0;
  for (const auto& [frn, d] : state_.files)
    for (const StoredPage& sp : d.pages) stored += sp.data.size();
  return stored;
}

uint16_t FaxDevice::freeKilobytes() const {
  if (!state_.memoryLimited) return state_.freeKilobytes;
  // A started kilobyte counts as used: 1025 bytes take 2, so 62 of 64 are left. The result stops
  // at 0 and does not wrap.
  const size_t used = (storedBytes() + 1023) / 1024;
  return static_cast<uint16_t>(used >= state_.freeKilobytes ? 0 : state_.freeKilobytes - used);
}

Reply FaxDevice::jobStatus(const Request& r) {
  // A job number is looked up as a channel first, then as a send, then as the receive job, and
  // last as a print or download. MemorySend and DirectChOpen each erase the other's entry, so the
  // newer use of a number decides.
  FaxState& s = state_;
  if (auto c = s.channels.find(r.job); c != s.channels.end())
    return statusReply(c->second.result, 0, 0, 0, "", 0, nullptr);
  if (auto sent = s.sentFrn.find(r.job); sent != s.sentFrn.end()) {
    const Transmission& t = s.transmission;
    // With outcomeAtEnd a running job shows result 0 and its file number only; the real result,
    // pages and remote appear once it has ended.
    if (t.outcomeAtEnd && transmitting(r.job, false)) return statusReply(0, 0, 0, 0, "", 0, nullptr, sent->second);
    // The device knows what its job sent after the document is gone.
    const uint16_t count = static_cast<uint16_t>(pagesSentBy(r.job));
    uint16_t result = t.result;
    // A result set for the dialled number goes before the plan's general one; a negative value
    // means none was set.
    if (auto o = s.numberOutcomes.find(r.job); o != s.numberOutcomes.end() && o->second.result >= 0)
      result = static_cast<uint16_t>(o->second.result);
    return statusReply(result, t.duration, count, t.retries, t.remote, t.speed, &t, sent->second);
  }
  if (r.job == s.receiveJob && s.receiveJob != 0) {
    const WaitingDocument* doc = nullptr;
    uint16_t frn = 0;
    // The fax being fetched is reported if it is still held, otherwise the first one waiting. A
    // receiveJob of 0 means there is none.
    if (auto w = s.waiting.find(fetchFrn_); w != s.waiting.end()) {
      doc = &w->second;
      frn = w->first;
    } else if (!s.waiting.empty()) {
      doc = &s.waiting.begin()->second;
      frn = s.waiting.begin()->first;
    }
    if (doc != nullptr)
      return statusReply(doc->result, doc->duration, static_cast<uint16_t>(doc->pages.size()), 0, doc->remote,
                         doc->speed, nullptr, frn);
  }
  return statusReply(0, 0, 0, 0, "", 0, nullptr, documentOfJob(r.job));
}

uint16_t FaxDevice::documentOfJob(uint16_t job) const {
  // A print decides before a download, and the newest print before older ones. 0 means the job has
  // no document.
  const FaxState& s = state_;
  for (auto it = s.prints.rbegin(); it != s.prints.rend(); ++it)
    if (it->first == job) return word(it->second, 0);
  // The newest document downloaded for the job: one whose upload never
  // ended, or one kept for a send still to come.
  uint16_t frn = 0;
  for (const auto& [number, doc] : s.files)
    if (doc.job == job) frn = number;
  return frn;
}

Reply FaxDevice::enquiry(const Request& r) {
  FaxState& s = state_;
  Reply rep;
  // An enquiry for job 0 asks whether anything was received.
  if ((r.job == s.receiveJob || r.job == 0) && s.receiveJob != 0 && !s.waiting.empty()) {
    plat::bytes::appendLe16(rep.params, 0x0004);
    plat::bytes::appendLe16(rep.params, s.waiting.begin()->first);
    // The request may have come for job 0, so the reply names the job that the caller must use
    // from here on.
    rep.job = s.receiveJob;
    return rep;
  }
  uint16_t status = 0;
  // 1 is running, 2 is ended. transmitting() stands first so that an enquiry is counted even for a
  // job that was cut.
  if (s.sentFrn.count(r.job)) status = transmitting(r.job, true) && !s.cutSends.count(r.job) ? 0x0001 : 0x0002;
  else if (!holdsJob(r.job)) status = 0x0002;  // no job of that number runs: it has ended
  plat::bytes::appendLe16(rep.params, status);
  plat::bytes::appendLe16(rep.params, 0);
  return rep;
}

bool FaxDevice::holdsJob(uint16_t job) const {
  const FaxState& s = state_;
  // A channel counts even after it was closed, since its entry stays in the map.
  if (job == 0 || job == s.receiveJob || s.channels.count(job)) return true;
  if (std::find(s.jobs.begin(), s.jobs.end(), job) != s.jobs.end()) return true;
  for (const auto& [frn, doc] : s.files)
    if (doc.job == job) return true;
  for (const auto& [printJob, params] : s.prints)
    if (printJob == job) return true;
  return false;
}

// Starts a fetch at the first page of a held fax. There is one position for the whole device, so a
// second upload gives up the first. The caller then sends a setup and its transfers for each page
// in turn.
Reply FaxDevice::upload(const Request& r) {
  const uint16_t frn = word(r.params, 0);
  if (r.params.size() != 2 || state_.waiting.find(frn) == state_.waiting.end()) return Reply::error(kNoDocument, r.job);
  fetchFrn_ = frn;
  fetchPage_ = 0;
  fetchAt_ = 0;
  fetching_ = true;
  return Reply{};
}

Reply FaxDevice::uploadSetup(const Request& r) {
  // Looked up again at each step, because EraseFile can remove the fax in the middle of a fetch.
  auto w = state_.waiting.find(fetchFrn_);
  if (!fetching_ || w == state_.waiting.end() || fetchPage_ >= w->second.pages.size())
    return Reply::error(kNoDocument, r.job);
  const WaitingPage& page = w->second.pages[fetchPage_];
  // Each page's setup puts the read position back to its start, so it has to come before the
  // page's transfers; asking again restarts the page.
  fetchAt_ = 0;
  Reply rep;
  for (uint16_t v : {page.resolution, page.length, page.width, page.coding, uint16_t(0), page.word10})
    plat::bytes::appendLe16(rep.params, v);
  return rep;
}

Reply FaxDevice::uploadTransfer(const Request& r) {
  auto w = state_.waiting.find(fetchFrn_);
  if (!fetching_ || w == state_.waiting.end() || fetchPage_ >= w->second.pages.size())
    return Reply::error(kNoDocument, r.job);
  const WaitingDocument& doc = w->second;
  const WaitingPage& page = doc.pages[fetchPage_];
  // At least one byte a block, so that a block size of 0 cannot stall the fetch. A page of 2500
  // bytes in blocks of 1024 goes out as 1024, 1024 and 452.
  const size_t n = std::min(std::max<size_t>(doc.blockBytes, 1), page.data.size() - fetchAt_);
  Reply rep;
  rep.params.assign(page.data.begin() + static_cast<std::ptrdiff_t>(fetchAt_),
                    page.data.begin() + static_cast<std::ptrdiff_t>(fetchAt_ + n));
  fetchAt_ += n;
  if (fetchAt_ >= page.data.size()) {
    ++fetchPage_;
    // The last block of a page carries 4, that of the last page 8. Past that point fetchPage_
    // equals the page count, and further requests are refused.
    rep.flags = fetchPage_ >= doc.pages.size() ? 0x0008 : 0x0004;
  }
  return rep;
}

Reply FaxDevice::channel(const Request& r) {
  // Channels are kept by job number and outlive their close, so data and result can still be read
  // afterwards.
  Channel& c = state_.channels[r.job];
  switch (r.code) {
    case mfp::DirectChOpen:
      if (c.open) return Reply::error(kBadParameters, r.job);
      // From now on the number stands for this channel and no longer for an earlier fax.
      state_.sentFrn.erase(r.job);
      c.open = true;
      c.openParams = r.params;
      return Reply{};
    case mfp::DirectChClose:
      if (!c.open) return Reply::error(kNoDocument, r.job);
      c.open = false;
      c.closed = true;
      return Reply{};
    default: break;
  }
  if (!c.open) return Reply::error(kNoDocument, r.job);
  // A takeLimit of 0 means no limit. With a limit of 64, a block of 100 bytes has its first 64
  // kept and is answered with kPartTaken and the word 64, which tells the sender where to go on.
  if (c.takeLimit != 0 && r.params.size() > c.takeLimit) {
    c.data.insert(c.data.end(), r.params.begin(), r.params.begin() + static_cast<std::ptrdiff_t>(c.takeLimit));
    c.blockFlags.push_back(r.flags);
    Reply e = Reply::error(kPartTaken, r.job);
    plat::bytes::appendLe16(e.params, static_cast<uint32_t>(c.takeLimit));
    return e;
  }
  c.data.insert(c.data.end(), r.params.begin(), r.params.end());
  c.blockFlags.push_back(r.flags);
  Reply rep;
  // The service sees the block after it was added to c.data. When it returns true its parameters
  // are the whole answer; otherwise the reply is the number of bytes taken.
  if (state_.channelService && state_.channelService(c, r.params, rep.params)) return rep;
  if (r.params.empty()) return rep;  // a poll: nothing to give
  plat::bytes::appendLe16(rep.params, static_cast<uint32_t>(r.params.size()));
  return rep;
}

}  // namespace devsim
