// The auto-dial list reader and the index file of the send client.
#include <telvora/AutoDialFiles.h>

#include <gatecommon/archive.h>
#include <plat/file.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <cstdio>

namespace telvora {

namespace box = plat::ui;

namespace {

constexpr const char* kClientCaption = "Telvora";

void showEndedEarly(const std::string& filePath) {
  const std::string text = "The file \"" + filePath +
                           "\" ends before its declared contents.\nOnly what was read before its end is used.";
  box::messageBox(nullptr, text, kClientCaption, box::mb::Ok | box::mb::IconWarning);
}

}  // namespace

void AutoDialList::Reset() {
  signature.clear();
  gatewayAlias.clear();
  path.clear();
  entryCountCopy = 0;
  model = gatedesk::kUnknownModel;
  gatewayEmail.clear();
  relayPassword.clear();
  deletedNumbers.clear();
}

FileRead AutoDialList::Decode(std::span<const uint8_t> bytes, const std::string& filePath) {
  Reset();
  entries.clear();
  gatecommon::ArchiveReader in(bytes);
  in.getText(signature);
  in.getText(gatewayAlias);
  in.getText(path);
  in.getInt32(entryCountCopy);
  path = filePath;
  if (!in.ok()) return FileRead::EndedEarly;
  const bool v2 = signature == gatedesk::kAutoDialSigV2 || signature == gatedesk::kAutoDialSigV22;
  if (!v2 && signature != gatedesk::kAutoDialSigV11) return FileRead::WrongSignature;
  int32_t count = 0;
  in.getInt32(count);
  if (v2) {
    in.getText(model);
    in.getText(gatewayEmail);
    in.getText(relayPassword);
    int32_t deleted = 0;
    in.getInt32(deleted);
    for (int32_t i = 0; in.ok() && i < deleted; ++i) {
      std::string number;
      if (in.getText(number)) deletedNumbers.push_back(std::move(number));
    }
  }
  for (int32_t i = 0; in.ok() && i < count; ++i) {
    AutoDialEntry e;
    if (gatedesk::ReadAutoDialEntry(in, signature, e)) entries.push_back(std::move(e));
  }
  return in.ok() ? FileRead::Ok : FileRead::EndedEarly;
}

bool AutoDialList::Load(const std::string& filePath) {
  std::vector<uint8_t> bytes;
  if (!gatecommon::readArchiveFile(filePath, bytes)) return false;
  switch (Decode(bytes, filePath)) {
    case FileRead::Ok: return true;
    case FileRead::WrongSignature:
      box::messageBox(nullptr, kNotAutoDialList, kClientCaption, box::mb::Ok | box::mb::IconError);
      return false;
    case FileRead::EndedEarly:
      showEndedEarly(filePath);
      // A header cut short carries no signature to accept.
      return !signature.empty() && (signature == gatedesk::kAutoDialSigV11 || signature == gatedesk::kAutoDialSigV2 ||
                                    signature == gatedesk::kAutoDialSigV22);
  }
  return false;
}

FileRead AutoDialListIndex::Decode(std::span<const uint8_t> bytes) {
  version.clear();
  reserved.clear();
  count = 0;
  pairs.clear();
  gatecommon::ArchiveReader in(bytes);
  if (!in.getText(version)) {
    version = kIndexVersion;
    return FileRead::EndedEarly;
  }
  if (version != kIndexVersion) return FileRead::WrongSignature;
  int32_t declared = 0;
  in.getText(reserved);
  in.getInt32(declared);
  for (int32_t i = 0; in.ok() && i < declared; ++i) {
    std::string name, listPath;
    in.getText(name);
    in.getText(listPath);
    if (in.ok()) pairs.emplace_back(std::move(name), std::move(listPath));
  }
  count = static_cast<int32_t>(pairs.size());
  return in.ok() ? FileRead::Ok : FileRead::EndedEarly;
}

bool AutoDialListIndex::Load() {
  std::vector<uint8_t> bytes;
  if (!gatecommon::readArchiveFile(filePath, bytes)) return false;
  const FileRead r = Decode(bytes);
  if (r == FileRead::EndedEarly) showEndedEarly(filePath);
  // A file cut inside its version text gives nothing to go on.
  return r == FileRead::Ok || (r == FileRead::EndedEarly && version == kIndexVersion && bytes.size() > 3);
}

bool AutoDialListIndex::Save() {
  gatecommon::ArchiveWriter out;
  out.putText(version);
  out.putText(reserved);
  out.putInt32(count);
  for (const auto& [name, listPath] : pairs) {
    out.putText(name);
    out.putText(listPath);
  }
  const plat::file::Status st = plat::file::replaceContent(filePath, out.bytes());
  if (st != plat::file::Status::Ok) {
    box::messageBox(nullptr, plat::file::describe(st), kClientCaption, box::mb::Ok | box::mb::IconError);
    return false;
  }
  return true;
}

bool AutoDialListIndex::Add(const std::string& name, const std::string& listPath) {
  if (name.empty() || listPath.empty()) return false;
  pairs.emplace_back(name, listPath);
  ++count;
  return true;
}

bool AutoDialListIndex::Replace(const std::string& oldName, const std::string& newName, const std::string& newPath) {
  for (auto& pair : pairs) {
    if (plat::text::iequals(pair.first, oldName)) {
      pair = {newName, newPath};
      return true;
    }
  }
  return false;
}

bool AutoDialListIndex::Remove(const std::string& name) {
  bool removed = false;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (plat::text::iequals(it->first, name)) {
      it = pairs.erase(it);
      --count;
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace telvora
