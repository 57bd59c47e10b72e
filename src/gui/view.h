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

class ControlPeer;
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

// The base of every control's peer: the widget, its place in twips, the
// common properties (visible, enabled, font, colours, tool tip, pointer,
// focus, drop mode) and the common input (mouse, keys, focus, drops).
class ControlPeer : public QObject, public ui::Peer {
    Q_OBJECT
public:
    ControlPeer(ui::Control& control, FormPeer& form);
    ~ControlPeer() override;

    // Makes the widget in `parent` and shows the model's state.
    void Create(QWidget* parent);
    QWidget* Widget() const { return widget_; }
    ui::Control* Model() const { return control_; }
    // Where controls contained in this one go.
    virtual QWidget* ChildArea() const { return widget_; }
    // Whether the control's widget is shown as the model says now.
    virtual bool ShownInModel() const;
    void ApplyVisible();
    // Before the widget is hidden or disabled: the focus it holds stays on
    // its own form.
    void KeepFocusOnItsForm();

    void Changed(const ui::Change& change) override;
    void Detached() override;
    // Whether the control fills its area with its BackColor; a control that
    // does not (a check box, a transparent label) shows its container's.
    virtual bool DrawsItsBackColor() const { return true; }
    // The colour drawn behind the control's text.
    std::int32_t ShownBehind() const;
    // The text and background colours again, after what shows behind the
    // control changed (its container's or its form's background).
    void ApplyColours() { ApplyCommon("ForeColor"); }

protected:
    virtual QWidget* Make(QWidget* parent) = 0;
    // The type's own properties: "" means all of them.
    virtual void Apply(const ui::Change& change) {}
    // A key press the model took: the widget shows the result. Keys the
    // model leaves alone (scrolling a list) go on to the widget when this
    // answers true.
    virtual bool PassKeyToWidget(int keyCode, int shift) const;
    // A click released on the widget (after MouseDown and MouseUp).
    virtual void Clicked();
    // Whether mouse presses go on to the widget (buttons draw their press,
    // text boxes place the caret); false when the peer takes them itself.
    virtual bool PassMouseToWidget() const { return true; }
    // The widget handles a double click first (an editor selects the word
    // under the pointer), and the program hears of it after.
    virtual bool DblClickAfterWidget() const { return false; }
    // What a left press at `p` is to the control's automatic drag: no start
    // of one, a start that the widget sees too, or a start that is the
    // drag's alone (a text box keeps the selection that the drag carries).
    enum class DragPress { None, Shared, Own };
    virtual DragPress PressForDrag(QPoint p) const { return DragPress::Shared; }
    // A press that was the drag's alone came back up without a drag: what a
    // plain click there does (a text box puts its caret there).
    virtual void PressWithoutDrag(QPoint p) {}
    // A drop that the control takes by itself lands at `p` (a text box
    // inserts it there).
    virtual void DropAt(QPoint p) {}
    // Extra objects whose input counts as the control's (a combo's edit, a
    // list's viewport).
    void Watch(QObject* object);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyCommon(std::string_view property);
    void ApplyGeometry();
    QPoint ToWidget(QObject* watched, QPoint pos) const;

    ui::Control* control_;
    FormPeer* form_;
    QPointer<QWidget> widget_;
    bool dblClicked_ = false;
    bool pressed_ = false;
    DragPress dragPress_ = DragPress::None;
    QPoint pressPos_;
    ui::DataObject dragData_;  // what is dragged over the control now
};

// A form's window and the peers of its controls.
class FormPeer : public QObject, public ui::Peer {
    Q_OBJECT
public:
    explicit FormPeer(ui::Form& form);
    ~FormPeer() override;

    void Build();
    ui::Form* Model() const { return form_; }
    QWidget* Window() const;
    QWidget* Client() const { return client_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    QMdiSubWindow* SubWindow() const { return sub_; }
    QMainWindow* MainWindow() const { return main_; }
    ControlPeer* PeerOf(const ui::Control* c) const;
    // The peer whose widget this is, or null.
    ControlPeer* PeerOfWidget(const QWidget* w) const;
    void Forget(ControlPeer* p);
    // Places the MDI client area beside the docked bars.
    void LayoutClient();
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
