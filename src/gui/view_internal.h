// What the view's own files share, beside view.h. Not for use outside src/gui.
#pragma once

class QDropEvent;

namespace ui {
class Peer;
}

namespace gui {

// The drop a drag-over handler offers: the source sees the pointer say
// copy (or move), or that nothing can be dropped here.
void OfferEffect(QDropEvent& d, int effect);
// Whether this is the peer of a menu item, which the view made.
bool IsMenuPeer(const ui::Peer* peer);

}  // namespace gui
