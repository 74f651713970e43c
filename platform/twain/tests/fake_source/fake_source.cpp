// The fake data source: a TWAIN source scripted by a small file in the
// suite root, which records every triplet it receives (see fake_source.h).
#include <plat/export.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/twain.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How `values` is read depends on `kind`: the one value; for an enumeration the current index and
// then the items; for a range the minimum, maximum and step. `condition` counts only for a fail
// answer.
struct CapAnswer {
  std::string kind;  // onevalue, enum, range, fail
  TW_UINT16 type = TWTY_UINT16;
  std::vector<std::string> values;
  TW_UINT16 condition = 0;
  long claimed = -1;  // an enumeration's NumItems when it claims more than it holds
};

// Words left off the end of an image line keep these defaults.
struct Image {
  int bpp = 1;
  int width = 8;
  int height = 8;
  double dpi = 300;
  bool pelsSet = false;
  std::string answer = "done";
};

// `setFails` serves as a set, only a key's presence counts. `openFails` is 0 for an open that
// succeeds, otherwise the condition code to fail with.
struct Script {
  std::string productName;
  std::map<TW_UINT16, CapAnswer> caps;
  std::map<TW_UINT16, bool> setFails;
  std::vector<Image> images;
  bool imageInfoFails = false;
  TW_UINT16 openFails = 0;
  bool enableFails = false;
  std::string noticeOnEnable;
  std::string noticeOnEnd;
};

// The state follows TWAIN's numbering: 3 closed, 4 open, 5 enabled, 6 transfer ready, 7
// transferring. `nextImage` advances with each transfer tried, while `pending` goes down only at
// MSG_ENDXFER or MSG_RESET, so the two move at different moments.
struct Source {
  int state = 3;
  TW_UINT16 condition = TWCC_SUCCESS;
  TW_IDENTITY self{};
  TW_IDENTITY app{};
  Script script;
  size_t nextImage = 0;
  int pending = 0;
  bool attempted = false;  // a transfer was tried since the last MSG_ENDXFER
};

// Internal linkage gives each of the two libraries its own instance, so their states do not mix.
Source& source() {
  static Source s;
  return s;
}

// Asks the loader which library holds this very function, so the same code built under two names
// finds two scripts: a path ending in FakeSourceA.so gives FakeSourceA.
std::string libraryName() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&libraryName), &info) == 0 || !info.dli_fname) return "FakeSource";
  std::string n = plat::path::fileNameOf(info.dli_fname);
  if (n.size() > 3 && n.substr(n.size() - 3) == ".so") n.resize(n.size() - 3);
  return n;
}

std::string fakeFile(const char* ext) {
  return plat::path::join(plat::path::join(plat::path::suiteRoot(), "twain_fake"), libraryName() + ext);
}

// The file is opened and closed for every line, so a test can read the record as soon as its call
// returns. Lines pile up until the record is cleared.
void note(const std::string& line) {
  std::ofstream out(fakeFile(".record"), std::ios::app);
  out << line << "\n";
}

// A word outside the table is taken as a number, with base 0 allowing 0x forms; anything else
// makes std::stoul throw.
TW_UINT16 typeOf(const std::string& t) {
  if (t == "int8") return TWTY_INT8;
  if (t == "int16") return TWTY_INT16;
  if (t == "int32") return TWTY_INT32;
  if (t == "uint8") return TWTY_UINT8;
  if (t == "uint16") return TWTY_UINT16;
  if (t == "uint32") return TWTY_UINT32;
  if (t == "bool") return TWTY_BOOL;
  if (t == "fix32") return TWTY_FIX32;
  return static_cast<TW_UINT16>(std::stoul(t, nullptr, 0));
}

