#include "gui/control_peer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "gui/convert.h"
#include "gui/view.h"
#include "gui/view_internal.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"

namespace gui {

namespace {

bool IsModifierKey(int keyCode) {
    return keyCode == ui::vbKeyShift || keyCode == ui::vbKeyControl || keyCode == ui::vbKeyMenu;
}

// The shift bit of a modifier key itself.
int ModifierMask(int keyCode) {
    return keyCode == ui::vbKeyShift ? ui::vbShiftMask : keyCode == ui::vbKeyControl ? ui::vbCtrlMask : ui::vbAltMask;
}

// A modifier pressed or released on its own reaches the model as KeyDown or
// KeyUp alone (the form's key preview first), and is held in between.
void ModifierKey(ui::Control& c, int keyCode, int shift, bool down) {
    ui::Form* form = c.Parent();
    if (!form || !c.AcceptsInput()) return;
    ui::Keyboard().SetKey(keyCode, down);
    int k = keyCode;
    if (form->KeyPreview()) {
        if (down) form->Form_KeyDown(k, shift);
        else form->Form_KeyUp(k, shift);
    }
    if (!k) return;
    if (down) c.HandleKeyDown(k, shift);
    else c.HandleKeyUp(k, shift);
}

// The runtime's manual drag (a control's Drag method): until the button is
// released the pointer carries the control, the controls it passes over
// hear DragOver (enter, over, leave) and the one under the release hears
// DragDrop. The drag icon is the pointer meanwhile.
class ManualDrag : public QObject {
public:
    static void Begin(ui::Control& source) {
        if (active_) return;
        active_ = new ManualDrag(source);
        qApp->installEventFilter(active_);
        const QPixmap icon = ToPixmap(source.DragIcon());
        if (!icon.isNull()) QApplication::setOverrideCursor(QCursor(icon, 0, 0));
        else QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
    static void End(const ui::Control& source) {
        if (!active_ || active_->source_ != &source) return;
        ManualDrag* d = active_;
        active_ = nullptr;
        qApp->removeEventFilter(d);
        QApplication::restoreOverrideCursor();
        d->deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease &&
            e->type() != QEvent::KeyPress)
            return false;
        // A mouse event reaches the window first and then the widget under
        // the pointer: take it at the widget. (Two events in a row may share
        // one address, so identity cannot tell them apart.)
        if (!watched->isWidgetType()) return false;
        if (e->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
            Leave();
            source_->Drag(0);
            return true;
        }
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint global = m->globalPosition().toPoint();
        QPoint local;
        ui::Form* form = nullptr;
        ui::Control* target = View::Instance().ControlAt(global, local, &form);
        if (!target && !form) {
            // No window under the point known to the screen: the object
            // that received the event (the pressed widget holds the mouse).
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                QPoint l;
                target = View::Instance().ControlAt(w->mapToGlobal(m->position().toPoint()), l, &form);
                local = l;
            }
        }
        const float x = ToTwips(local.x()), y = ToTwips(local.y());
        ui::Control& source = *source_;
        if (e->type() == QEvent::MouseMove) {
            if (target != over_) {
                Leave();
                over_ = target;
                if (target) target->DragOver(&source, x, y, ui::vbEnter);
            } else if (target) {
                target->DragOver(&source, x, y, ui::vbOver);
            }
            if (!target && form) form->Form_DragOver(&source, x, y, ui::vbOver);
            return true;
        }
        over_ = nullptr;
        if (target) target->DragDrop(&source, x, y);
        else if (form) form->Form_DragDrop(&source, x, y);
        source.Drag(2);
        return true;
    }

private:
    explicit ManualDrag(ui::Control& source) : source_(&source) {}
    void Leave() {
        if (over_) over_->DragOver(source_, 0, 0, ui::vbLeave);
        over_ = nullptr;
    }
    ui::Control* source_;
    ui::Control* over_ = nullptr;
    static ManualDrag* active_;
};

ManualDrag* ManualDrag::active_ = nullptr;

}  // namespace

void OfferEffect(QDropEvent& d, int effect) {
    if (effect & ui::vbDropEffectMove) d.setDropAction(Qt::MoveAction);
    else if (effect & ui::vbDropEffectCopy) d.setDropAction(Qt::CopyAction);
    if (effect & (ui::vbDropEffectMove | ui::vbDropEffectCopy)) d.accept();
    else d.ignore();
}

