// The favourites tree of the main window (Form1.TreeView1) and the small
// routines every favourites command shares: node keys, the kind of the
// selected node, the first root node, the link rows of a subtree, putting
// the selection back after the tree changed, the sideways scroll while a
// node is dragged, and the tree's item calls that Move Up and Move Down use.
#pragma once

#include <cstdint>
#include <string>

#include "app/boxes.h"
#include "platform/vb/error.h"

namespace ui {
class Node;
class TreeView;
}  // namespace ui
namespace mainwin {
class Form1Form;
}

namespace favorites {

// ---- The main window and its tree ----
// The loaded main window; raises 91 when it is not loaded.
mainwin::Form1Form& Win();
ui::TreeView& Tree();  // Form1.TreeView1
// Inside a catch (...): the error as the runtime's, a test harness's
// refusals let through.
using app::Caught;

// Node pictures: 1 and 2 folders; 3 to 10 records (3/4 text, 6/5 page,
// 8/7 image, 9/9 PDF).
inline constexpr int kFolderImage = 1, kFolderSelectedImage = 2;
bool IsRecordImage(int image);
// A node's picture as a number (0 when it has none or not a number).
int ImageOf(const ui::Node& n);
bool IsFolder(const ui::Node& n);

// ---- Keys ----
// The current date and time as text (short date, blank, long time), one
// second's resolution.
std::string GetNodeTimeKey();
// The key of a new node: the time text, unique among the tree's nodes and
// the link rows, within the width of this database's key column (20 or 30),
// never ending in a blank (the loader trims keys).
std::string NewNodeKey();
// A key as this database stores it: cut to 20 characters while the key
// column is that narrow.
std::string StoredKey(const std::string& key);
// Whether `cut` is `full` cut within its AM/PM marker, as older databases
// cut keys at 20 characters ("... 2:22:31 P" of "... 2:22:31 PM", "... 10:05:01"
// of "... 10:05:01 AM"); letter case ignored.
bool CutWithinMarker(const std::string& full, const std::string& cut);
// The node a link row's key stands for: the node of that key, else one whose
// key was cut from it (keys of older databases were cut at 20 characters,
// often inside their AM/PM marker). Null when none.
ui::Node* NodeOfLinkKey(const std::string& linkKey);

// ---- Nodes ----
// True when the selected node is a record node.
bool IsDocTV();
// glFirstParent: the lowest index of a root node.
extern long glFirstParent;
void GetFirstParent();
// Deletes the link rows of every node below node `index`.
void DelChildTVDocNum(int index);
// Selects the remembered node again (the dragged one during a drag, else
// gsKey) when nothing is selected, and scrolls `tree` n steps to the left.
void RestoreTVSelection(ui::TreeView& tree, int n);
// Scrolls the tree one step sideways while a drag is within `edge` pixels
// of its left or right side.
void TvDragScroll(ui::TreeView& tree, float x, float y, int edge);

// The tree's item calls, with nodes for item handles (null for none).
ui::Node* TvGetSelection(ui::TreeView& tree);
ui::Node* TvGetParent(ui::TreeView& tree, ui::Node* item);
ui::Node* TvGetPrevSibling(ui::TreeView& tree, ui::Node* item);
ui::Node* TvGetNextSibling(ui::TreeView& tree, ui::Node* item);

// The hints and errors of the favourites code show only at a raised debug
// level; this shows one there.
void DebugBox(const std::string& text, const std::string& title, int icon = 16);

}  // namespace favorites
