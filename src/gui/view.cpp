#include "gui/view.h"

#include <QTimer>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "gui/convert.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/web/web_browser.h"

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

// The drop a drag-over handler offers: the source sees the pointer say
// copy (or move), or that nothing can be dropped here.
void OfferEffect(QDropEvent& d, int effect) {
    if (effect & ui::vbDropEffectMove) d.setDropAction(Qt::MoveAction);
    else if (effect & ui::vbDropEffectCopy) d.setDropAction(Qt::CopyAction);
    if (effect & (ui::vbDropEffectMove | ui::vbDropEffectCopy)) d.accept();
    else d.ignore();
}

// The client area of a form: its back colour and picture.
class FormClient : public QWidget {
public:
    FormClient(ui::Form& form, QWidget* parent) : QWidget(parent), form_(&form) {
        setAttribute(Qt::WA_StyledBackground, false);
    }
    void Forget() { form_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!form_) return;
        QPainter p(this);
        p.fillRect(rect(), ToColor(form_->BackColor(), palette()));
        QPixmap pm = ToPixmap(form_->Picture());
        if (!pm.isNull()) p.drawPixmap(0, 0, pm);
    }

private:
    ui::Form* form_;
};

class FormWindow : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
};

bool IsWidgetless(const ui::Control& c) {
    const std::string t = c.TypeName();
    return t == "Timer" || t == "ImageList" || t == "CommonDialog" || t == "Menu";
}

// The peer of a menu item: its action, kept in step with the model.
class MenuPeer : public ui::Peer {
public:
    explicit MenuPeer(ui::Menu& m) : menu_(&m) {}
    void SetAction(QAction* a) {
        action_ = a;
        Apply();
    }
    QAction* Action() const { return action_; }
    void Changed(const ui::Change& c) override {
        if (c.property == "Caption" && action_ && (menu_->IsSeparator() != action_->isSeparator())) {
            if (auto* p = Owner(menu_->Parent())) p->RebuildMenus();
            return;
        }
        Apply();
    }
    void Detached() override {
        menu_ = nullptr;
        delete this;
    }
    static FormPeer* Owner(ui::Form* f) {
        if (!f) return nullptr;
        if (f->MDIChild() && ui::TheMDIForm()) f = ui::TheMDIForm();
        return View::Instance().PeerOf(*f);
    }
    void Apply() {
        if (!action_ || !menu_) return;
        View::Applier applying;
        QString text = Q(menu_->Caption());
        if (menu_->KeyText().empty() && !menu_->Shortcut().empty()) text += "\t" + Q(menu_->Shortcut());
        if (!menu_->IsSeparator()) action_->setText(text);
        action_->setEnabled(menu_->Enabled());
        action_->setVisible(menu_->Visible());
        action_->setCheckable(menu_->Checked() || action_->isCheckable());
        action_->setChecked(menu_->Checked());
    }

private:
    ui::Menu* menu_;
    QPointer<QAction> action_;
};

MenuPeer& MenuPeerOf(ui::Menu& m) {
    if (auto* p = dynamic_cast<MenuPeer*>(m.GetPeer())) return *p;
    auto* p = new MenuPeer(m);
    m.AttachPeer(p);
    return *p;
}

bool StillLoaded(ui::Form* f) {
    auto forms = ui::Forms();
    return std::find(forms.begin(), forms.end(), f) != forms.end();
}

// The children of the frame listed under the Window menu.
void AddWindowList(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->property("enotraWindowList").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    ui::MDIForm* mdi = ui::TheMDIForm();
    if (!mdi) return;
    bool first = true;
    int n = 0;
    for (ui::Form* child : mdi->Children()) {
        if (!child->Visible()) continue;
        if (first && !menu->actions().isEmpty()) {
            QAction* sep = menu->addSeparator();
            sep->setProperty("enotraWindowList", true);
        }
        first = false;
        ++n;
        QString text = (n < 10 ? QString("&%1 ").arg(n) : QString()) + Q(child->Caption()).replace("&", "&&");
        QAction* a = menu->addAction(text);
        a->setProperty("enotraWindowList", true);
        a->setCheckable(true);
        a->setChecked(mdi->ActiveForm() == child);
        QObject::connect(a, &QAction::triggered, menu, [child] {
            if (StillLoaded(child)) child->UserActivate();
        });
    }
}

}  // namespace