// A missing file gives the default script: the library's name as product name, no capabilities and
// no images. Unknown directives are passed over.
Script readScript() {
  Script s;
  s.productName = libraryName();
  std::ifstream in(fakeFile(".txt"));
  for (std::string line; std::getline(in, line);) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string what;
    if (!(words >> what)) continue;
    if (what == "identity") {
      std::getline(words >> std::ws, s.productName);
    } else if (what == "cap") {
      std::string id;
      CapAnswer a;
      words >> id >> a.kind;
      if (a.kind == "fail") {
        unsigned cc = 0;
        words >> cc;
        a.condition = static_cast<TW_UINT16>(cc);
      } else {
        std::string type;
        words >> type;
        a.type = typeOf(type);
        for (std::string v; words >> v;) a.values.push_back(v);
      }
      // Replaces the whole answer, `claimed` included, which is why a claim line must follow its
      // cap line.
      s.caps[static_cast<TW_UINT16>(std::stoul(id, nullptr, 0))] = a;
    } else if (what == "claim") {
      std::string id;
      long n = 0;
      words >> id >> n;
      // With no cap line before it, this creates an answer of no kind, and MSG_GET then fails with
      // TWCC_BADCAP.
      s.caps[static_cast<TW_UINT16>(std::stoul(id, nullptr, 0))].claimed = n;
    } else if (what == "set") {
      std::string id;
      words >> id;
      s.setFails[static_cast<TW_UINT16>(std::stoul(id, nullptr, 0))] = true;
    } else if (what == "image") {
      Image im;
      std::string pels;
      words >> im.bpp >> im.width >> im.height >> im.dpi >> pels >> im.answer;
      im.pelsSet = pels == "set";
      s.images.push_back(im);
    } else if (what == "imageinfo") {
      s.imageInfoFails = true;
    } else if (what == "open") {
      std::string fail;
      unsigned cc = TWCC_OPERATIONERROR;
      words >> fail >> cc;
      s.openFails = static_cast<TW_UINT16>(cc);
    } else if (what == "enable") {
      s.enableFails = true;
    } else if (what == "notice") {
      std::string when, which;
      words >> when >> which;
      (when == "enable" ? s.noticeOnEnable : s.noticeOnEnd) = which;
    }
  }
  return s;
}

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%04x", v);
  return b;
}

// Parsed as signed and kept as 32 bits: -1 becomes 0xffffffff, whose low half is -1 again for a
// 16-bit item.
TW_UINT32 itemBits(TW_UINT16 type, const std::string& v) {
  if (type == TWTY_FIX32) return twFix32Bits(twFloatToFix32(std::stof(v)));
  return static_cast<TW_UINT32>(std::stol(v, nullptr, 0));
}

std::string itemText(TW_UINT16 type, TW_UINT32 bits) {
  if (type == TWTY_FIX32) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(twFix32ToFloat(twFix32FromBits(bits))));
    return b;
  }
  if (type == TWTY_INT16) return std::to_string(static_cast<TW_INT16>(bits));
  return std::to_string(bits);
}

// The code stays until DAT_STATUS fetches it or a later triplet overwrites it.
TW_UINT16 failWith(TW_UINT16 cc) {
  source().condition = cc;
  return TWRC_FAILURE;
}

// Goes back into the manager while the application's triplet is still running. Only an accepted
// MSG_XFERREADY opens the transfer phase, state 6 with all scripted images pending; a refusal is
// recorded and leaves the state alone.
void sendNotice(TW_UINT16 msg) {
  Source& s = source();
  plat::Library dsm = plat::Library::load(kDsmLibraryName);
  auto entry = dsm.function<DSMENTRYPROC>(kDsmEntryName);
  TW_UINT16 rc = entry ? entry(&s.self, &s.app, DG_CONTROL, DAT_NULL, msg, nullptr) : TWRC_FAILURE;
  note(std::string("NOTICE ") + (msg == MSG_XFERREADY ? "XFERREADY " : "CLOSEDSREQ ") + std::to_string(rc));
  if (rc == TWRC_SUCCESS && msg == MSG_XFERREADY) {
    s.state = 6;
    s.pending = int(s.script.images.size());
    s.nextImage = 0;
  }
}

// The state drops to 5 before the notice goes out, so whatever the manager does with it finds the
// transfers finished.
void pendingEnded() {
  Source& s = source();
  s.pending = 0;
  s.state = 5;
  if (s.script.noticeOnEnd == "closedsreq") sendNotice(MSG_CLOSEDSREQ);
}

