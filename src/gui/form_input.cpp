#include "gui/view.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>

#include "gui/convert.h"
#include "gui/view_internal.h"

namespace gui {

void FormPeer::ChildActivatedByUser(QMdiSubWindow* sub) {
    if (View::Instance().Applying() || !sub) return;
    auto* mdi = dynamic_cast<ui::MDIForm*>(form_);
    if (!mdi) return;
    for (ui::Form* child : mdi->Children()) {
        FormPeer* p = View::Instance().PeerOf(*child);
        if (p && p->SubWindow() == sub) {
            if (mdi->ActiveForm() != child) child->UserActivate();
            return;
        }
    }
}

bool FormPeer::eventFilter(QObject* watched, QEvent* e) {
    // The MDI area fills what the bars leave of the client area at every
    // size the client area takes, also one it takes while the model's own
    // changes are applied (the saved size a window is shown in): laid out
    // only at the client's first size, the area stayed a sliver and the
    // record windows in it could not be seen.
    if (watched == client_ && e->type() == QEvent::Resize && mdiArea_) LayoutClient();
    // Should the desktop still build a top-level window anew (a page view
    // in a window made without the drawing surface it needs), an X desktop
    // maps the new one in the normal state: a maximised main window fell
    // back to its normal size. The new window is given the states the old
    // one had before it is shown.
    if (watched == main_ && e->type() == QEvent::PlatformSurface) {
        const auto kind = static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType();
        if (kind == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            statesBeforeRemake_ = main_->windowState();
        } else if (kind == QPlatformSurfaceEvent::SurfaceCreated) {
            if (statesBeforeRemake_ != Qt::WindowNoState && main_->windowHandle())
                main_->windowHandle()->setWindowStates(statesBeforeRemake_);
            statesBeforeRemake_ = Qt::WindowNoState;
        }
        return false;
    }
    if (!form_ || View::Instance().Applying()) return false;
    ui::Form* f = form_;
    QWidget* window = Window();
    // A window in the normal state, whose size and place are its form's.
    // A key pressed in the window or its inside is the form's; Alt with a
    // letter then opens that menu or presses that button.
    auto TakeKey = [&] {
        auto* k = static_cast<QKeyEvent*>(e);
        KeyPress kp = ToKeyPress(*k);
        QPointer<QWidget> surface = qobject_cast<QWidget*>(watched);
        f->UserKey(kp.keyCode, kp.shift, kp.ascii > 0 ? kp.ascii : 0);
        if (kp.shift == ui::vbAltMask && surface) UseAccessKey(surface->window(), k->key());
        return true;
    };
    auto normal = [&] {
        return window->isVisible() && f->WindowState() == ui::vbNormal &&
               !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    };
    if (watched == window) {
        switch (e->type()) {
            case QEvent::Close:
                e->ignore();
                f->UserClose();
                return true;
            case QEvent::WindowActivate:
                if (main_) {
                    QWidget* expected = View::Instance().ExpectedActivation();
                    if (expected && expected != main_) return false;  // the model made another one active
                    View::Instance().ExpectActivation(nullptr);
                    if (ui::ActiveWindow() != f) f->UserActivate();
                }
                return false;
            case QEvent::Resize:
                // A size the desktop gives a maximised or minimised window
                // is not the form's own: taking it would put the window
                // back to normal at once.
                if (normal()) {
                    float w, h;
                    if (sub_) {
                        const QSize extra = FrameExtra(sub_);
                        w = ToTwips(sub_->width() - extra.width());
                        h = ToTwips(sub_->height() - extra.height());
                    } else {
                        // The outer size moves by as much as the client area did.
                        w = f->Width() + ToTwips(client_->width()) - f->Form::ScaleWidth();
                        h = f->Height() + ToTwips(client_->height()) - f->Form::ScaleHeight();
                    }
                    if (std::abs(w - f->Width()) >= TwipsPerPixel() || std::abs(h - f->Height()) >= TwipsPerPixel())
                        f->UserResize(w, h);
                }
                QMetaObject::invokeMethod(this, [this] { LayoutClient(); }, Qt::QueuedConnection);
                return false;
            case QEvent::WindowStateChange:
                // A window the user maximised, restored or minimised from its
                // own buttons (or the desktop's frame) is in that state for
                // the program too: its page or its bars are laid out for it.
                // The form hears of it once the window has gone through with
                // it: the window placed anew for the form while it is still
                // leaving the maximised state (a record window put back from
                // its button) stayed maximised.
                QMetaObject::invokeMethod(this, [this, window = QPointer<QWidget>(window)] {
                    if (!form_ || !window || View::Instance().Applying()) return;
                    const Qt::WindowStates s = window->windowState();
                    const int state = (s & Qt::WindowMinimized)   ? ui::vbMinimized
                                      : (s & Qt::WindowMaximized) ? ui::vbMaximized
                                                                  : ui::vbNormal;
                    if (form_->WindowState() != state) form_->UserWindowState(state);
                }, Qt::QueuedConnection);
                return false;
            case QEvent::Move:
                // Where the user or the window manager put the window is
                // where it stands for the program too: its place is kept
                // from one start to the next.
                // The window stands there already: nothing is applied back
                // to it (its size, applied with the place, undid a drag of
                // its upper or left edge, whose resize comes after the move;
                // and a window the user put partly past the screen's edge
                // stays where they put it).
                if (normal()) {
                    userMoving_ = true;
                    f->UserMove(ToTwips(window->x()), ToTwips(window->y()));
                    userMoving_ = false;
                }
                return false;
            case QEvent::KeyPress: return TakeKey();
            default: return false;
        }
    }
    if (watched == client_) {
        if (sub_ && e->type() == QEvent::Resize) MeasureFrameLater(this);
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(e);
                pressed_ = true;
                if (!client_->childAt(m->position().toPoint())) client_->setFocus(Qt::MouseFocusReason);
                // Where a move of the window by the mouse starts from.
                window->setProperty("enotraPressedAt", m->globalPosition().toPoint());
                f->UserMouseDown(ToButton(m->button()), ToShift(m->modifiers()), ToTwips(m->position().x()),
                                 ToTwips(m->position().y()));
                return false;
            }
            case QEvent::MouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(e);
                f->UserMouseUp(ToButton(m->button()), ToShift(m->modifiers()), ToTwips(m->position().x()),
                               ToTwips(m->position().y()));
                if (pressed_ && m->button() == Qt::LeftButton && form_) form_->Form_Click();
                pressed_ = false;
                return false;
            }
            case QEvent::MouseButtonDblClick:
                pressed_ = false;
                f->Form_DblClick();
                return false;
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(e);
                f->UserMouseMove(ToButtons(m->buttons()), ToShift(m->modifiers()), ToTwips(m->position().x()),
                                 ToTwips(m->position().y()));
                return false;
            }
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                if (f->OLEDropMode() == ui::vbOLEDropNone) return false;
                auto* d = static_cast<QDropEvent*>(e);
                const bool entering = e->type() == QEvent::DragEnter;
                if (entering) dragData_ = FromMime(*d->mimeData());
                const int effect =
                    f->UserDragOver(dragData_, entering ? ui::vbEnter : ui::vbOver, ToTwips(d->position().x()),
                                    ToTwips(d->position().y()), ToButtons(d->buttons()), ToShift(d->modifiers()));
                OfferEffect(*d, effect);
                return true;
            }
            case QEvent::DragLeave:
                if (f->OLEDropMode() == ui::vbOLEDropNone) return false;
                f->UserDragOver(dragData_, ui::vbLeave);
                dragData_ = ui::DataObject();
                return true;
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                ui::DataObject data = FromMime(*d->mimeData());
                int effect = f->UserDrop(data, ToTwips(d->position().x()), ToTwips(d->position().y()),
                                         ToButtons(d->buttons()), ToShift(d->modifiers()));
                if (effect) d->acceptProposedAction();
                else d->ignore();
                return true;
            }
            case QEvent::KeyPress: return TakeKey();
            default: return false;
        }
    }
    return false;
}

}  // namespace gui