void AddMenuItems(QWidget* target, const std::vector<ui::Menu*>& items, bool popup) {
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* menu = qobject_cast<QMenu*>(target);
    for (ui::Menu* m : items) {
        QAction* action = nullptr;
        if (m->IsSeparator()) {
            action = menu ? menu->addSeparator() : bar->addSeparator();
        } else if (!m->Items().empty() || (bar && m->WindowList())) {
            auto* sub = new QMenu(target);
            action = sub->menuAction();
            if (bar) bar->addMenu(sub);
            else menu->addMenu(sub);
            AddMenuItems(sub, m->Items(), popup);
            // A menu's Click is its opening: the program sets its items then
            // (the popup's own menu was opened by the caller).
            QObject::connect(sub, &QMenu::aboutToShow, sub, [m, sub] {
                if (View::Instance().Applying()) return;
                m->Click();
                if (m->WindowList()) AddWindowList(sub);
            });
        } else {
            action = bar ? bar->addAction(QString()) : menu->addAction(QString());
            QObject::connect(action, &QAction::triggered, action, [m, popup] {
                if (View::Instance().Applying() || popup) return;  // a popup's choice is returned
                if (m->Enabled() && m->Visible()) m->Click();
            });
        }
        action->setData(QVariant::fromValue(static_cast<void*>(m)));
        MenuPeerOf(*m).SetAction(action);
    }
}

// ---------------------------------------------------------------- View

View& View::Instance() {
    static auto* v = new View;  // outlives the forms in globals
    return *v;
}

Qt::DropAction View::RunDrag(QDrag& drag, Qt::DropActions allowed) {
    if (dragSession_) return dragSession_(drag, allowed);
    return drag.exec(allowed, Qt::CopyAction);
}

void View::Install() {
    if (installed_) return;
    installed_ = true;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        double dpi = s->logicalDotsPerInchX();
        float tpp = dpi > 0 ? static_cast<float>(1440.0 / dpi) : 15.0f;
        ui::Screen().SetTwipsPerPixel(tpp, tpp);
        ui::Screen().SetSize(s->size().width(), s->size().height());
    }
    ui::SetShowHook([this](ui::Form& f) { Attach(f); });
    // A child window's browser runs on Qt WebEngine from the start: the
    // program loads a record's page before it shows the window.
    web::SetEngineMaker([](web::WebBrowser& b) -> std::unique_ptr<web::Engine> {
        if (!b.Parent() || !b.Parent()->MDIChild()) return nullptr;
        return std::make_unique<DesktopBrowserEngine>();
    });
    // The MDI frame first: its children show inside it.
    if (ui::MDIForm* mdi = ui::TheMDIForm(); mdi && mdi->Loaded() && mdi->Visible()) Attach(*mdi);
    for (ui::Form* f : ui::Forms())
        if (f->Visible() && !PeerOf(*f)) Attach(*f);
}

void View::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    ui::SetShowHook(nullptr);
    web::SetEngineMaker(nullptr);
    auto forms = forms_;
    for (auto& [f, p] : forms) const_cast<ui::Form*>(f)->AttachPeer(nullptr);
    // The pages go while Qt is still there, not with the forms at the end of
    // the process.
    web::ReturnBrowsersToHeadless();
}

void View::Attach(ui::Form& form) {
    if (PeerOf(form)) return;
    if (form.MDIChild()) {
        ui::MDIForm* mdi = ui::TheMDIForm();
        if (!mdi || !PeerOf(*mdi)) {
            if (mdi && mdi->Visible()) Attach(*mdi);
            else return;
        }
    }
    auto* p = new FormPeer(form);
    forms_[&form] = p;
    form.AttachPeer(p);
    p->Build();
}

void View::Forget(FormPeer* peer) {
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
        if (it->second == peer) {
            forms_.erase(it);
            return;
        }
}