// ---------------------------------------------------------------- ControlPeer

ControlPeer::ControlPeer(ui::Control& control, ControlHost& form) : control_(&control), form_(&form) {}

ControlPeer::~ControlPeer() {
    if (widget_) delete widget_.data();
}

void ControlPeer::Create(QWidget* parent) {
    View::Applier applying;
    widget_ = Make(parent);
    widget_->setObjectName(Q(control_->Name()));
    Watch(widget_);
    widget_->setMouseTracking(true);
    ApplyCommon("");
    Apply(ui::Change{""});
}

void ControlPeer::Watch(QObject* object) {
    object->installEventFilter(this);
    if (auto* w = qobject_cast<QWidget*>(object)) w->setMouseTracking(true);
}

bool ControlPeer::ShownInModel() const {
    // A control on a tab page shows only while its tab is current.
    ui::Control* container = control_->Container();
    return control_->Visible() && (!container || container->ShowsChild(*control_));
}

void ControlPeer::ApplyVisible() {
    if (!widget_) return;
    const bool shown = ShownInModel();
    if (!shown) KeepFocusOnItsForm();
    widget_->setVisible(shown);
}

namespace {

// The record window a widget lies in, or the area that holds them for the
// area itself and its bars; null for one of the main window's own controls
// (or for a window of its own).
QWidget* MdiPartOf(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w) || qobject_cast<QMdiArea*>(w)) return w;
    return nullptr;
}

}  // namespace

