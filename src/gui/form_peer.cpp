#include "gui/view.h"

#include <QAction>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPlatformSurfaceEvent>
#include <QPainter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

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
// How much more the desktop's frame of an MDI child takes than the form's
// own reckoning of its border and caption (its Width less its ScaleWidth):
// measured once the child's inside is laid out, nothing until then. The
// child's window is made that much larger, so that its inside is the
// form's scale area, where its controls are laid out.
QSize FrameExtra(const QWidget* sub) { return sub ? sub->property("enotraFrameExtra").toSize() : QSize(); }

// The child's window where its form stands, its frame's extra added.
void PlaceChild(QWidget* sub, ui::Form& form) {
    const QSize extra = FrameExtra(sub);
    QRect r(ToPx(form.Left()), ToPx(form.Top()), ToPx(form.Width()) + extra.width(),
            ToPx(form.Height()) + extra.height());
    // A window its form sized to fit the workspace fits it on the desktop
    // too: the desktop's frame, larger than the form's own reckoning of
    // it, carried its right and lower edges past the workspace's. The form
    // learns the size its window was given (once: its change comes back
    // here to be placed).
    static bool fitting = false;
    auto* mdiSub = qobject_cast<QMdiSubWindow*>(sub);
    const ui::MDIForm* frame = ui::TheMDIForm();
    QMdiArea* area = mdiSub ? mdiSub->mdiArea() : nullptr;
    float width = form.Width(), height = form.Height();
    if (area && frame && !fitting) {
        // What shows of the workspace: inside its own frame. The form's
        // reckoning does not know that frame, nor the child's, and rounds.
        const QSize room = area->viewport()->size();
        const QSize slack = QSize(2, 2) + extra + (area->size() - room);
        const int overW = r.right() + 1 - room.width(), overH = r.bottom() + 1 - room.height();
        // (The start's nudge of a twip or twenty to have the page drawn is
        // within that too.)
        if (overW > 0 && overW <= slack.width() &&
            form.Left() + form.Width() <= frame->ScaleWidth() + ToTwips(slack.width()))
            width = ToTwips(room.width() - r.x() - extra.width());
        if (overH > 0 && overH <= slack.height() &&
            form.Top() + form.Height() <= frame->ScaleHeight() + ToTwips(slack.height()))
            height = ToTwips(room.height() - r.y() - extra.height());
    }
    if (width != form.Width() || height != form.Height()) {
        fitting = true;
        try {
            form.Move(form.Left(), form.Top(), width, height);
        } catch (const vb::Error&) {
            // A form that may not be sized now keeps its own reckoning.
        }
        fitting = false;
        r.setSize(QSize(ToPx(form.Width()) + extra.width(), ToPx(form.Height()) + extra.height()));
    }
    sub->setGeometry(r);
}

// Once the child's window has laid out its inside: the frame the desktop
// draws around it, against the form's own border and caption; when it
// differs from what the window was sized with, the window is sized again.
void MeasureFrameLater(FormPeer* peer) {
    QWidget* sub = peer ? peer->Window() : nullptr;
    if (!sub || sub->property("enotraMeasuring").toBool()) return;
    sub->setProperty("enotraMeasuring", true);
    QMetaObject::invokeMethod(peer, [peer = QPointer<FormPeer>(peer)] {
        ui::Form* form = peer ? peer->Model() : nullptr;
        QWidget* sub = form ? peer->Window() : nullptr;
        QWidget* client = form ? peer->Client() : nullptr;
        if (!sub || !client) return;
        sub->setProperty("enotraMeasuring", false);
        if (!sub->isVisible() || form->WindowState() != ui::vbNormal) return;
        const QSize own(ToPx(form->Width() - form->Form::ScaleWidth()), ToPx(form->Height() - form->Form::ScaleHeight()));
        const QSize extra = sub->size() - client->size() - own;
        if (extra == FrameExtra(sub)) return;
        sub->setProperty("enotraFrameExtra", extra);
        View::Applier applying;
        PlaceChild(sub, *form);
    }, Qt::QueuedConnection);
}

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

void FormPeer::ApplyCaption() {
    QWidget* w = Window();
    if (!w) return;
    // The caption (or a notice in its place) as the title bar shows it.
    w->setWindowTitle(TitleBarText(form_->ShownCaption()));
    QPixmap icon = ToPixmap(form_->Icon());
    if (!icon.isNull()) w->setWindowIcon(QIcon(icon));
}