FormPeer* View::PeerOf(const ui::Form& form) const {
    auto it = forms_.find(&form);
    return it == forms_.end() ? nullptr : it->second;
}

QWidget* View::WindowOf(const ui::Form& form) const {
    FormPeer* p = PeerOf(form);
    return p ? p->Window() : nullptr;
}
QWidget* View::ClientOf(const ui::Form& form) const {
    FormPeer* p = PeerOf(form);
    return p ? p->Client() : nullptr;
}
QWidget* View::WidgetOf(const ui::Control& c) const {
    if (!c.Parent()) return nullptr;
    FormPeer* f = PeerOf(*c.Parent());
    ControlPeer* p = f ? f->PeerOf(&c) : nullptr;
    return p ? p->Widget() : nullptr;
}
QMdiArea* View::MdiArea() const {
    ui::MDIForm* mdi = ui::TheMDIForm();
    FormPeer* p = mdi ? PeerOf(*mdi) : nullptr;
    return p ? p->MdiArea() : nullptr;
}

ui::Control* View::ControlAt(QPoint global, QPoint& local, ui::Form** form) const {
    if (form) *form = nullptr;
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        for (const auto& [f, fp] : forms_) {
            if (ControlPeer* p = fp->PeerOfWidget(w); p && p->Model()) {
                local = p->Widget()->mapFromGlobal(global);
                return p->Model();
            }
            if (form && (w == fp->Client() || w == fp->Window())) {
                local = w->mapFromGlobal(global);
                *form = const_cast<ui::Form*>(f);
                return nullptr;
            }
        }
    }
    return nullptr;
}

namespace {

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

// ---------------------------------------------------------------- ControlPeer

ControlPeer::ControlPeer(ui::Control& control, FormPeer& form) : control_(&control), form_(&form) {}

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
    if (widget_) widget_->setVisible(ShownInModel());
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
    if (all || p == "Enabled") widget_->setEnabled(control_->Enabled());
    if (all || p == "Font") widget_->setFont(ToFont(control_->Font()));
    // A new widget already has the system's colours: a control in them
    // needs no palette of its own (each one is a restyle).
    const bool systemColours =
        control_->BackColor() == ui::vbButtonFace && control_->ForeColor() == ui::vbButtonText;
    if ((all && !systemColours) || p == "BackColor" || p == "ForeColor") {
        QPalette pal = widget_->palette();
        QColor back = ToColor(control_->BackColor(), QGuiApplication::palette());
        QColor fore = ToColor(control_->ForeColor(), QGuiApplication::palette());
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, back);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, fore);
        widget_->setPalette(pal);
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
            if (!win->isActiveWindow() && win->isVisible()) win->activateWindow();
        }
        widget_->setFocus(Qt::OtherFocusReason);
    }
    if (p == "Refresh") widget_->update();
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
            dragData_ = ui::DataObject();
            return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (c->OLEDropMode() == ui::vbOLEDropNone) return false;
            ui::DataObject data = FromMime(*d->mimeData());
            QPoint p = ToWidget(watched, d->position().toPoint());
            if (c->OLEDropMode() == ui::vbOLEDropAutomatic) DropAt(p);
            if (!control_) return true;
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

// ---------------------------------------------------------------- FormPeer

FormPeer::FormPeer(ui::Form& form) : form_(&form) {}

FormPeer::~FormPeer() {
    for (auto& [c, p] : peers_) delete p;
    if (sub_) delete sub_.data();
    else if (main_) delete main_.data();
}

QWidget* FormPeer::Window() const {
    if (sub_) return sub_;
    return main_;
}

ControlPeer* FormPeer::PeerOfWidget(const QWidget* w) const {
    for (const auto& [c, p] : peers_)
        if (p->Widget() == w) return p;
    return nullptr;
}

ControlPeer* FormPeer::PeerOf(const ui::Control* c) const {
    auto it = peers_.find(c);
    return it == peers_.end() ? nullptr : it->second;
}

void FormPeer::Forget(ControlPeer* p) {
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
        if (it->second == p) {
            peers_.erase(it);
            return;
        }
}

