/*
 * Keeps the state the favourites handlers share between events; ResetState must return each of
 * these variables to its starting value, so a new one belongs there too.
 */
#include "favorites/state.h"

#include "app/boxes.h"
#include "favorites/nodes.h"
#include "platform/ui/tree_view.h"

namespace favorites {

std::string msDraggedKey;
NodeRef moHoverNode;
NodeRef moDragNode;
float msngDragX = 0, msngDragY = 0;
int miScrollDir = 1;
long mlChildNodes = 0;
std::string msLabelText, msLabelKey;

void NodeRef::Set(const ui::Node* n) {
    // set_ is separate from key_, so a node whose key is empty still counts as remembered.
    set_ = n != nullptr;
    key_ = n ? n->Key() : std::string();
}

ui::Node* NodeRef::Get() const {
    if (!set_) return nullptr;
    try {
        return Tree().Nodes().Find(key_);
    } catch (...) {
        app::PassOver();
        return nullptr;
    }
}

void ResetState() {
    msDraggedKey.clear();
    moHoverNode.Clear();
    moDragNode.Clear();
    msngDragX = msngDragY = 0;
    miScrollDir = 1;
    mlChildNodes = 0;
    msLabelText.clear();
    msLabelKey.clear();
}

}  // namespace favorites
