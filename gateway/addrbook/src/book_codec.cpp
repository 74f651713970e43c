// The ".tfb" book form: records to addresses and back.
#include "book_codec.h"

#include <vornaddrbook/AddrBookRecords.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vornaddrbook::codec {

namespace {

// The text of a fixed field: up to its first NUL, within its width.
std::string recordText(const char* field, size_t width, plat::text::Encoding legacy) {
  return asUtf8(plat::text::terminatedText(field, width), legacy);
}

// Fills a NUL-ended field with the text, in `legacy` where only that fits.
template <size_t N>
void putText(char (&field)[N], std::string_view text, plat::text::Encoding legacy) {
  plat::text::copyToBuffer(field, N, fieldBytes(text, N - 1, legacy));
}

void fillG3Record(ABRECORD_V2& r, const G3ADDR& g3, plat::text::Encoding legacy) {
  r.nAddrType = ADDRTYPE_G3;
  putText(r.szCountryCode, g3.countryCode, legacy);
  putText(r.szAreaCode, g3.areaCode, legacy);
  putText(r.szLocalPhone, g3.localPhone, legacy);
  putText(r.szAlias, g3.alias, legacy);
}

void fillIFaxRecord(ABRECORD_V2& r, const IFAXADDR& ifax, plat::text::Encoding legacy) {
  r.nAddrType = ADDRTYPE_IFAX;
  putText(r.szAlias, ifax.alias, legacy);
  const auto [user, domain] = splitMail(ifax.email);
  putText(r.szUserName, user, legacy);
  // The zeros after it end a full domain.
  plat::text::putField(r.szDomain, sizeof r.szDomain, fieldBytes(domain, sizeof r.szDomain, legacy), '\0');
}

void appendRecord(std::vector<uint8_t>& out, const ABRECORD_V2& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  out.insert(out.end(), p, p + sizeof r);
}

CVornAddr g3FromRecord(const ABRECORD_V2& r, plat::text::Encoding legacy) {
  CVornAddr a;
  G3ADDR g3;
  g3.countryCode = recordText(r.szCountryCode, sizeof r.szCountryCode, legacy);
  g3.areaCode = recordText(r.szAreaCode, sizeof r.szAreaCode, legacy);
  g3.localPhone = recordText(r.szLocalPhone, sizeof r.szLocalPhone, legacy);
  g3.alias = recordText(r.szAlias, sizeof r.szAlias, legacy);
  a.SetG3Addr(g3);
  return a;
}

std::string emailFromRecord(const ABRECORD_V2& r, plat::text::Encoding legacy) {
  return recordText(r.szUserName, sizeof r.szUserName, legacy) + "@" +
         recordText(r.szDomain, sizeof r.szDomain, legacy);
}

// Reads the records of a book from a byte span, one at a time.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool atEnd() const { return pos_ >= bytes_.size(); }
  // The next `size` bytes into a zeroed record; false at the end.
  bool next(ABRECORD_V2& r, size_t size) {
    std::memset(&r, 0, sizeof r);
    if (atEnd()) {
      cut_ = true;
      return false;
    }
    size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(&r, bytes_.data() + pos_, n);
    pos_ += n;
    cut_ = cut_ || n < size;
    return true;
  }
  void skipTo(size_t pos) { pos_ = pos; }
  size_t pos() const { return std::min(pos_, bytes_.size()); }
  // Whether a record was asked for past the end or came out short.
  bool cut() const { return cut_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool cut_ = false;
};

// The header; missing bytes read as zeros.
ABRECORDHDR headerOf(std::span<const uint8_t> bytes) {
  ABRECORDHDR h{};
  if (!bytes.empty()) std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
  return h;
}

}  // namespace

static_assert(kNameBytes == sizeof(ABRECORD_V2::szAlias) - 1 && kUserBytes == sizeof(ABRECORD_V2::szUserName) - 1 &&
              kCountryBytes == sizeof(ABRECORD_V2::szCountryCode) - 1 &&
              kAreaBytes == sizeof(ABRECORD_V2::szAreaCode) - 1 &&
              kPhoneBytes == sizeof(ABRECORD_V2::szLocalPhone) - 1 && kDomainBytes == sizeof(ABRECORD_V2::szDomain));

std::string fieldBytes(std::string_view text, size_t most, plat::text::Encoding legacy) {
  if (text.size() > most && legacy != plat::text::Encoding::Utf8) {
    std::string coded;
    if (plat::text::convert(text, plat::text::Encoding::Utf8, legacy, coded) && coded.size() <= most &&
        !plat::text::isUtf8(coded))
      return coded;
  }
  return std::string(text);
}

MailParts splitMail(std::string_view email) {
  const size_t at = email.find('@');
  if (at == std::string_view::npos) return {{}, email};
  return {email.substr(0, at), email.substr(at + 1)};
}

bool mailFits(std::string_view email, plat::text::Encoding legacy) {
  const auto [user, domain] = splitMail(email);
  return fieldFits(user, kUserBytes, legacy) && fieldFits(domain, kDomainBytes, legacy);
}

