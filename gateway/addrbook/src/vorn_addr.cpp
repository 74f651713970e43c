// The address values: deep copies and deletion by kind.
#include <vornaddrbook/VornAddr.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

std::string textOrEmpty(const char* s) { return s ? std::string(s) : std::string(); }

// A new copy of the value that `kind` names (lists deeply); null for a
// missing value or a kind that holds none.
void* copyAddrValue(eADDRTYPE kind, const void* value) {
  if (!value) return nullptr;
  try {
    switch (kind) {
      case ADDRTYPE_G3: return new G3ADDR(*static_cast<const G3ADDR*>(value));
      case ADDRTYPE_IFAX: return new IFAXADDR(*static_cast<const IFAXADDR*>(value));
      case ADDRTYPE_PDL: return new PDLADDR(*static_cast<const PDLADDR*>(value));
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

void deleteAddrValue(eADDRTYPE kind, void* value) {
  switch (kind) {
    case ADDRTYPE_G3: delete static_cast<G3ADDR*>(value); break;
    case ADDRTYPE_IFAX: delete static_cast<IFAXADDR*>(value); break;
    case ADDRTYPE_PDL: delete static_cast<PDLADDR*>(value); break;
  }
}

bool holdsValueKind(eADDRTYPE kind) { return kind == ADDRTYPE_G3 || kind == ADDRTYPE_IFAX || kind == ADDRTYPE_PDL; }

}  // namespace

// --- G3ADDR, IFAXADDR ---

G3ADDR::G3ADDR() = default;

G3ADDR::G3ADDR(const char* country, const char* area, const char* local, const char* aliasText, const char* dest)
    : countryCode(textOrEmpty(country)),
      areaCode(textOrEmpty(area)),
      localPhone(textOrEmpty(local)),
      alias(textOrEmpty(aliasText)),
      destAddress(textOrEmpty(dest)) {}

G3ADDR::G3ADDR(const G3ADDR& other) = default;

void G3ADDR::operator=(const G3ADDR& other) {
  countryCode = other.countryCode;
  areaCode = other.areaCode;
  localPhone = other.localPhone;
  alias = other.alias;
  destAddress = other.destAddress;
}

IFAXADDR::IFAXADDR() = default;

IFAXADDR::IFAXADDR(const char* emailText, const char* aliasText)
    : alias(textOrEmpty(aliasText)), email(textOrEmpty(emailText)) {}

IFAXADDR::IFAXADDR(const IFAXADDR& other) = default;

void IFAXADDR::operator=(const IFAXADDR& other) {
  alias = other.alias;
  email = other.email;
}

// --- PDLADDR ---

PDLADDR::PDLADDR() = default;

PDLADDR::PDLADDR(const char* listName) : name(textOrEmpty(listName)) {}

PDLADDR::PDLADDR(const PDLADDR& other) : name(other.name) {
  // Members are copied while both arrays have an entry; a missing value is
  // skipped, so the copy may hold fewer members than the source.
  size_t n = std::min(other.members.size(), other.memberTypes.size());
  for (size_t i = 0; i < n; ++i) {
    void* copy = copyAddrValue(other.memberTypes[i], other.members[i]);
    if (!copy) continue;
    memberTypes.push_back(other.memberTypes[i]);
    members.push_back(copy);
  }
}

PDLADDR& PDLADDR::operator=(const PDLADDR& other) {
  if (this == &other) return *this;
  PDLADDR copy(other);  // built first: `other` may be one of our own members
  ClearMemberArray();
  name = std::move(copy.name);
  memberTypes.swap(copy.memberTypes);
  members.swap(copy.members);
  return *this;
}

PDLADDR::~PDLADDR() { ClearMemberArray(); }

int PDLADDR::GetMemberCount() const { return static_cast<int>(members.size()); }

eADDRTYPE PDLADDR::GetMemberType(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= memberTypes.size()) return static_cast<eADDRTYPE>(-1);
  return memberTypes[static_cast<size_t>(i)];
}

void PDLADDR::AddMember(const G3ADDR* g3) {
  if (!g3) return;
  members.push_back(new G3ADDR(*g3));
  memberTypes.push_back(ADDRTYPE_G3);
}

void PDLADDR::AddMember(const IFAXADDR* ifax) {
  if (!ifax) return;
  members.push_back(new IFAXADDR(*ifax));
  memberTypes.push_back(ADDRTYPE_IFAX);
}

void PDLADDR::AddMember(const PDLADDR* list) {
  if (!list) return;
  auto* copy = new PDLADDR(*list);  // a copy of itself is taken before it grows
  members.push_back(copy);
  memberTypes.push_back(ADDRTYPE_PDL);
}

void PDLADDR::ClearMemberArray() {
  size_t n = std::min(members.size(), memberTypes.size());
  for (size_t i = 0; i < n; ++i) deleteAddrValue(memberTypes[i], members[i]);
  members.clear();
  memberTypes.clear();
}

namespace {

template <class T>
const T* pdlMemberOf(const PDLADDR& list, int i, eADDRTYPE kind) {
  if (i < 0 || static_cast<size_t>(i) >= list.members.size() || static_cast<size_t>(i) >= list.memberTypes.size() ||
      list.memberTypes[static_cast<size_t>(i)] != kind) {
    return nullptr;
  }
  return static_cast<const T*>(list.members[static_cast<size_t>(i)]);
}

}  // namespace

const G3ADDR* PDLADDR::GetG3Member(int i) const { return pdlMemberOf<G3ADDR>(*this, i, ADDRTYPE_G3); }
const IFAXADDR* PDLADDR::GetIFaxMember(int i) const { return pdlMemberOf<IFAXADDR>(*this, i, ADDRTYPE_IFAX); }
const PDLADDR* PDLADDR::GetPDLMember(int i) const { return pdlMemberOf<PDLADDR>(*this, i, ADDRTYPE_PDL); }

// --- CVornAddr ---

CVornAddr::CVornAddr() : m_eAddrType(ADDRTYPE_G3), m_pAddr(nullptr) {}

CVornAddr::CVornAddr(eADDRTYPE type) : m_eAddrType(type), m_pAddr(nullptr) {}

CVornAddr::CVornAddr(const CVornAddr& other)
    : m_eAddrType(other.m_eAddrType), m_pAddr(copyAddrValue(other.m_eAddrType, other.m_pAddr)) {}

CVornAddr::CVornAddr(CVornAddr&& other) noexcept
    : m_eAddrType(other.m_eAddrType), m_pAddr(std::exchange(other.m_pAddr, nullptr)) {}

CVornAddr::~CVornAddr() { deleteAddrValue(m_eAddrType, m_pAddr); }

void CVornAddr::Replace(eADDRTYPE type, void* value) {
  void* old = std::exchange(m_pAddr, value);
  eADDRTYPE oldType = std::exchange(m_eAddrType, type);
  deleteAddrValue(oldType, old);
}

CVornAddr& CVornAddr::operator=(const CVornAddr& other) {
  if (this == &other) return *this;
  Replace(other.m_eAddrType, copyAddrValue(other.m_eAddrType, other.m_pAddr));
  return *this;
}

CVornAddr& CVornAddr::operator=(CVornAddr&& other) noexcept {
  if (this == &other) return *this;
  Replace(other.m_eAddrType, std::exchange(other.m_pAddr, nullptr));
  return *this;
}

int CVornAddr::operator==(const CVornAddr&) const { return 1; }

void CVornAddr::ClearAddr() { Replace(m_eAddrType, nullptr); }

void CVornAddr::SetG3Addr(const G3ADDR& g3) { Replace(ADDRTYPE_G3, copyAddrValue(ADDRTYPE_G3, &g3)); }

void CVornAddr::SetG3Addr(const char* country, const char* area, const char* local, const char* alias,
                          const char* dest) {
  G3ADDR value(country, area, local, alias, dest);
  SetG3Addr(value);
}

void CVornAddr::SetIFaxAddr(const char* email, const char* alias) {
  IFAXADDR value(email, alias);
  SetIFaxAddr(value);
}

void CVornAddr::SetIFaxAddr(const IFAXADDR& ifax) { Replace(ADDRTYPE_IFAX, copyAddrValue(ADDRTYPE_IFAX, &ifax)); }

void CVornAddr::SetPDLAddr(const char* name, const CVornAddrPtrArray& members) {
  // The list is built before the old value goes, so that an element that
  // is this address itself still reads as it was.
  auto* list = new PDLADDR(name);
  for (const CVornAddr* m : members) {
    if (!m || !m->m_pAddr) continue;
    switch (m->m_eAddrType) {
      case ADDRTYPE_G3: list->AddMember(static_cast<const G3ADDR*>(m->m_pAddr)); break;
      case ADDRTYPE_IFAX: list->AddMember(static_cast<const IFAXADDR*>(m->m_pAddr)); break;
      case ADDRTYPE_PDL: list->AddMember(static_cast<const PDLADDR*>(m->m_pAddr)); break;
    }
  }
  Replace(ADDRTYPE_PDL, list);
}

void CVornAddr::SetPDLAddr(const PDLADDR& list) { Replace(ADDRTYPE_PDL, copyAddrValue(ADDRTYPE_PDL, &list)); }

const G3ADDR* CVornAddr::G3Value() const {
  return m_eAddrType == ADDRTYPE_G3 ? static_cast<const G3ADDR*>(m_pAddr) : nullptr;
}

const IFAXADDR* CVornAddr::IFaxValue() const {
  return m_eAddrType == ADDRTYPE_IFAX ? static_cast<const IFAXADDR*>(m_pAddr) : nullptr;
}

const PDLADDR* CVornAddr::PDLValue() const {
  return m_eAddrType == ADDRTYPE_PDL ? static_cast<const PDLADDR*>(m_pAddr) : nullptr;
}

int CVornAddr::GetG3Addr(G3ADDR& out) const {
  const G3ADDR* v = G3Value();
  if (!v) return 0;
  out = *v;
  return 1;
}

int CVornAddr::GetIFaxAddr(IFAXADDR& out) const {
  const IFAXADDR* v = IFaxValue();
  if (!v) return 0;
  out = *v;
  return 1;
}

int CVornAddr::GetPDLAddr(PDLADDR& out) const {
  const PDLADDR* v = PDLValue();
  if (!v) return 0;
  out = *v;
  return 1;
}

std::string CVornAddr::GetVornAddrAlias() const {
  if (const G3ADDR* g3 = G3Value()) return g3->alias;
  if (const IFAXADDR* ifax = IFaxValue()) return ifax->alias;
  if (const PDLADDR* list = PDLValue()) return list->name;
  return {};
}

std::string CVornAddr::GetVornAddrEmailString() const {
  if (const G3ADDR* g3 = G3Value()) return g3->destAddress;
  if (const IFAXADDR* ifax = IFaxValue()) return ifax->email;
  return {};
}

int CVornAddr::GetPDLMemberCount() const {
  const PDLADDR* list = PDLValue();
  return list ? list->GetMemberCount() : 0;
}

int CVornAddr::GetPDLMemberAddr(int i, CVornAddr& out) const {
  const PDLADDR* list = PDLValue();
  if (!list || i < 0 || i >= list->GetMemberCount()) return 0;
  eADDRTYPE kind = list->GetMemberType(i);
  if (!holdsValueKind(kind)) return 0;
  // The copy is made before `out` changes: `out` may be this address.
  void* copy = copyAddrValue(kind, list->members[static_cast<size_t>(i)]);
  if (!copy) return 0;
  out.Replace(kind, copy);
  return 1;
}
