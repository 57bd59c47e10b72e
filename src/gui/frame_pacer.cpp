#include "gui/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace gui {

void FramePacer::Install() {
    static FramePacer* pacer = nullptr;
    if (pacer || !QCoreApplication::instance()) return;
    pacer = new FramePacer;
    pacer->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(pacer);
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow()) return false;
    auto [it, added] = windows_.try_emplace(w);
    if (added) connect(w, &QObject::destroyed, this, [this, w] { windows_.erase(w); });
    Window& state = it->second;
    if (!state.sincePaint.isValid() || state.sincePaint.elapsed() >= kFrameMs) {
        // Paints now; the request is the widget's to handle.
        state.sincePaint.start();
        state.held = false;
        return false;
    }
    // Too soon: the window's repaint manager counts this request as sent,
    // so later updates wait with it; it comes again once the frame is over.
    if (!state.held) {
        state.held = true;
        const int wait = kFrameMs - static_cast<int>(state.sincePaint.elapsed());
        QTimer::singleShot(wait > 0 ? wait : 0, this, [this, w] { Release(w); });
    }
    return true;
}

void FramePacer::Release(QWidget* w) {
    auto it = windows_.find(w);
    if (it == windows_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.sincePaint.invalidate();
    QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

}  // namespace gui
