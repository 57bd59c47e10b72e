#include "gui/view.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include "gui/convert.h"
#include "gui/view_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace gui {

namespace {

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

// Whether the desktop draws its windows with OpenGL, asked once: a real
// display (X or Wayland) whose OpenGL works. The offscreen platform draws
// no window that way, even where it could make an OpenGL context (a
// display named in the environment).
bool DrawsWithOpenGL() {
    static const bool can = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform != "xcb" && !platform.startsWith("wayland")) return false;
        QOpenGLContext context;
        return context.create();
    }();
    return can;
}

bool IsWidgetless(const ui::Control& c) {
    const std::string t = c.TypeName();
    return t == "Timer" || t == "ImageList" || t == "CommonDialog" || t == "Menu";
}

}  // namespace

// ---------------------------------------------------------------- FormPeer

FormPeer::FormPeer(ui::Form& form) : form_(&form) {}

namespace {

// A window shown for another (a tip, a box of the main window's) stays
// above it: the window manager is told whose it is, as for a dialog.
void KeepAboveOwner(const ui::Form& form, QWidget* window) {
    ui::Form* owner = form.Owner();
    FormPeer* op = owner ? View::Instance().PeerOf(*owner) : nullptr;
    QWidget* ownerWindow = op ? op->Window() : nullptr;
    if (!window || !ownerWindow || !ownerWindow->isWindow() || ownerWindow == window) return;
    // X window managers keep only a dialog's or a tool window's window
    // above the one named as its owner: a plain window would open behind
    // the main window. The type is given while the window is hidden, since
    // changing it makes the window anew.
    if (window->windowType() == Qt::Window && !window->isVisible())
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    window->winId();
    ownerWindow->winId();
    if (window->windowHandle() && ownerWindow->windowHandle())
        window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

}  // namespace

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
        // The window's own Close answers Ctrl+F4, as a record window's does:
        // the desktop's Close key also names Ctrl+W, which is the program's
        // New Word Processor Record wherever the keyboard is, and would
        // close the window instead from any part that leaves keys to Qt (a
        // shown page).
        if (QMenu* system = sub_->systemMenu())
            for (QAction* a : system->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) a->setShortcuts(keys);
            }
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
            // The record windows' pages are drawn by the browser engine
            // through the window's own drawing surface: a window made
            // without one is made anew by the desktop when the first page
            // view comes into it, with another identity on the screen,
            // mapped afresh by the window manager. An unseen view of that
            // kind from the start gives the main window that surface before
            // it is first shown, so the window the user sees at the start
            // is the one they keep.
            // (Where the desktop draws without OpenGL, as off screen, the
            // engine draws another way and nothing is made anew.)
            if (DrawsWithOpenGL()) {
                auto* surface = new QOpenGLWidget(main_);
                surface->setObjectName("drawingSurface");
                surface->setGeometry(0, 0, 1, 1);
                surface->hide();
            }
            mdiArea_ = new QMdiArea(client_);
            mdiArea_->setObjectName("MDIClient");
            mdiArea_->setBackground(ToColor(form_->BackColor()));
            // Which child shows maximised is the program's to say (a child
            // made active takes a maximised one's place there): the area
            // maximising children of its own accord would put the program's
            // windows in states it does not know of.
            mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
            connect(mdiArea_, &QMdiArea::subWindowActivated, this, &FormPeer::ChildActivatedByUser);
        }
        main_->menuBar()->setNativeMenuBar(false);
    }
    client_->installEventFilter(this);
    client_->setMouseTracking(true);
    // A press on a control that takes no focus (a toolbar, a label, a
    // status bar) leaves the focus where it is, as on any desktop: were the
    // surface behind them to take it from a click, what the user types next
    // would go to no box. The surface itself takes it from a press on it.
    client_->setFocusPolicy(Qt::NoFocus);
    // Containers before what they contain.
    for (ui::Control* c : form_->Controls()) EnsurePeer(c);
    ApplyCaption();
    ApplyLook();
    if (sub_) {
        // A new child's menus show in the frame's bar once it is the active
        // child, which builds the bar again: a window shown and activated at
        // once (a capture's new record) builds it once, not twice.
        if (ui::MDIForm* mdi = ui::TheMDIForm())
            if (FormPeer* f = View::Instance().PeerOf(*mdi)) f->RebuildMenusSoon();
    } else {
        RebuildMenus();  // before the size: the bar stands above the client area
    }
    ApplyGeometry();
    LayoutClient();
    QWidget* w = Window();
    if (form_->Visible()) {
        if (sub_) sub_->show();
        else {
            View::Instance().ExpectActivation(main_);
            KeepAboveOwner(*form_, main_);
            PlaceOverOwner();
            ModalBeforeShowing();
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

void FormPeer::Changed(const ui::Change& c) {
    if (tearingDown_) return;
    View::Applier applying;
    const auto& p = c.property;
    if (p == "Visible") {
        QWidget* w = Window();
        if (!w) return;
        if (form_->Visible()) {
            if (main_) {
                View::Instance().ExpectActivation(main_);
                KeepAboveOwner(*form_, main_);
                ApplyGeometry();  // fitted to what its load placed
                PlaceOverOwner();
                ModalBeforeShowing();
            }
            w->show();
        } else {
            w->hide();
        }
    } else if (p == "Caption" || p == "Icon") {
        ApplyCaption();
    } else if (p == "Left" || p == "Top" || p == "Width" || p == "Height" || p == "WindowState") {
        if (userMoving_) return;
        ApplyGeometry();
        LayoutClient();
    } else if (p == "BackColor" || p == "Picture" || p == "MousePointer" || p == "MouseIcon" || p == "Font" ||
               p == "OLEDropMode" || p == "Enabled" || p == "TopMost" || p == "MinButton" || p == "MaxButton" ||
               p == "Titlebar" || p == "ToolWindow" || p == "WhatsThisButton") {
        ApplyLook();
        // Controls that show the form's background through them.
        if (p == "BackColor")
            for (auto& [c, peer] : peers_) peer->ApplyColours();
    } else if (p == "Frame") {
        ApplyLook();
        if (QWidget* w = Window()) w->update();
    } else if (p == "Refresh") {
        if (client_) client_->update();
        // A window asked to show itself now does so before the program goes
        // on: a notice put up before a pause in which nothing is handled
        // (the backup at the exit) showed as an empty frame. Events but the
        // user's run meanwhile, so only where the program asks for it.
        if (c.index == 1 && main_ && main_->isVisible() && !form_->IsMDIForm()) {
            QElapsedTimer waited;
            waited.start();
            QWindow* h = main_->windowHandle();
            while (h && !h->isExposed() && waited.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            main_->repaint();
        }
    } else if (p == "Controls") {
        if (c.kind == ui::Change::Inserted && c.index >= 0 &&
            c.index < static_cast<int>(form_->Controls().size())) {
            ui::Control* added = form_->Controls()[static_cast<std::size_t>(c.index)];
            if (auto* m = dynamic_cast<ui::Menu*>(added)) {
                (void)m;
                RebuildMenusSoon();
            } else if (ControlPeer* cp = EnsurePeer(added)) {
                cp->ApplyVisible();
            }
        }
    } else if (p == "Active") {
        // A window the desktop has made active already is asked for nothing:
        // a second request would come back as one more activation after
        // the program may have made another window active meanwhile.
        if (main_ && main_->isVisible() && !main_->isActiveWindow()) {
            View::Instance().ExpectActivation(main_);
            main_->raise();
            main_->activateWindow();
        }
    } else if (p == "Raise") {
        if (main_ && main_->isVisible()) {
            if (main_->isMinimized()) main_->showNormal();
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
            // A window shown modal is made modal before it first shows (see
            // ModalBeforeShowing), so it is mapped once: hidden and shown
            // again at once, it could stay unmapped on an X desktop while
            // it held every other window of the program. Only a window
            // already up when it turns modal goes through that. Once shown
            // it is put in front, where the user can answer it.
            if (main_->windowModality() != Qt::ApplicationModal) {
                const bool shown = main_->isVisible();
                if (shown) main_->hide();
                main_->setWindowModality(Qt::ApplicationModal);
                if (shown) main_->show();
            }
            if (main_->isVisible()) {
                main_->raise();
                if (!main_->isActiveWindow()) {
                    View::Instance().ExpectActivation(main_);
                    main_->activateWindow();
                }
            }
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
        if (auto* m = dynamic_cast<ui::Menu*>(c); m && IsMenuPeer(m->GetPeer())) m->AttachPeer(nullptr);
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

}  // namespace gui