void FormPeer::Build() {
    View::Applier applying;
    if (form_->MDIChild()) {
        FormPeer* frame = View::Instance().PeerOf(*ui::TheMDIForm());
        client_ = new FormClient(*form_, nullptr);
        sub_ = new QMdiSubWindow;
        sub_->setWidget(client_);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        sub_->installEventFilter(this);
        frame->MdiArea()->addSubWindow(sub_);
    } else {
        main_ = new FormWindow;
        main_->setAttribute(Qt::WA_DeleteOnClose, false);
        main_->installEventFilter(this);
        client_ = new FormClient(*form_, main_);
        main_->setCentralWidget(client_);
        if (form_->IsMDIForm()) {
            mdiArea_ = new QMdiArea(client_);
            mdiArea_->setObjectName("MDIClient");
            mdiArea_->setBackground(ToColor(form_->BackColor()));
            connect(mdiArea_, &QMdiArea::subWindowActivated, this, &FormPeer::ChildActivatedByUser);
        }
        main_->menuBar()->setNativeMenuBar(false);
    }
    client_->installEventFilter(this);
    client_->setMouseTracking(true);
    client_->setFocusPolicy(Qt::ClickFocus);
    // Containers before what they contain.
    for (ui::Control* c : form_->Controls()) EnsurePeer(c);
    ApplyCaption();
    ApplyLook();
    RebuildMenus();  // before the size: the bar stands above the client area
    ApplyGeometry();
    LayoutClient();
    QWidget* w = Window();
    if (form_->Visible()) {
        if (sub_) sub_->show();
        else {
            View::Instance().ExpectActivation(main_);
            main_->show();
        }
    }
    (void)w;
}

ControlPeer* FormPeer::EnsurePeer(ui::Control* c) {
    if (!c || IsWidgetless(*c)) return nullptr;
    if (ControlPeer* p = PeerOf(c)) return p;
    if (c->GetPeer()) return nullptr;  // shown by another view
    QWidget* parent = client_;
    if (ui::Control* container = c->Container()) {
        if (ControlPeer* cp = EnsurePeer(container)) parent = cp->ChildArea();
    }
    std::unique_ptr<ControlPeer> made = MakeControlPeer(*c, *this);
    if (!made) return nullptr;
    ControlPeer* p = made.release();
    peers_[c] = p;
    p->Create(parent);
    c->AttachPeer(p);
    return p;
}

void FormPeer::ApplyCaption() {
    QWidget* w = Window();
    if (!w) return;
    // The caption as it stands, leading blanks too.
    w->setWindowTitle(Q(form_->Caption()));
    QPixmap icon = ToPixmap(form_->Icon());
    if (!icon.isNull()) w->setWindowIcon(QIcon(icon));
}

void FormPeer::ApplyLook() {
    if (client_) {
        client_->setFont(ToFont(form_->Font()));
        client_->setAcceptDrops(form_->OLEDropMode() != ui::vbOLEDropNone);
        if (form_->MousePointer() == ui::vbDefault) client_->unsetCursor();
        else client_->setCursor(ToCursor(form_->MousePointer(), form_->MouseIcon()));
        client_->setEnabled(form_->Enabled());
        client_->update();
    }
    if (mdiArea_) mdiArea_->setBackground(ToColor(form_->BackColor()));
    if (main_) {
        Qt::WindowFlags f = main_->windowFlags();
        f.setFlag(Qt::WindowStaysOnTopHint, form_->TopMost());
        f.setFlag(Qt::WindowMinimizeButtonHint, form_->MinButton());
        f.setFlag(Qt::WindowMaximizeButtonHint, form_->MaxButton());
        if (f != main_->windowFlags()) {
            bool shown = main_->isVisible();
            main_->setWindowFlags(f);
            if (shown) main_->show();
        }
    }
}