bool fitsRecords(const CVornAddr& entry, plat::text::Encoding legacy) {
  if (const G3ADDR* g3 = entry.G3Value())
    return fieldFits(g3->alias, kNameBytes, legacy) && fieldFits(g3->countryCode, kCountryBytes, legacy) &&
           fieldFits(g3->areaCode, kAreaBytes, legacy) && fieldFits(g3->localPhone, kPhoneBytes, legacy);
  if (const IFAXADDR* ifax = entry.IFaxValue())
    return fieldFits(ifax->alias, kNameBytes, legacy) && mailFits(ifax->email, legacy);
  if (entry.GetAddrType() != ADDRTYPE_PDL) return true;
  if (!fieldFits(entry.GetVornAddrAlias(), kNameBytes, legacy)) return false;
  const PDLADDR* list = entry.PDLValue();
  for (int i = 0; list && i < list->GetMemberCount(); ++i) {
    CVornAddr member;
    if (list->GetG3Member(i) || list->GetIFaxMember(i)) {
      entry.GetPDLMemberAddr(i, member);
      if (!fitsRecords(member, legacy)) return false;
    }
  }
  return true;
}

int32_t bookVersion(std::span<const uint8_t> bytes) { return headerOf(bytes).nVersion; }

bool decodeBook(std::span<const uint8_t> bytes, plat::text::Encoding legacy, CVornAddrArray& out,
                BookShape* shape) {
  ABRECORDHDR h = headerOf(bytes);
  if (h.nVersion != 1 && h.nVersion != 2) return false;
  const bool v2 = h.nVersion == 2;
  const size_t recordSize = v2 ? sizeof(ABRECORD_V2) : sizeof(ABRECORD);
  RecordReader reader(bytes);
  reader.skipTo(sizeof h);
  ABRECORD_V2 r;
  // The counts come from the file: they bound nothing but the loops, which
  // end with the bytes.
  for (int32_t i = 0; i < h.nEntries && reader.next(r, recordSize); ++i) {
    switch (r.nAddrType) {
      case ADDRTYPE_G3: out.push_back(g3FromRecord(r, legacy)); break;
      case ADDRTYPE_IFAX: {
        CVornAddr a;
        std::string email = emailFromRecord(r, legacy);
        // A version-1 book keeps no alias of its own for an Internet fax.
        std::string alias = v2 ? recordText(r.szAlias, sizeof r.szAlias, legacy) : email;
        a.SetIFaxAddr(email.c_str(), alias.c_str());
        out.push_back(std::move(a));
        break;
      }
      case ADDRTYPE_PDL: {
        PDLADDR list;
        if (v2) {
          list.name = recordText(r.szAlias, sizeof r.szAlias, legacy);
          const int32_t members = r.nMemberCount;
          ABRECORD_V2 m;
          for (int32_t k = 0; k < members && reader.next(m, sizeof m); ++k) {
            if (m.nAddrType == ADDRTYPE_G3) {
              CVornAddr g3 = g3FromRecord(m, legacy);
              list.AddMember(g3.G3Value());
            } else if (m.nAddrType == ADDRTYPE_IFAX) {
              IFAXADDR ifax;
              ifax.email = emailFromRecord(m, legacy);
              ifax.alias = recordText(m.szAlias, sizeof m.szAlias, legacy);
              list.AddMember(&ifax);
            }
          }
        }
        CVornAddr a;
        a.SetPDLAddr(list);
        out.push_back(std::move(a));
        break;
      }
      default: break;  // no entry; the record is consumed
    }
  }
  if (shape) *shape = BookShape{reader.pos(), reader.cut()};
  return true;
}

int appendEntryRecords(const CVornAddr& entry, std::vector<uint8_t>& out, plat::text::Encoding legacy) {
  ABRECORD_V2 r;
  std::memset(&r, 0, sizeof r);
  if (const G3ADDR* g3 = entry.G3Value()) {
    fillG3Record(r, *g3, legacy);
    appendRecord(out, r);
    return 1;
  }
  if (const IFAXADDR* ifax = entry.IFaxValue()) {
    fillIFaxRecord(r, *ifax, legacy);
    appendRecord(out, r);
    return 1;
  }
  if (entry.GetAddrType() != ADDRTYPE_PDL) return 0;  // no value: nothing to write
  // A list without a value is written as an empty list without a name.
  // Members that are lists have no place in the file and are left out, so
  // the count written is the count of member records that follow.
  r.nAddrType = ADDRTYPE_PDL;
  putText(r.szAlias, entry.GetVornAddrAlias(), legacy);
  const size_t listAt = out.size();
  appendRecord(out, r);
  int32_t written = 0;
  if (const PDLADDR* list = entry.PDLValue()) {
    for (int i = 0; i < list->GetMemberCount(); ++i) {
      ABRECORD_V2 m;
      std::memset(&m, 0, sizeof m);
      if (const G3ADDR* g3m = list->GetG3Member(i)) {
        fillG3Record(m, *g3m, legacy);
      } else if (const IFAXADDR* ifaxm = list->GetIFaxMember(i)) {
        fillIFaxRecord(m, *ifaxm, legacy);
      } else {
        continue;
      }
      appendRecord(out, m);
      ++written;
    }
  }
  std::memcpy(out.data() + listAt + offsetof(ABRECORD_V2, nMemberCount), &written, sizeof written);
  return 1;
}

std::vector<uint8_t> encodeBook(const CVornAddrArray& entries, plat::text::Encoding legacy) {
  std::vector<uint8_t> out(sizeof(ABRECORDHDR));
  out.reserve(sizeof(ABRECORDHDR) + entries.size() * sizeof(ABRECORD_V2));
  int32_t count = 0;
  for (const CVornAddr& e : entries) count += appendEntryRecords(e, out, legacy);
  ABRECORDHDR h{2, count};
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

}  // namespace vornaddrbook::codec
