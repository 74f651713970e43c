#pragma once
// The folder tree of the phone-book window: the phone book's root (101)
// with its index folders and the groups' root (201) with every group of
// the country code (202 to 301), read from datFolda through the fax
// sender's folder nodes.  Nodes are numbered from 1 in the order shown,
// which is folder-id order: the positions by which the window keeps its
// expanded nodes and its selection across a rebuild.
#include <phonebook/book.h>

#include <faxtools/phone_book.h>

#include <string>
#include <vector>

namespace phonebook {

using FolderNode = dispatcher::FolderNode;

// The nodes in the order shown; each node's parent is an index into the
// result (-1 for a root).
Read readFolderTree(const std::string& database, int32_t countryCode, std::vector<FolderNode>& nodes);

// The node a rebuild selects (from 1; 0 for none): with a saved position,
// the first node of the saved text, else the node one before the saved
// position (the node that was before a deleted one), kept within the tree.
int reselectedNode(const std::vector<FolderNode>& nodes, int savedIndex, const std::string& savedText);

}  // namespace phonebook