void FormPeer::ApplyGeometry() {
    QWidget* w = Window();
    if (!w || !client_) return;
    // The window state goes first: changing it afterwards would throw away
    // the size just given (a sub-window put back to the normal state takes
    // its remembered size). It is set only when it changes, keeping the
    // active flag.
    Qt::WindowStates want = Qt::WindowNoState;
    switch (form_->WindowState()) {
        case ui::vbMinimized: want = Qt::WindowMinimized; break;
        case ui::vbMaximized: want = Qt::WindowMaximized; break;
        default: break;
    }
    const Qt::WindowStates active = w->windowState() & Qt::WindowActive;
    if ((w->windowState() & ~Qt::WindowActive) != want) w->setWindowState(want | active);
    if (want != Qt::WindowNoState) return;
    if (sub_) {
        sub_->setGeometry(ToPx(form_->Left()), ToPx(form_->Top()), ToPx(form_->Width()), ToPx(form_->Height()));
    } else {
        // The client area is the form's scale area; the menu bar comes on top.
        int cw = ToPx(form_->Form::ScaleWidth());
        int ch = ToPx(form_->Form::ScaleHeight());
        int menu = main_->menuBar()->isVisibleTo(main_) ? main_->menuBar()->sizeHint().height() : 0;
        main_->move(ToPx(form_->Left()), ToPx(form_->Top()));
        main_->resize(std::max(1, cw), std::max(1, ch + menu));
    }
}

void FormPeer::LayoutClient() {
    if (!mdiArea_ || !client_) return;
    // The MDI client area is what the docked bars leave.
    QRect r = client_->rect();
    for (auto& [c, p] : peers_) {
        if (!p->Widget() || !c->Visible() || c->Container()) continue;
        QRect g = p->Widget()->geometry();
        switch (c->Align()) {
            case ui::vbAlignTop: r.setTop(std::max(r.top(), g.bottom() + 1)); break;
            case ui::vbAlignBottom: r.setBottom(std::min(r.bottom(), g.top() - 1)); break;
            case ui::vbAlignLeft: r.setLeft(std::max(r.left(), g.right() + 1)); break;
            case ui::vbAlignRight: r.setRight(std::min(r.right(), g.left() - 1)); break;
            default: break;
        }
    }
    mdiArea_->setGeometry(r);
    mdiArea_->lower();
}

void FormPeer::RebuildMenus() {
    if (sub_ || !main_) {
        // A child's menus show in the frame's bar.
        if (ui::MDIForm* mdi = ui::TheMDIForm())
            if (FormPeer* f = View::Instance().PeerOf(*mdi)) f->RebuildMenus();
        return;
    }
    View::Applier applying;
    std::vector<ui::Menu*> menus;
    if (auto* mdi = dynamic_cast<ui::MDIForm*>(form_)) menus = mdi->MenuBar();
    else menus = form_->Menus();
    QMenuBar* bar = main_->menuBar();
    for (QAction* a : bar->actions()) {
        if (QMenu* m = a->menu()) m->deleteLater();
    }
    bar->clear();
    AddMenuItems(bar, menus, false);
    bool had = bar->isVisibleTo(main_);
    bar->setVisible(!menus.empty());
    if (had != !menus.empty()) ApplyGeometry();
}