void FormPeer::ApplyLook() {
    if (client_) {
        client_->setFont(ToShownFont(form_->Font()));
        client_->setAcceptDrops(form_->OLEDropMode() != ui::vbOLEDropNone);
        if (form_->MousePointer() == ui::vbDefault) client_->unsetCursor();
        else client_->setCursor(ToCursor(form_->MousePointer(), form_->MouseIcon()));
        client_->setEnabled(form_->Enabled());
        client_->update();
    }
    if (mdiArea_) mdiArea_->setBackground(ToColor(form_->BackColor()));
    if (QWidget* w = Window()) {
        Qt::WindowFlags f = w->windowFlags();
        if (main_) {
            f.setFlag(Qt::WindowStaysOnTopHint, form_->TopMost());
            f.setFlag(Qt::WindowMinimizeButtonHint, form_->MinButton());
            f.setFlag(Qt::WindowMaximizeButtonHint, form_->MaxButton());
            f.setFlag(Qt::WindowContextHelpButtonHint, form_->WhatsThisButton());
            const Qt::WindowType type = w->windowType();
            if (form_->ToolWindow() && type != Qt::Tool) f = (f & ~Qt::WindowType_Mask) | Qt::Tool;
            else if (!form_->ToolWindow() && type == Qt::Tool) f = (f & ~Qt::WindowType_Mask) | Qt::Window;
        }
        // Without a caption the window keeps its border: the desktop is
        // asked for the frame's own hints, the caption and the buttons it
        // holds left out. A window of the program's own without a minimise
        // or maximise button is offered none by the window manager either
        // (which otherwise gives every window all three), and keeps the
        // size its layout gives it; it always keeps its close button.
        const bool ownButtons = main_ && !form_->IsMDIForm() && (!form_->MinButton() || !form_->MaxButton());
        if (!form_->Titlebar()) {
            f |= Qt::CustomizeWindowHint;
            f &= ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
            w->setProperty("enotraNoCaption", true);
        } else if (ownButtons) {
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            w->setProperty("enotraNoCaption", false);
        } else if (w->property("enotraNoCaption").toBool() || f.testFlag(Qt::CustomizeWindowHint)) {
            f &= ~Qt::CustomizeWindowHint;
            w->setProperty("enotraNoCaption", false);
        }
        if (f != w->windowFlags()) {
            bool shown = w->isVisible();
            w->setWindowFlags(f);
            if (shown) w->show();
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
        PlaceChild(sub_, *form_);
        MeasureFrameLater(this);
    } else {
        // The client area is the form's scale area; the menu bar comes on top.
        int cw = ToPx(form_->Form::ScaleWidth());
        int ch = ToPx(form_->Form::ScaleHeight());
        // A window of the program's own (a dialog, a tool window) is at
        // least as large as what it shows: the sizes its form was drawn
        // with assumed another system's frame, and this desktop's frame
        // and fonts would cut its lower and right controls off.
        if (!form_->IsMDIForm() && form_->BorderStyle() != ui::vbBSNone) {
            // What the form places itself: docked bars follow the window.
            QRect content;
            for (const auto& [c, p] : peers_) {
                QWidget* w = p->Widget();
                if (w && !w->isHidden() && !c->Container() && c->Align() == ui::vbAlignNone &&
                    w->parentWidget() == client_)
                    content |= w->geometry();
            }
            if (!content.isEmpty()) {
                cw = std::max(cw, content.right() + 1 + std::clamp(content.left(), 2, 12));
                ch = std::max(ch, content.bottom() + 1 + std::clamp(content.top(), 2, 12));
            }
            // Wide enough for the window manager to show its title whole.
            if (form_->Titlebar())
                cw = std::max(cw, TitleBarWidth(TitleBarText(form_->Caption())));
        }
        int menu = main_->menuBar()->isVisibleTo(main_) ? main_->menuBar()->sizeHint().height() : 0;
        const QRect at(ToPx(form_->Left()), ToPx(form_->Top()), std::max(1, cw), std::max(1, ch + menu));
        const QRect fitted = FitToScreen(at);
        main_->move(fitted.topLeft());
        main_->resize(fitted.size());
        if (fitted != at && !fitting_) {
            // The form learns the place and size its window was given, as
            // when the user had made them so: its layout follows the window.
            // Only what the screen took off its own size counts (a dialog
            // grown for its controls is larger than its form's reckoning).
            fitting_ = true;
            try {
                const int ownWidth = ToPx(form_->Form::ScaleWidth()), ownHeight = ToPx(form_->Form::ScaleHeight()) + menu;
                const float w = form_->Width() - ToTwips(std::max(0, ownWidth - fitted.width()));
                const float h = form_->Height() - ToTwips(std::max(0, ownHeight - fitted.height()));
                form_->Move(ToTwips(fitted.x()), ToTwips(fitted.y()), w, h);
            } catch (const vb::Error&) {
                // A form that may not be moved now keeps its own reckoning.
            }
            fitting_ = false;
        }
    }
}

QMargins FormPeer::FrameMargins() const {
    // What the window manager draws around a top-level window, as it drew
    // it around the last one shown; a common frame until one has been.
    static QMargins known(4, 30, 4, 4);
    if (main_ && main_->isVisible()) {
        const QRect frame = main_->frameGeometry(), inside = main_->geometry();
        if (frame != inside)
            known = QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                             frame.bottom() - inside.bottom());
    }
    return known;
}

