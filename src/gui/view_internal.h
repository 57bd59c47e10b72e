// What the view's own files share, beside view.h. Not for use outside src/gui.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSize>

class QDropEvent;
class QWidget;

namespace ui {
class Peer;
}

namespace gui {

// The drop a drag-over handler offers: the source sees the pointer say
// copy (or move), or that nothing can be dropped here.
void OfferEffect(QDropEvent& d, int effect);
// Whether this is the peer of a menu item, which the view made.
bool IsMenuPeer(const ui::Peer* peer);
// Alt with a letter or digit (`key`, a Qt key) in `window`: the menu of its
// menu bar whose underlined letter it is opens, or else the button of the
// window that underlines it is pressed. Whether one did.
bool UseAccessKey(QWidget* window, int key);

class FormPeer;
// How much more the desktop's frame of an MDI child takes than the form's
// own reckoning (nothing until measured), and its measuring once the
// child's inside is laid out.
QSize FrameExtra(const QWidget* sub);
void MeasureFrameLater(FormPeer* peer);

// Runs `work` on the peer's behalf when the loop next runs: once, however
// often it was asked for meanwhile (`queued` says it is asked for), and not
// at all once the peer is gone.
template <class Work>
void WhenLoopRuns(QObject* peer, bool& queued, Work work) {
    if (queued) return;
    queued = true;
    QMetaObject::invokeMethod(
        peer,
        [&queued, work] {
            queued = false;
            work();
        },
        Qt::QueuedConnection);
}

}  // namespace gui