void FormPeer::Changed(const ui::Change& c) {
    if (tearingDown_) return;
    View::Applier applying;
    const auto& p = c.property;
    if (p == "Visible") {
        QWidget* w = Window();
        if (!w) return;
        if (form_->Visible()) {
            if (main_) View::Instance().ExpectActivation(main_);
            w->show();
        } else {
            w->hide();
        }
    } else if (p == "Caption" || p == "Icon") {
        ApplyCaption();
    } else if (p == "Left" || p == "Top" || p == "Width" || p == "Height" || p == "WindowState") {
        ApplyGeometry();
        LayoutClient();
    } else if (p == "BackColor" || p == "Picture" || p == "MousePointer" || p == "MouseIcon" || p == "Font" ||
               p == "OLEDropMode" || p == "Enabled" || p == "TopMost" || p == "MinButton" || p == "MaxButton") {
        ApplyLook();
    } else if (p == "Refresh") {
        if (client_) client_->update();
    } else if (p == "Controls") {
        if (c.kind == ui::Change::Inserted && c.index >= 0 &&
            c.index < static_cast<int>(form_->Controls().size())) {
            ui::Control* added = form_->Controls()[static_cast<std::size_t>(c.index)];
            if (auto* m = dynamic_cast<ui::Menu*>(added)) {
                (void)m;
                if (!menusPending_) {
                    menusPending_ = true;
                    QMetaObject::invokeMethod(this, [this] {
                        menusPending_ = false;
                        RebuildMenus();
                    }, Qt::QueuedConnection);
                }
            } else if (ControlPeer* cp = EnsurePeer(added)) {
                cp->ApplyVisible();
            }
        }
    } else if (p == "Active") {
        if (main_ && main_->isVisible()) {
            View::Instance().ExpectActivation(main_);
            main_->raise();
            main_->activateWindow();
        }
    } else if (p == "ActiveForm") {
        auto* mdi = dynamic_cast<ui::MDIForm*>(form_);
        if (mdi && mdiArea_ && mdi->ActiveForm()) {
            if (FormPeer* child = View::Instance().PeerOf(*mdi->ActiveForm()); child && child->SubWindow()) {
                QSignalBlocker block(mdiArea_);
                mdiArea_->setActiveSubWindow(child->SubWindow());
            }
        }
    } else if (p == "MenuBar") {
        RebuildMenus();
    } else if (p == "Arrange") {
        // The model placed the children; their geometry changes came already.
        if (c.index == ui::vbArrangeIcons && mdiArea_) mdiArea_->tileSubWindows();
    } else if (p == "Modal") {
        if (main_) {
            bool shown = main_->isVisible();
            if (shown) main_->hide();
            main_->setWindowModality(Qt::ApplicationModal);
            if (shown) main_->show();
        }
    } else if (p == "Unload") {
        Teardown();
    }
}

void FormPeer::Teardown() {
    tearingDown_ = true;
    auto peers = peers_;
    for (auto& [c, p] : peers) const_cast<ui::Control*>(c)->AttachPeer(nullptr);
    peers_.clear();
    for (ui::Control* c : form_->Controls())
        if (auto* m = dynamic_cast<ui::Menu*>(c); m && dynamic_cast<MenuPeer*>(m->GetPeer())) m->AttachPeer(nullptr);
    form_->AttachPeer(nullptr);  // Detached: the window goes
}

void FormPeer::Detached() {
    View::Instance().Forget(this);
    if (auto* fc = dynamic_cast<FormClient*>(client_.data())) fc->Forget();
    // Controls still alive (the view is going, not the form) forget their peers.
    auto peers = peers_;
    for (auto& [c, p] : peers) const_cast<ui::Control*>(c)->AttachPeer(nullptr);
    peers_.clear();
    form_ = nullptr;
    QWidget* w = Window();
    if (w) {
        w->removeEventFilter(this);
        w->hide();
        if (sub_ && sub_->mdiArea()) sub_->mdiArea()->removeSubWindow(sub_);
        w->deleteLater();
    }
    main_ = nullptr;
    sub_ = nullptr;
    deleteLater();
}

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
    if (!form_ || View::Instance().Applying()) return false;
    ui::Form* f = form_;
    QWidget* window = Window();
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
                if (window->isVisible() && f->WindowState() == ui::vbNormal) {
                    float w, h;
                    if (sub_) {
                        w = ToTwips(sub_->width());
                        h = ToTwips(sub_->height());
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
            case QEvent::KeyPress: {
                KeyPress kp = ToKeyPress(*static_cast<QKeyEvent*>(e));
                f->UserKey(kp.keyCode, kp.shift, kp.ascii > 0 ? kp.ascii : 0);
                return true;
            }
            default: return false;
        }
    }
    if (watched == client_) {
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(e);
                pressed_ = true;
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
            case QEvent::KeyPress: {
                KeyPress kp = ToKeyPress(*static_cast<QKeyEvent*>(e));
                f->UserKey(kp.keyCode, kp.shift, kp.ascii > 0 ? kp.ascii : 0);
                return true;
            }
            default: return false;
        }
    }
    return false;
}

}  // namespace gui
