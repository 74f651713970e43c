// The send worker: rendering, mailing and cleaning up.
#include <telvora/Handoff.h>
#include <telvora/SendWorker.h>
#include <telvora/Settings.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <vornmapi/VornMapi.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

namespace telvora {

namespace {

// Leaves `f` open on the file when it is usable.
bool usableTiff(const std::string& path, plat::file::File& f) {
  if (f.openRead(path) != plat::file::Status::Ok) return false;
  struct stat st{};
  return ::fstat(f.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool samePathIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

bool CollectRecipients(std::array<RecipientList, 3>& lists, CVornMapi* service, SendJob& job,
                       const std::function<void(const std::string&)>& unresolved,
                       const std::function<void(size_t)>& beforeField,
                       const std::function<void(const std::vector<std::string>&)>& membersLeftOut) {
  bool something = false;
  // The fields' checks and the lists' members are one build: a question
  // that holds for every recipient comes once, and the members that got no
  // address are told together at the end.
  std::vector<std::string> leftOut;
  if (service) service->BeginRecipientBuild();
  for (size_t f = 0; f < 3; ++f) {
    if (beforeField) beforeField(f);
    job.names[f].clear();
    job.addresses[f].clear();
    for (RecipientEntry& e : lists[f]) {
      const std::string shown = GetRecipientDisplayText(e);
      if (!e.resolved) {
        if (unresolved) unresolved(shown);
        continue;
      }
      something = true;
      if (e.kind == ADDRTYPE_PDL && e.addr) {
        const int n = e.addr->GetPDLMemberCount();
        for (int i = 0; i < n; ++i) {
          CVornAddr member;
          if (!e.addr->GetPDLMemberAddr(i, member)) continue;
          // A nested list has no address of its own: mailed, it would make
          // the whole fax fail, so only fax and Internet-fax members go.
          const int kind = member.GetAddrType();
          if (kind != ADDRTYPE_G3 && kind != ADDRTYPE_IFAX) continue;
          if (!service || !service->BuildDestAddr(member)) {
            leftOut.push_back(member.GetVornAddrAlias());
            continue;
          }
          job.names[f].push_back(member.GetVornAddrAlias());
          job.addresses[f].push_back(member.GetVornAddrEmailString());
        }
      } else {
        job.names[f].push_back(shown);
        if (e.kind == kKindAutoDial) {
          job.addresses[f].push_back(e.autoDial ? e.autoDial->mailAddress : std::string());
        } else {
          job.addresses[f].push_back(e.addr ? e.addr->GetVornAddrEmailString() : std::string());
        }
      }
    }
  }
  if (service) service->EndRecipientBuild();
  if (!leftOut.empty() && membersLeftOut) membersLeftOut(leftOut);
  return something;
}

std::string RenderFailedQuestion(const std::string& attachment) {
  return "Failed to render attachment \"" + attachment + "\".\n" + "Do you want to continue?\n\n" +
         "If you select Yes, your message would be sent without this file.\n" +
         "Selecting No will cancel the operation.\n";
}

RenderResult RenderAttachments(const SendJob& job, SendShared& shared, const ConvertFunction& convert,
                               const AskFunction& ask) {
  RenderResult result;
  shared.count = static_cast<uint16_t>(job.attachments.size());
  for (size_t i = 0; !shared.stop && i < job.attachments.size(); ++i) {
    shared.current = static_cast<uint16_t>(i + 1);
    const std::string& attachment = job.attachments[i];
    std::string tiff;
    const int32_t r = convert(attachment, tiff);
    plat::file::File held;
    if (r >= 0 && usableTiff(tiff, held)) {
      result.rendered.push_back(tiff);
      result.held.push_back(std::move(held));
      if (tiff == attachment) result.passedThrough.push_back(tiff);
      continue;
    }
    // The file the hand-off made for the pages is not sent, so the clean-up
    // after the mail would not remove it.
    if (!tiff.empty() && tiff != attachment) plat::file::remove(tiff);
    if (!ask || !ask(attachment)) {
      result.ok = false;
      break;
    }
  }
  return result;
}

void DeleteRenderedFiles(const RenderResult& result) {
  // The same file the hand-off wrote its keys to, so that the folder the
  // files were rendered into is the one cleaned.
  const std::string ini = HandoffIniPath(true);
  const std::string folder = HandoffFolder(plat::profile::getText(kHandoffSection, kKeyTiffDir, "", ini));
  if (folder.empty()) return;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".tif") != 0) continue;
    const std::string full = plat::path::join(folder, name);
    const auto is = [&](const std::string& p) { return samePathIgnoringCase(p, full); };
    if (std::none_of(result.rendered.begin(), result.rendered.end(), is)) continue;
    if (std::any_of(result.passedThrough.begin(), result.passedThrough.end(), is)) continue;
    std::remove(full.c_str());
  }
}

bool SendWorker(const SendJob& job, SendShared& shared, CVornMapi& service, plat::message::HWND owner,
                const ConvertFunction& convert, const AskFunction& ask) {
  RenderResult rendered;
  if (!job.attachments.empty()) {
    rendered = RenderAttachments(job, shared, convert, ask);
    if (!rendered.ok) return false;
  }
  shared.contacting = true;
  int showClient = 0, resolvedAddress = 0;
  if (!ReadSendOptions(showClient, resolvedAddress)) showClient = resolvedAddress = 0;
  std::string subject = job.subject, body = job.comment, extra;
  CStringArray files = rendered.rendered;
  const bool sent = service.SendFax(owner, job.names.data(), job.addresses.data(), subject, body, extra, files,
                                    showClient, resolvedAddress) != 0;
  if (!rendered.rendered.empty()) DeleteRenderedFiles(rendered);
  return sent;
}

}  // namespace telvora
