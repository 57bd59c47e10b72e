// The favourites tree kept in step with the current record: its node
// selected after a move, its nodes renamed after a title change, its nodes
// taken out when it is deleted; and the two helpers the tree commands use.
#pragma once

#include <cstdint>
#include <vector>

namespace ui {
class Node;
}

namespace favorites {

// Form1.IsNodeSelected: the tree has a selected node.
bool IsNodeSelected();
// Form1.SyncTV: selects the current record's node (the first link row's);
// a record not in the tree leaves the selection as it was. While a capture
// runs the selection stays on the folder chosen for it.
void SyncTV();
// frmGoto.SyncTV: the same, but a record not in the tree moves the
// selection up to the folder of the node selected now.
void SyncTVGoto();
// Form1.SyncTVtitle and frmGoto.SyncTVtitle: every node of the current
// record takes its title; the tree is written once a node.
void SyncTVtitle();
// Form1.SyncDelRecTV and SyncDelRecTV2: the nodes and link rows of a
// deleted record go; the tree is written once a node.
void SyncDelRecTV(std::int32_t docNum);
void SyncDelRecTV2(std::int32_t docNum);
// The same for many records, the tree written once at the end.
void SyncDelRecsTV(const std::vector<std::int32_t>& docNums);
// Form1.GetChildNodes: adds the number of nodes below `node` (all depths)
// to mlChildNodes, letting the message loop run once a child.
void GetChildNodes(ui::Node& node);

}  // namespace favorites
