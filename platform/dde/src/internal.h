#pragma once
// Where the exchange keeps its shared state: a folder of the suite root.
#include <string>

namespace plat::dde::detail {

std::string ddeFolder();

}  // namespace plat::dde::detail
