#pragma once
// Where the exchange keeps its shared state: a folder of the suite root
// (made when missing), "" without one.
#include <string>

namespace plat::dde::detail {

std::string ddeFolder();

}  // namespace plat::dde::detail
