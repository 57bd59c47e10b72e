#include "gui/view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "gui/convert.h"
#include "gui/view_internal.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"

namespace gui {

// How much more the desktop's frame of an MDI child takes than the form's
// own reckoning of its border and caption (its Width less its ScaleWidth):
// measured once the child's inside is laid out, nothing until then. The
// child's window is made that much larger, so that its inside is the
// form's scale area, where its controls are laid out.
QSize FrameExtra(const QWidget* sub) { return sub ? sub->property("enotraFrameExtra").toSize() : QSize(); }

namespace {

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

}  // namespace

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

}  // namespace gui
