#pragma once
// Gateway addresses: a telephone fax number that the gateway dials for the
// sender (G3), the e-mail address of an Internet-fax machine (IFAX), or a
// named distribution list of such destinations (PDL); and CVornAddr, the
// holder of one of them that the gateway libraries and programs pass around
// in address arrays.
//
// Every value owns what it holds and every copy is deep: two addresses never
// share a value, and a list owns its members.  Values held through untyped
// pointers (a list's members, an address's value) are deleted by their kind.
// Texts are UTF-8.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <vector>

// The kind of an address, stored as a 32-bit integer in the address-book
// file.  2 is no address-book kind: an address of kind 2 (or of any other
// value) holds no value.
enum eADDRTYPE : int32_t {
  ADDRTYPE_G3 = 0,
  ADDRTYPE_IFAX = 1,
  ADDRTYPE_PDL = 3,
};

// A telephone fax number.
struct PLAT_EXPORT G3ADDR {
  std::string countryCode;
  std::string areaCode;
  std::string localPhone;
  std::string alias;        // the name shown for the entry
  std::string destAddress;  // the gateway's e-mail address for the number, filled for sending

  G3ADDR();
  // Null pointers give empty strings.
  G3ADDR(const char* country, const char* area, const char* local, const char* aliasText, const char* dest);
  G3ADDR(const G3ADDR& other);
  void operator=(const G3ADDR& other);
};

// An Internet-fax machine: its alias and its e-mail address.
struct PLAT_EXPORT IFAXADDR {
  std::string alias;
  std::string email;  // user name, "@", domain

  IFAXADDR();
  // The e-mail address comes first.  Null pointers give empty strings.
  IFAXADDR(const char* emailText, const char* aliasText);
  IFAXADDR(const IFAXADDR& other);
  void operator=(const IFAXADDR& other);
};

// A distribution list: its name and its members, two parallel arrays of the
// members' kinds and of the owned values (a G3ADDR, IFAXADDR or PDLADDR as
// the kind at the same index says).
struct PLAT_EXPORT PDLADDR {
  std::string name;
  std::vector<eADDRTYPE> memberTypes;
  std::vector<void*> members;

  PDLADDR();
  explicit PDLADDR(const char* listName);
  PDLADDR(const PDLADDR& other);
  // Deletes its own members, then copies the name and every member of
  // `other`.  Assigning a list to itself leaves it as it is.
  PDLADDR& operator=(const PDLADDR& other);
  ~PDLADDR();

  int GetMemberCount() const;
  // The kind of member i; -1 (no kind) for an index outside the list.
  eADDRTYPE GetMemberType(int i) const;
  // Appends a copy of the value (a list deeply); a null pointer adds nothing.
  void AddMember(const G3ADDR* g3);
  void AddMember(const IFAXADDR* ifax);
  void AddMember(const PDLADDR* list);
  // Deletes every member by its kind; the name stays.
  void ClearMemberArray();

  // Member i when it is of that kind and present, else null.
  const G3ADDR* GetG3Member(int i) const;
  const IFAXADDR* GetIFaxMember(int i) const;
  const PDLADDR* GetPDLMember(int i) const;
};

class CVornAddr;

// The address array: the form in which the gateway libraries and programs
// pass lists of addresses.
using CVornAddrArray = std::vector<CVornAddr>;
// The typed pointer array of addresses from which SetPDLAddr builds a list
// (the pointers are not owned).
using CVornAddrPtrArray = std::vector<CVornAddr*>;

// One address: its kind and the owned value of that kind, or none.
class PLAT_EXPORT CVornAddr {
 public:
  // No value; the kind means nothing until a Set call or an assignment.
  CVornAddr();
  // That kind, no value.
  explicit CVornAddr(eADDRTYPE type);
  CVornAddr(const CVornAddr& other);
  // Takes the value over; `other` keeps its kind and holds no value.
  CVornAddr(CVornAddr&& other) noexcept;
  virtual ~CVornAddr();

  // Replaces kind and value by a copy of `other`'s.
  CVornAddr& operator=(const CVornAddr& other);
  CVornAddr& operator=(CVornAddr&& other) noexcept;
  // Compares nothing: any two addresses are "equal" (1).
  int operator==(const CVornAddr& other) const;

  // Deletes the value; the kind stays.
  void ClearAddr();
  eADDRTYPE GetAddrType() const { return m_eAddrType; }
  bool HasValue() const { return m_pAddr != nullptr; }

  // Each Set call replaces kind and value together.
  void SetG3Addr(const G3ADDR& g3);
  void SetG3Addr(const char* country, const char* area, const char* local, const char* alias, const char* dest);
  void SetIFaxAddr(const char* email, const char* alias);
  void SetIFaxAddr(const IFAXADDR& ifax);
  // A list named `name` with copies of the values of the array's addresses,
  // in order; null elements, elements without a value and elements of
  // another kind are skipped.
  void SetPDLAddr(const char* name, const CVornAddrPtrArray& members);
  void SetPDLAddr(const PDLADDR& list);

  // 1 and a copy in `out` when the address holds a value of that kind;
  // otherwise 0 and `out` unchanged.
  int GetG3Addr(G3ADDR& out) const;
  int GetIFaxAddr(IFAXADDR& out) const;
  int GetPDLAddr(PDLADDR& out) const;

  // G3: the alias and the destination e-mail address; IFAX: the alias and
  // the e-mail address; PDL: the list name and ""; no value: "" and "".
  std::string GetVornAddrAlias() const;
  std::string GetVornAddrEmailString() const;

  // The members of a list (0 for anything else).
  int GetPDLMemberCount() const;
  // 1 and member i in `out`; 0 and `out` unchanged when this is no list or
  // i lies outside it.
  int GetPDLMemberAddr(int i, CVornAddr& out) const;

  // The value when it is of that kind, else null (for readers of the value
  // that need no copy).
  const G3ADDR* G3Value() const;
  const IFAXADDR* IFaxValue() const;
  const PDLADDR* PDLValue() const;

 private:
  void Replace(eADDRTYPE type, void* value);

  eADDRTYPE m_eAddrType;
  void* m_pAddr;
};
