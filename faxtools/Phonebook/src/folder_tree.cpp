// The folder tree's nodes in the order shown.
#include <phonebook/folder_tree.h>

#include <algorithm>

namespace phonebook {

Read readFolderTree(const std::string& database, int32_t countryCode, std::vector<FolderNode>& nodes) {
  std::vector<FolderNode> read;
  std::string why;
  switch (dispatcher::readFolderNodes(database, countryCode, read, &why)) {
    case dispatcher::BookRead::Ok: break;
    case dispatcher::BookRead::Missing: return Read::Missing;
    case dispatcher::BookRead::Failed: return Read::Failed;
  }
  // Each root followed by its children, roots in folder-id order.
  std::vector<size_t> roots;
  for (size_t i = 0; i < read.size(); ++i)
    if (read[i].parent < 0) roots.push_back(i);
  std::sort(roots.begin(), roots.end(), [&](size_t a, size_t b) { return read[a].folderId < read[b].folderId; });
  nodes.clear();
  for (size_t root : roots) {
    const int at = static_cast<int>(nodes.size());
    nodes.push_back(read[root]);
    for (const FolderNode& n : read)
      if (n.parent == static_cast<int>(root)) {
        nodes.push_back(n);
        nodes.back().parent = at;
      }
  }
  return Read::Ok;
}

int reselectedNode(const std::vector<FolderNode>& nodes, int savedIndex, const std::string& savedText) {
  if (savedIndex <= 0 || nodes.empty()) return 0;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].text == savedText) return static_cast<int>(i) + 1;
  return std::clamp(savedIndex - 1, 1, static_cast<int>(nodes.size()));
}

}  // namespace phonebook