QRect FormPeer::FitToScreen(const QRect& want) const {
    // Every window opens within the screen, its frame with it, however large
    // a size it was given or stored (a screen now smaller, a larger scale
    // or font than it was laid out at): a window beyond the screen's edge
    // cannot be seen, moved or closed. A size that fits, and its place
    // where the window stays whole, are kept as they are.
    QScreen* screen = main_ ? main_->screen() : nullptr;
    if (const QScreen* at = QGuiApplication::screenAt(want.center())) screen = const_cast<QScreen*>(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return want;
    // `want` is placed as a window is moved (by its frame's corner) and
    // sized as it is resized (its inside).
    const QMargins m = FrameMargins();
    const QRect area = screen->availableGeometry();
    const int frameW = m.left() + m.right(), frameH = m.top() + m.bottom();
    if (area.width() <= frameW || area.height() <= frameH) return want;
    QRect r = want;
    r.setWidth(std::min(r.width(), area.width() - frameW));
    r.setHeight(std::min(r.height(), area.height() - frameH));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width() - frameW));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height() - frameH));
    return r;
}

void FormPeer::ModalBeforeShowing() {
    if (main_ && form_->ShowingModal() && !main_->isVisible() && main_->windowModality() != Qt::ApplicationModal)
        main_->setWindowModality(Qt::ApplicationModal);
}

void FormPeer::PlaceOverOwner() {
    // A window of the program's own that its code does not place (at the
    // top left corner, where a new form stands) opens where desktop dialogs
    // do: centred over its owner, or over the main window, inside the
    // screen that shows it. The place is the form's from then on.
    if (placed_ || !main_ || form_->IsMDIForm() || form_->MDIChild()) return;
    placed_ = true;
    if (form_->StartUpPosition() == 0 || form_->WindowState() != ui::vbNormal) return;
    if (form_->Left() != 0 || form_->Top() != 0) return;
    QWidget* over = nullptr;
    ui::Form* owner = form_->Owner();
    if (!owner || owner == form_) owner = ui::TheMDIForm();
    if (form_->StartUpPosition() != 2 && owner && owner != form_)
        if (FormPeer* op = View::Instance().PeerOf(*owner)) over = op->Window();
    if (over && (!over->isVisible() || over == main_)) over = nullptr;
    if (over && !over->isWindow()) over = over->window();
    QScreen* screen = over ? over->screen() : main_->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect around = over ? over->frameGeometry() : area;
    const QSize size = main_->size();
    QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    try {
        form_->Move(ToTwips(at.x()), ToTwips(at.y()));
    } catch (const vb::Error&) {
        // A form that may not be moved now keeps the place it has.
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
    const bool resized = mdiArea_->geometry().size() != r.size();
    mdiArea_->setGeometry(r);
    mdiArea_->lower();
    // Record windows made to fit the workspace fit it as it is now (the
    // workspace of a window fitted to the screen comes out a pixel or two
    // other than its form reckoned).
    if (resized)
        if (auto* mdi = dynamic_cast<ui::MDIForm*>(form_))
            for (ui::Form* child : mdi->Children())
                if (FormPeer* p = View::Instance().PeerOf(*child);
                    p && p->SubWindow() && p->SubWindow()->isVisible() && child->WindowState() == ui::vbNormal) {
                    View::Applier applying;
                    PlaceChild(p->SubWindow(), *child);
                }
}

void FormPeer::RebuildMenusSoon() {
    WhenLoopRuns(this, menusPending_, [this, built = menusBuilt_] {
        if (menusBuilt_ == built) RebuildMenus();
    });
}

void FormPeer::RebuildMenus() {
    if (sub_ || !main_) {
        // A child's menus show in the frame's bar.
        if (ui::MDIForm* mdi = ui::TheMDIForm())
            if (FormPeer* f = View::Instance().PeerOf(*mdi)) f->RebuildMenus();
        return;
    }
    View::Applier applying;
    ++menusBuilt_;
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
            case QEvent::KeyPress: {
                KeyPress kp = ToKeyPress(*static_cast<QKeyEvent*>(e));
                f->UserKey(kp.keyCode, kp.shift, kp.ascii > 0 ? kp.ascii : 0);
                return true;
            }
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
