#include "catalog.h"

namespace suite {

namespace {
std::vector<CatalogEntry>& entries() {
  static std::vector<CatalogEntry> all;
  return all;
}
}  // namespace

const std::vector<CatalogEntry>& catalog() { return entries(); }

Listed::Listed(std::string name, DialogMaker make) { entries().push_back({std::move(name), std::move(make), {}, {}}); }

Listed::Listed(std::string name, Opens opens) { entries().push_back({std::move(name), {}, std::move(opens.open), {}}); }

Listed::Listed(std::string name, Walks walks) { entries().push_back({std::move(name), {}, {}, std::move(walks.walk)}); }

}  // namespace suite