// MSG_GET builds a container from the script and hands its handle to the caller, who has to free
// it. MSG_SET stores nothing: it records the request, so a later MSG_GET still answers from the
// script.
TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
  Source& s = source();
  if (!cap) return failWith(TWCC_BADVALUE);
  if (msg == MSG_GET) {
    note("CAPABILITY GET " + hex(cap->Cap) + " " + hex(cap->ConType));
    auto it = s.script.caps.find(cap->Cap);
    if (it == s.script.caps.end()) return failWith(TWCC_BADCAP);
    const CapAnswer& a = it->second;
    if (a.kind == "fail") return failWith(a.condition);
    size_t item = twItemSize(a.type);
    if (a.kind == "onevalue" && !a.values.empty()) {
      cap->ConType = TWON_ONEVALUE;
      cap->hContainer = twGlobalAlloc(sizeof(TW_ONEVALUE));
      auto* one = static_cast<TW_ONEVALUE*>(twGlobalLock(cap->hContainer));
      one->ItemType = a.type;
      one->Item = itemBits(a.type, a.values[0]);
    } else if (a.kind == "enum" && !a.values.empty()) {
      // The first value is the current index, the rest are items: `1 0 1 2` gives three items with
      // the second, 1, current.
      size_t n = a.values.size() - 1;
      cap->ConType = TWON_ENUMERATION;
      cap->hContainer = twGlobalAlloc(kTwEnumerationHeader + n * item);
      auto* e = static_cast<TW_ENUMERATION*>(twGlobalLock(cap->hContainer));
      e->ItemType = a.type;
      // A claim changes only the count, not the block: claiming 100 over three items lets a test
      // see how the application treats a count larger than its container.
      e->NumItems = a.claimed >= 0 ? TW_UINT32(a.claimed) : TW_UINT32(n);
      e->CurrentIndex = static_cast<TW_UINT32>(std::stoul(a.values[0]));
      for (size_t i = 0; i < n; ++i) {
        TW_UINT32 bits = itemBits(a.type, a.values[i + 1]);
        std::memcpy(e->ItemList + i * item, &bits, item < 4 ? item : 4);
      }
    } else if (a.kind == "range" && a.values.size() >= 3) {
      cap->ConType = TWON_RANGE;
      cap->hContainer = twGlobalAlloc(sizeof(TW_RANGE));
      auto* r = static_cast<TW_RANGE*>(twGlobalLock(cap->hContainer));
      r->ItemType = a.type;
      r->MinValue = itemBits(a.type, a.values[0]);
      r->MaxValue = itemBits(a.type, a.values[1]);
      r->StepSize = itemBits(a.type, a.values[2]);
      r->DefaultValue = r->CurrentValue = r->MinValue;
    } else {
      // Reached by an unknown kind and by too few values, such as a range without a step.
      return failWith(TWCC_BADCAP);
    }
    s.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (msg == MSG_SET) {
    std::string line = "CAPABILITY SET " + hex(cap->Cap) + " " + hex(cap->ConType);
    if (cap->ConType == TWON_ONEVALUE && cap->hContainer) {
      const auto* one = static_cast<const TW_ONEVALUE*>(twGlobalLock(cap->hContainer));
      line += " " + std::to_string(one->ItemType) + " " + itemText(one->ItemType, one->Item);
    }
    note(line);
    // Checked after the note, so a refused setting still shows in the record.
    if (s.script.setFails.count(cap->Cap)) return failWith(TWCC_BADVALUE);
    s.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  note("CAPABILITY " + std::to_string(msg) + " " + hex(cap->Cap));
  return failWith(TWCC_BADPROTOCOL);
}

TW_HANDLE makeDib(const Image& im) {
  int paletteEntries = im.bpp == 1 ? 2 : im.bpp == 8 ? 256 : 0;
  // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
  // 32 bytes.
  size_t row = ((size_t(im.width) * size_t(im.bpp) + 31) / 32) * 4;
  size_t bytes = sizeof(TW_DIBHEADER) + size_t(paletteEntries) * 4 + row * size_t(im.height);
  TW_HANDLE h = twGlobalAlloc(bytes);
  auto* head = static_cast<TW_DIBHEADER*>(twGlobalLock(h));
  head->biSize = sizeof(TW_DIBHEADER);
  head->biWidth = im.width;
  head->biHeight = im.height;
  head->biPlanes = 1;
  head->biBitCount = TW_UINT16(im.bpp);
  head->biSizeImage = TW_UINT32(row * size_t(im.height));
  // Dots per inch become pixels per metre: 300 * 10000 / 254 = 11811. Zero makes a DIB that states
  // no resolution.
  TW_INT32 pels = im.pelsSet ? TW_INT32(im.dpi * 10000.0 / 254.0) : 0;
  head->biXPelsPerMeter = head->biYPelsPerMeter = pels;
  head->biClrUsed = TW_UINT32(paletteEntries);
  auto* bytesOut = reinterpret_cast<uint8_t*>(head + 1);
  for (int i = 0; i < paletteEntries; ++i) {
    uint8_t v = uint8_t(paletteEntries == 2 ? i * 255 : i);
    bytesOut[i * 4] = bytesOut[i * 4 + 1] = bytesOut[i * 4 + 2] = v;
  }
  twGlobalUnlock(h);
  return h;
}

// Information does not consume an image, a transfer does: `nextImage` moves on before the answer
// is chosen, so a cancelled or failed image is not offered again.
TW_UINT16 image(TW_UINT16 dat, TW_UINT16 msg, void* data) {
  Source& s = source();
  if (dat == DAT_IMAGEINFO && msg == MSG_GET) {
    note("IMAGEINFO GET");
    if (s.state != 6) return failWith(TWCC_SEQERROR);
    if (s.script.imageInfoFails || s.nextImage >= s.script.images.size() || !data) return failWith(TWCC_OPERATIONERROR);
    const Image& im = s.script.images[s.nextImage];
    auto* info = static_cast<TW_IMAGEINFO*>(data);
    *info = TW_IMAGEINFO{};
    info->XResolution = info->YResolution = twFloatToFix32(float(im.dpi));
    info->ImageWidth = im.width;
    info->ImageLength = im.height;
    info->SamplesPerPixel = TW_INT16(im.bpp == 24 ? 3 : 1);
    info->BitsPerSample[0] = TW_INT16(im.bpp == 24 ? 8 : im.bpp);
    info->BitsPerPixel = TW_INT16(im.bpp);
    info->PixelType = TW_INT16(im.bpp == 1 ? TWPT_BW : im.bpp == 8 ? TWPT_GRAY : TWPT_RGB);
    s.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
    note("IMAGENATIVEXFER GET");
    if (s.state != 6 || !data) return failWith(TWCC_SEQERROR);
    if (s.nextImage >= s.script.images.size()) return failWith(TWCC_OPERATIONERROR);
    const Image& im = s.script.images[s.nextImage++];
    s.attempted = true;
    auto* out = static_cast<TW_HANDLE*>(data);
    *out = nullptr;
    if (im.answer == "cancel") {
      s.state = 7;
      return TWRC_CANCEL;
    }
    // A failure stays in state 6, while cancel and done enter state 7; MSG_ENDXFER is accepted
    // from both.
    if (im.answer == "failure") return failWith(TWCC_OPERATIONERROR);
    s.state = 7;
    if (im.answer != "null") *out = makeDib(im);
    return TWRC_XFERDONE;
  }
  note("IMAGE " + hex(dat) + " " + std::to_string(msg));
  return failWith(TWCC_BADPROTOCOL);
}

// Each case checks the state it needs and moves it on. A message that no case returns for falls
// through to the end, where it is recorded and refused.
TW_UINT16 control(TW_UINT16 dat, TW_UINT16 msg, void* data) {
  Source& s = source();
  switch (dat) {
    case DAT_IDENTITY:
      if (msg == MSG_GET) {
        note("IDENTITY GET");
        s.script = readScript();
        TW_IDENTITY id{};
        id.Version.MajorNum = 1;
        id.ProtocolMajor = 1;
        id.ProtocolMinor = 6;
        id.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::snprintf(id.Manufacturer, sizeof id.Manufacturer, "%s", "Norvalent Tests");
        std::snprintf(id.ProductFamily, sizeof id.ProductFamily, "%s", "Fake");
        std::snprintf(id.ProductName, sizeof id.ProductName, "%s", s.script.productName.c_str());
        id.Id = s.self.Id;
        *static_cast<TW_IDENTITY*>(data) = id;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_OPENDS) {
        note("IDENTITY OPENDS");
        if (s.state != 3) return failWith(TWCC_SEQERROR);
        s.script = readScript();
        if (s.script.openFails) return failWith(s.script.openFails);
        s.self = *static_cast<TW_IDENTITY*>(data);
        s.state = 4;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_CLOSEDS) {
        note("IDENTITY CLOSEDS");
        if (s.state != 4) return failWith(TWCC_SEQERROR);
        s.state = 3;
        s.self.Id = 0;
        s.app = TW_IDENTITY{};
        return TWRC_SUCCESS;
      }
      break;
    case DAT_STATUS:
      if (msg == MSG_GET && data) {
        note("STATUS GET");
        static_cast<TW_STATUS*>(data)->ConditionCode = s.condition;
        s.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
      }
      break;
    case DAT_CAPABILITY: return capability(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_EVENT:
      if (data) static_cast<TW_EVENT*>(data)->TWMessage = MSG_NULL;
      return TWRC_NOTDSEVENT;
    case DAT_USERINTERFACE: {
      auto* ui = static_cast<TW_USERINTERFACE*>(data);
      if (!ui) return failWith(TWCC_BADVALUE);
      if (msg == MSG_ENABLEDS) {
        note("USERINTERFACE ENABLEDS " + std::to_string(ui->ShowUI) + " " + std::to_string(ui->ModalUI) + " " +
             std::to_string(twWindowOf(ui->hParent)));
        if (s.state != 4) return failWith(TWCC_SEQERROR);
        if (s.script.enableFails) return failWith(TWCC_OPERATIONERROR);
        s.state = 5;
        // State 5 must be set before this, as the notice may raise it to 6.
        if (s.script.noticeOnEnable == "xferready") sendNotice(MSG_XFERREADY);
        if (s.script.noticeOnEnable == "closedsreq") sendNotice(MSG_CLOSEDSREQ);
        return TWRC_SUCCESS;
      }
      if (msg == MSG_DISABLEDS) {
        note("USERINTERFACE DISABLEDS " + std::to_string(ui->ShowUI));
        if (s.state < 5) return failWith(TWCC_SEQERROR);
        s.state = 4;
        return TWRC_SUCCESS;
      }
      break;
    }
    case DAT_PENDINGXFERS: {
      auto* p = static_cast<TW_PENDINGXFERS*>(data);
      if (!p) return failWith(TWCC_BADVALUE);
      if (msg == MSG_ENDXFER) {
        note("PENDINGXFERS ENDXFER");
        if (s.state != 6 && s.state != 7) return failWith(TWCC_SEQERROR);
        // Only a transfer that was tried uses up an image. With two images, the first transfer and
        // its MSG_ENDXFER leave a count of 1 and state 6, the second pair 0 and state 5; a
        // MSG_ENDXFER without a transfer leaves the count as it was.
        if (s.attempted && s.pending > 0) --s.pending;
        s.attempted = false;
        p->Count = TW_UINT16(s.pending);
        if (s.pending == 0) {
          pendingEnded();
        } else {
          s.state = 6;
        }
        return TWRC_SUCCESS;
      }
      if (msg == MSG_RESET) {
        note("PENDINGXFERS RESET");
        if (s.state != 6 && s.state != 7) return failWith(TWCC_SEQERROR);
        p->Count = 0;
        pendingEnded();
        return TWRC_SUCCESS;
      }
      break;
    }
    default: break;
  }
  note("CONTROL " + hex(dat) + " " + std::to_string(msg));
  return failWith(TWCC_BADPROTOCOL);
}

}  // namespace

// Once an application has opened the source, triplets from any other Id are refused until
// MSG_CLOSEDS clears `app`. Before that an identity query is taken from anyone. The application is
// remembered only after a successful open, so a failed one leaves the source free.
NV_ENTRY TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return plat::guardedEntry(TWRC_FAILURE, [&]() -> TW_UINT16 {
    Source& s = source();
    if (!pOrigin) return failWith(TWCC_BADPROTOCOL);
    if (s.app.Id != 0 && pOrigin->Id != s.app.Id) return failWith(TWCC_BADPROTOCOL);
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS) {
      TW_UINT16 rc = control(DAT, MSG, pData);
      if (rc == TWRC_SUCCESS) s.app = *pOrigin;
      return rc;
    }
    if (DG == DG_CONTROL) return control(DAT, MSG, pData);
    if (DG == DG_IMAGE) return image(DAT, MSG, pData);
    return failWith(TWCC_BADPROTOCOL);
  });
}
