#pragma once
// The numbers by which the document manager's parts name folders and
// documents to one another.
#include <cstdint>

namespace paperdesk {

using FolderNo = uint32_t;
using DocumentNo = uint32_t;

}  // namespace paperdesk
