// The members of the mail service that open the address-book dialogs.
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmapi/VornMapi.h>

#include <plat/ui/pump_messages.h>

#include <string>

int chooseResolvedName(const std::string& typedName, CVornAddrArray& matches);

int chooseResolvedName(const std::string& typedName, CVornAddrArray& matches) {
  CResolveNameDlg dialog(typedName, &matches);
  if (dialog.DoModal() != plat::ui::IDOK) return -1;
  return dialog.GetChosenIndex();
}

int CVornMapi::GetIFAXAddrForManager(std::string& alias, std::string& email) {
  alias.clear();
  email.clear();
  // Mode 1 lets OK through only with no entry or one Internet-fax entry.
  CVornAddrBook book(1);
  if (book.DoModal() != plat::ui::IDOK || book.GetTOArray().empty() || !book.GetTOArray().front()) return 0;
  const CVornAddr* picked = book.GetTOArray().front();
  alias = picked->GetVornAddrAlias();
  email = picked->GetVornAddrEmailString();
  return 1;
}

int CVornMapi::OpenRegularAddrBook(CVornAddrArray* lists) {
  CVornAddrBook book(2);
  if (book.DoModal() != plat::ui::IDOK) return 2;
  const std::vector<CVornAddr*>* chosen[3] = {&book.GetTOArray(), &book.GetCCArray(), &book.GetBCCArray()};
  // A telephone-fax recipient goes out only with its gateway address, and
  // each costs the server a rewrite of its records: thousands take minutes.
  // The lookups run in the lists' order away from the window, which keeps
  // painting under the wait cursor; a lookup's questions still come in turn
  // on the window's thread.
  plat::ui::WaitCursor wait;
  // One build: the question of a missing database or server comes once,
  // and the entries left out are told together afterwards.
  std::vector<std::string> leftOut;
  BeginRecipientBuild();
  plat::ui::runWhileWindowsPaint([&] {
    for (int k = 0; k < 3 && lists; ++k) {
      for (CVornAddr* entry : *chosen[k]) {
        if (!entry) continue;
        const eADDRTYPE kind = entry->GetAddrType();
        if (kind == ADDRTYPE_G3 && entry->HasValue()) {
          G3ADDR g3;
          entry->GetG3Addr(g3);
          if (!BuildDestOrdinaryAddr(g3.alias.c_str(), g3.countryCode.c_str(), g3.areaCode.c_str(),
                                     g3.localPhone.c_str(), g3.destAddress)) {
            leftOut.push_back(g3.alias);
            continue;
          }
          entry->SetG3Addr(g3);
          lists[k].push_back(*entry);
        } else if ((kind == ADDRTYPE_IFAX && entry->HasValue()) || kind == ADDRTYPE_PDL) {
          lists[k].push_back(*entry);
        }
      }
    }
  });
  EndRecipientBuild();
  if (!leftOut.empty()) tellUnresolved(leftOut);
  return 1;
}

void CVornMapi::ShowVornAddrProperty(CVornAddr* addr) {
  if (!addr) return;
  switch (addr->GetAddrType()) {
    case ADDRTYPE_G3:
    case ADDRTYPE_IFAX: {
      CAddrPropertyDlg dialog;
      dialog.ShowAddrDetails(addr, 0);
      dialog.DoModal();
      break;
    }
    case ADDRTYPE_PDL: {
      CTelvoraDistListDlg dialog(nullptr);
      dialog.ShowAddrDetails(addr, 0, 0);
      dialog.DoModal();
      break;
    }
    default: break;
  }
}
