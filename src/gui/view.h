// The desktop view: real Qt widgets for the forms and controls of the ui
// model. Installed once, it hears of every form as the form shows and gives
// it a window, and every control of it a widget, all generic per control
// type: no form has view code of its own.
//
// Both ways in step: a change in the model reaches the widget with the view
// marked as applying it, so that the signals it causes are not taken for
// user input; what the user does reaches the model through the control's
// User* input path, so the program's events fire as the model defines them.
// Key presses on a control go to the model, which edits the text, moves the
// selection and runs shortcuts and Tab; the widget then shows the result.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPoint>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "gui/control_peer.h"
#include "platform/ui/control.h"
#include "platform/ui/data_object.h"
#include "platform/ui/form.h"

class QDrag;
class QWidget;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QMenu;

namespace ui {
class Menu;
}

namespace gui {

class FormPeer;

class View : public QObject {
    Q_OBJECT
public:
    static View& Instance();

    // Starts showing forms: the screen's size and twips per pixel are taken
    // from the primary screen, and every form shown from now on gets a window.
    // Forms already visible are attached at once.
    void Install();
    // Stops: the windows go, the forms keep running headless.
    void Uninstall();
    bool Installed() const { return installed_; }

    // The window of a form (a QMainWindow for a top-level form, the
    // QMdiSubWindow of an MDI child), its client area, and a control's widget;
    // null when not shown.
    QWidget* WindowOf(const ui::Form& form) const;
    // Whether `window` is the window of one of the program's forms (not a
    // box or dialog of the desktop's own).
    bool ShowsForm(const QWidget* window) const;
    QWidget* ClientOf(const ui::Form& form) const;
    QWidget* WidgetOf(const ui::Control& control) const;
    QMdiArea* MdiArea() const;

    // While a model change is applied to the widgets.
    bool Applying() const { return applying_ > 0; }
    struct Applier {
        Applier() { ++Instance().applying_; }
        ~Applier() { --Instance().applying_; }
    };

    // For the peers.
    void Attach(ui::Form& form);
    void Forget(FormPeer* peer);
    FormPeer* PeerOf(const ui::Form& form) const;
    // The control (or, with `form` set and no control, the form) under a
    // point of the screen, and the point in its own pixels; null when the
    // point is over no window of the program.
    ui::Control* ControlAt(QPoint global, QPoint& local, ui::Form** form = nullptr) const;
    // The top-level window the model last made active, until Qt confirms it.
    void ExpectActivation(QWidget* window) { expected_ = window; }
    QWidget* ExpectedActivation() const { return expected_; }

    // The drag session a control's drag runs in: the desktop's own by
    // default. The offscreen platform has none (its drags end at once), so a
    // test of a drag puts the user's pointer path in its place; it answers
    // the action the drop took.
    using DragSession = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed)>;
    void SetDragSession(DragSession session) { dragSession_ = std::move(session); }
    Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed);

private:
    DragSession dragSession_;
    bool installed_ = false;
    int applying_ = 0;
    std::map<const ui::Form*, FormPeer*> forms_;
    QPointer<QWidget> expected_;
};

// A form's window and the peers of its controls.
class FormPeer : public QObject, public ui::Peer, public ControlHost {
    Q_OBJECT
public:
    explicit FormPeer(ui::Form& form);
    ~FormPeer() override;

    void Build();
    ui::Form* Model() const { return form_; }
    QWidget* Window() const;
    QWidget* Client() const override { return client_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    QMdiSubWindow* SubWindow() const { return sub_; }
    QMainWindow* MainWindow() const { return main_; }
    ControlPeer* PeerOf(const ui::Control* c) const;
    // The peer whose widget this is, or null.
    ControlPeer* PeerOfWidget(const QWidget* w) const;
    void Forget(ControlPeer* p) override;
    // Places the MDI client area beside the docked bars.
    void LayoutClient() override;
    // The menu bar again (menus changed, another child active).
    void RebuildMenus();
    // The same when the loop next runs, unless the bar is built again before.
    void RebuildMenusSoon();

    void Changed(const ui::Change& change) override;
    void Detached() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlPeer* EnsurePeer(ui::Control* c);
    void ApplyGeometry();
    // A top-level window at `want` (its frame's corner, its inside's size)
    // moved and made smaller as far as its frame must stay within the
    // screen's free area.
    QRect FitToScreen(const QRect& want) const;
    QMargins FrameMargins() const;
    void PlaceOverOwner();
    void ModalBeforeShowing();
    void ApplyCaption();
    void ApplyLook();
    void Teardown();
    void ChildActivatedByUser(QMdiSubWindow* sub);

    ui::Form* form_;
    QPointer<QMainWindow> main_;
    QPointer<QMdiSubWindow> sub_;
    QPointer<QWidget> client_;
    QPointer<QMdiArea> mdiArea_;
    std::map<const ui::Control*, ControlPeer*> peers_;
    bool menusPending_ = false;
    int menusBuilt_ = 0;  // how many times the bar was built
    bool tearingDown_ = false;
    bool pressed_ = false;
    bool placed_ = false;  // its first showing has chosen where it stands
    bool fitting_ = false;  // the form is told the size its window was fitted to
    bool userMoving_ = false;  // the form is told where the user moved its window
    Qt::WindowStates statesBeforeRemake_;  // a top-level window's states while the desktop makes it anew
    ui::DataObject dragData_;  // what is dragged over the form's surface now
};

// Peers of menus: the QAction of a menu item, kept in step; the menu bar
// and popups are built by the form peer and the services.
void AddMenuItems(QWidget* target, const std::vector<ui::Menu*>& items, bool popup);
// The peer of a control of that type; null for controls without a widget
// (timers, image lists, common dialogs, menus).
std::unique_ptr<ControlPeer> MakeControlPeer(ui::Control& control, FormPeer& form);

}  // namespace gui
