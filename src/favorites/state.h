// The main window's own state of the favourites tree that only the
// favourites handlers read: the drag under way, the pointer's last place,
// the node counter of a folder and the label being edited. (Form1.mbIndrag, Form1.mfShift and Form1.mfTreeClick,
// which other windows read, are members of the main window.)
#pragma once

#include <string>

namespace ui {
class Node;
}

namespace favorites {

// A node remembered across events. The tree may be rebuilt meanwhile, so
// it is held by its key and looked up again on use.
class NodeRef {
public:
    void Set(const ui::Node* n);
    void Clear() { set_ = false; key_.clear(); }
    // The node, or null when none is remembered or it is gone.
    ui::Node* Get() const;
    bool IsSet() const { return set_; }

private:
    bool set_ = false;
    std::string key_;
};

// Form1.msDraggedKey: the key of the node the last left press took.
extern std::string msDraggedKey;
inline const std::string& DraggedKey() { return msDraggedKey; }
extern NodeRef moHoverNode;  // the node under the pointer at its last move
extern NodeRef moDragNode;   // the node a drop moves
// The pointer's place at the last drag over the tree (twips), and the
// direction Timer42 scrolls (-1 up, 1 down).
extern float msngDragX, msngDragY;
extern int miScrollDir;
// Form1.mlChildNodes: the count GetChildNodes adds to.
extern long mlChildNodes;
// The text and key of the node whose label edit began.
extern std::string msLabelText, msLabelKey;

// Clears the state above (the main window is made anew).
void ResetState();

}  // namespace favorites