void ControlPeer::KeepFocusOnItsForm() {
    QWidget* focused = QApplication::focusWidget();
    if (!widget_ || !focused || (focused != widget_ && !widget_->isAncestorOf(focused))) return;
    // Left to itself, the toolkit hands the focus of a widget it hides or
    // disables to the next one in its window's tab chain. The main window
    // and its record windows are one window to it, so for a control of the
    // main window that is often a control inside a record window: that
    // window comes to the front and is the active one on the screen, while
    // the program's active window, whose record the header shows and
    // edits, is still the other. The focus goes to the same next control
    // where that is one of the form's own, and otherwise to the form's own
    // surface, until the program puts it somewhere.
    QWidget* window = widget_->window();
    QWidget* own = MdiPartOf(widget_);
    QWidget* next = nullptr;
    for (QWidget* w = focused->nextInFocusChain(); w && w != focused; w = w->nextInFocusChain()) {
        if (w == widget_ || widget_->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !w->isEnabled() ||
            w->window() != window || !w->isVisibleTo(window))
            continue;
        next = w;
        break;
    }
    if (next && MdiPartOf(next) == own) {
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    if (QWidget* client = form_ ? form_->Client() : nullptr; client && client->isVisible())
        client->setFocus(Qt::OtherFocusReason);
}

void ControlPeer::ApplyGeometry() {
    if (!widget_) return;
    widget_->setGeometry(ToPx(control_->Left()), ToPx(control_->Top()), std::max(0, ToPx(control_->Width())),
                         std::max(0, ToPx(control_->Height())));
}

void ControlPeer::ApplyCommon(std::string_view p) {
    if (!widget_) return;
    const bool all = p.empty();
    if (all || p == "Left" || p == "Top" || p == "Width" || p == "Height" || p == "Align") {
        ApplyGeometry();
        if (control_->Align() != ui::vbAlignNone) form_->LayoutClient();
    }
    if (all || p == "Visible") {
        ApplyVisible();
        if (control_->Align() != ui::vbAlignNone) form_->LayoutClient();
    }
    if (all || p == "Enabled") {
        if (!control_->Enabled()) KeepFocusOnItsForm();
        widget_->setEnabled(control_->Enabled());
    }
    if (all || p == "Font") widget_->setFont(ToShownFont(control_->Font()));
    // A new widget already has the system's colours: a control in them,
    // over a background in them, needs no palette of its own (each one is a
    // restyle).
    const std::int32_t behind = ShownBehind();
    const bool systemColours = control_->BackColor() == ui::vbButtonFace &&
                               control_->ForeColor() == ui::vbButtonText && IsSystemColour(behind);
    if ((all && !systemColours) || p == "BackColor" || p == "ForeColor") {
        QPalette pal = widget_->palette();
        const QPalette& desktop = QGuiApplication::palette();
        QColor back = ToColor(control_->BackColor(), desktop);
        QColor fore = ToColor(control_->ForeColor(), desktop);
        // A colour the program fixed and one that follows the desktop's
        // palette, text and what is behind it: the one that follows gives
        // way where the two would be hard to tell apart.
        const bool foreFollows = IsSystemColour(control_->ForeColor());
        if (foreFollows && !IsSystemColour(behind)) {
            fore = LegibleBeside(ToColor(behind, desktop), fore);
        } else if (!foreFollows && IsSystemColour(behind)) {
            // The program's text colour over the palette's background (the
            // records list's dark blue over a dark theme's base) keeps its
            // hue, lighter or darker as the background needs.
            fore = ReadableOn(fore, DrawsItsBackColor() ? back : ToColor(behind, desktop));
        }
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, back);
        // A disabled control shows its text greyed, as the system's controls
        // do whatever their colours: drawn in its own colours it looked as if
        // it took the click and the keys it refuses (the header's boxes while
        // the online browser is shown).
        const QColor under = DrawsItsBackColor() ? back : ToColor(behind, desktop);
        const QColor greyed((fore.red() + under.red()) / 2, (fore.green() + under.green()) / 2,
                            (fore.blue() + under.blue()) / 2);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            pal.setColor(role, fore);
            pal.setColor(QPalette::Disabled, role, greyed);
        }
        widget_->setPalette(pal);
        // What it contains shows its background.
        if (p == "BackColor" && form_)
            for (ui::Control* c : control_->Parent()->Controls())
                if (c->Container() == control_)
                    if (auto* inside = dynamic_cast<ControlPeer*>(c->GetPeer())) inside->ApplyColours();
    }
    if (all || p == "ToolTipText") widget_->setToolTip(Q(control_->ToolTipText()));
    if (all || p == "MousePointer" || p == "MouseIcon") {
        if (control_->MousePointer() == ui::vbDefault) widget_->unsetCursor();
        else widget_->setCursor(ToCursor(control_->MousePointer(), control_->MouseIcon()));
    }
    if (all || p == "OLEDropMode") widget_->setAcceptDrops(control_->OLEDropMode() != ui::vbOLEDropNone);
    if (all || p == "TabStop" || p == "TabIndex") {
        widget_->setFocusPolicy(control_->CanTakeFocus() ? (control_->TabStop() ? Qt::StrongFocus : Qt::ClickFocus)
                                                         : Qt::NoFocus);
    }
    if (p == "Focus" && control_->HasFocus()) {
        if (QWidget* win = widget_->window()) {
            // A box the window put up over itself (a notice that holds
            // nothing) keeps the keys the user answers it with: the focus
            // moves inside the window, which takes the keys once the box
            // has gone.
            QWidget* active = QApplication::activeWindow();
            const bool boxOver = active && active != win && active->parentWidget() &&
                                 active->parentWidget()->window() == win && !View::Instance().ShowsForm(active);
            // The desktop activates windows in its own time: an activation
            // the program asked for a moment ago (a record's window brought
            // forward) must not arrive after this one and take the focus
            // back to its window's last control.
            View& view = View::Instance();
            const bool otherComing = view.ExpectedActivation() && view.ExpectedActivation() != win;
            if (win->isVisible() && !boxOver && (!win->isActiveWindow() || otherComing)) {
                view.ExpectActivation(win);
                win->activateWindow();
            }
        }
        widget_->setFocus(Qt::OtherFocusReason);
    }
    if (p == "Refresh") widget_->update();
}

std::int32_t ControlPeer::ShownBehind() const {
    if (!control_) return ui::vbButtonFace;
    if (DrawsItsBackColor()) return control_->BackColor();
    for (const ui::Control* up = control_->Container(); up; up = up->Container()) {
        auto* peer = dynamic_cast<ControlPeer*>(up->GetPeer());
        if (peer && peer->DrawsItsBackColor()) return up->BackColor();
    }
    return control_->Parent() ? control_->Parent()->BackColor() : ui::vbButtonFace;
}

void ControlPeer::Changed(const ui::Change& c) {
    if (!widget_) return;
    View::Applier applying;
    if (c.property == "ZOrder") {
        if (c.index == 1) widget_->lower();
        else widget_->raise();
        return;
    }
    if (c.property == "Drag" && control_) {
        if (c.index == 1) ManualDrag::Begin(*control_);
        else ManualDrag::End(*control_);
        return;
    }
    ApplyCommon(c.property);
    Apply(c);
}

void ControlPeer::Detached() {
    if (control_) ManualDrag::End(*control_);
    control_ = nullptr;
    if (widget_) {
        widget_->removeEventFilter(this);
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    if (form_) form_->Forget(this);
    form_ = nullptr;
    deleteLater();
}

bool ControlPeer::PassKeyToWidget(int keyCode, int) const {
    // Keys the model does not handle itself: scrolling.
    return keyCode == ui::vbKeyPageUp || keyCode == ui::vbKeyPageDown;
}

void ControlPeer::Clicked() {
    if (control_) control_->Click();
}

QPoint ControlPeer::ToWidget(QObject* watched, QPoint pos) const {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && widget_ && w != widget_) return w->mapTo(widget_, pos);
    return pos;
}

bool ControlPeer::eventFilter(QObject* watched, QEvent* e) {
    if (!control_ || !widget_) return false;
    if (View::Instance().Applying()) return false;
    ui::Control* c = control_;
    const QPointer<ControlPeer> self(this);
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = ToWidget(watched, m->position().toPoint());
            int button = ToButton(m->button());
            int shift = ToShift(m->modifiers());
            pressed_ = true;
            pressPos_ = p;
            dragPress_ = DragPress::None;
            if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton &&
                c->OLEDragMode() == ui::vbOLEDragAutomatic)
                dragPress_ = PressForDrag(p);
            if (e->type() == QEvent::MouseButtonDblClick) {
                dblClicked_ = true;
                c->UserMouseDown(button, shift, ToTwips(p.x()), ToTwips(p.y()));
                if (!self) return true;
                if (control_ && DblClickAfterWidget()) {
                    QPointer<QWidget> w = widget_;
                    QTimer::singleShot(0, w, [this, w] {
                        if (w && control_) control_->DblClick();
                    });
                } else if (control_) {
                    control_->DblClick();
                }
            } else {
                dblClicked_ = false;
                c->UserMouseDown(button, shift, ToTwips(p.x()), ToTwips(p.y()));
            }
            // A press may run a whole command (a menu, a capture) whose
            // window is unloaded and made anew meanwhile: this peer is then
            // gone, and the event is spent.
            if (!self) return true;
            if (dragPress_ == DragPress::Own) return true;
            return !PassMouseToWidget();
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = ToWidget(watched, m->position().toPoint());
            int button = ToButton(m->button());
            // A press kept for a drag that did not come is a plain click.
            const bool ownPress = dragPress_ == DragPress::Own && button == ui::vbLeftButton;
            if (ownPress) dragPress_ = DragPress::None;
            if (ownPress && pressed_) PressWithoutDrag(p);
            if (!control_) return true;
            c->UserMouseUp(button, ToShift(m->modifiers()), ToTwips(p.x()), ToTwips(p.y()));
            if (!self) return true;
            bool click = pressed_ && !dblClicked_ && button == ui::vbLeftButton && widget_ &&
                         widget_->rect().contains(p);
            pressed_ = false;
            if (click && control_ && !PassMouseToWidget()) Clicked();
            else if (click && control_ && !qobject_cast<QAbstractButton*>(widget_.data())) Clicked();
            if (!self) return true;
            return ownPress || !PassMouseToWidget();
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = ToWidget(watched, m->position().toPoint());
            c->UserMouseMove(ToButtons(m->buttons()), ToShift(m->modifiers()), ToTwips(p.x()), ToTwips(p.y()));
            if (!self) return true;
            // An automatic drag starts once the mouse moved far enough from
            // a press that may begin one; from any other press the move is
            // the widget's (a text box selects).
            if (control_ && pressed_ && dragPress_ != DragPress::None && (m->buttons() & Qt::LeftButton) &&
                control_->OLEDragMode() == ui::vbOLEDragAutomatic &&
                (p - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                pressed_ = false;
                dragPress_ = DragPress::None;
                ui::DataObject data;
                int allowed = control_->UserStartDrag(data);
                if (allowed && !data.Empty() && widget_) {
                    auto* drag = new QDrag(widget_);
                    drag->setMimeData(ToMime(data).release());
                    Qt::DropAction done = View::Instance().RunDrag(*drag, ToDropActions(allowed));
                    if (control_) control_->UserCompleteDrag(ToEffect(done));
                }
                return true;
            }
            return dragPress_ == DragPress::Own;
        }
        case QEvent::ShortcutOverride: {
            // Every key goes to the model first, so no Qt shortcut takes it.
            e->accept();
            return false;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            KeyPress kp = ToKeyPress(*k);
            if (IsModifierKey(kp.keyCode)) {
                // A modifier held on its own: KeyDown once, not at each repeat.
                if (!k->isAutoRepeat()) ModifierKey(*c, kp.keyCode, kp.shift | ModifierMask(kp.keyCode), true);
                return true;
            }
            if (kp.ascii == -1) {
                c->UserType(kp.text);
                return true;
            }
            c->UserKey(kp.keyCode, kp.shift, kp.ascii);
            // A key may run a whole command (Enter in a dialog goes to a
            // record and waits for its page) while the user closes the
            // window meanwhile: this peer is then gone, and the key spent.
            if (!self) return true;
            if (kp.shift == ui::vbAltMask && widget_ && UseAccessKey(widget_->window(), k->key())) return true;
            return !PassKeyToWidget(kp.keyCode, kp.shift);
        }
        case QEvent::KeyRelease: {
            // Other keys had their KeyUp with their press; a modifier's
            // release is its own (KeyUp without the released modifier).
            auto* k = static_cast<QKeyEvent*>(e);
            KeyPress kp = ToKeyPress(*k);
            if (IsModifierKey(kp.keyCode) && !k->isAutoRepeat())
                ModifierKey(*c, kp.keyCode, kp.shift & ~ModifierMask(kp.keyCode), false);
            return true;
        }
        case QEvent::FocusIn: {
            auto* f = static_cast<QFocusEvent*>(e);
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason &&
                !c->HasFocus()) {
                // A press that gives the focus reaches the control only after
                // it; its GotFocus must still find the button down, as the
                // user holds it then.
                const bool byPress = f->reason() == Qt::MouseFocusReason &&
                                     (QGuiApplication::mouseButtons() & Qt::LeftButton);
                const bool held = ui::Keyboard().IsDown(ui::vbLeftButton);
                if (byPress && !held) ui::Keyboard().SetButton(ui::vbLeftButton, true);
                c->UserFocus();
                if (byPress && !held) ui::Keyboard().SetButton(ui::vbLeftButton, false);
            }
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (c->OLEDropMode() == ui::vbOLEDropNone) return false;
            // The control's own handler decides what it offers, and sees
            // the drag come, move and go.
            const bool entering = e->type() == QEvent::DragEnter;
            if (entering) dragData_ = FromMime(*d->mimeData());
            QPoint p = ToWidget(watched, d->position().toPoint());
            const int effect = c->UserDragOver(dragData_, entering ? ui::vbEnter : ui::vbOver, ToTwips(p.x()),
                                               ToTwips(p.y()), ToButtons(d->buttons()), ToShift(d->modifiers()));
            OfferEffect(*d, effect);
            return true;
        }
        case QEvent::DragLeave:
            if (c->OLEDropMode() == ui::vbOLEDropNone) return false;
            c->UserDragOver(dragData_, ui::vbLeave);
            if (!self) return true;
            dragData_ = ui::DataObject();
            return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (c->OLEDropMode() == ui::vbOLEDropNone) return false;
            ui::DataObject data = FromMime(*d->mimeData());
            QPoint p = ToWidget(watched, d->position().toPoint());
            if (c->OLEDropMode() == ui::vbOLEDropAutomatic) DropAt(p);
            if (!self || !control_) return true;
            int effect = c->UserDrop(data, ToTwips(p.x()), ToTwips(p.y()), ToButtons(d->buttons()),
                                     ToShift(d->modifiers()));
            if (effect & ui::vbDropEffectMove) d->setDropAction(Qt::MoveAction);
            else if (effect & ui::vbDropEffectCopy) d->setDropAction(Qt::CopyAction);
            if (effect) d->accept();
            else d->ignore();
            return true;
        }
        default: return false;
    }
}

}  // namespace gui
