// A control's peer: its widget in step with the model. It stands below
// the form's peer, which makes it and keeps it: what it asks of the window
// it stands in goes through ControlHost, which the form's peer answers.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string_view>

#include "platform/ui/control.h"
#include "platform/ui/data_object.h"

namespace gui {

class ControlPeer;

// What a control's peer asks of the window it stands in: the client area
// that takes the focus its control gives up, the layout of the docked
// controls when one moves or shows, and to forget the peer once its control
// is gone.
class ControlHost {
public:
    virtual QWidget* Client() const = 0;
    virtual void LayoutClient() = 0;
    virtual void Forget(ControlPeer* peer) = 0;

protected:
    ~ControlHost() = default;
};

// The base of every control's peer: the widget, its place in twips, the
// common properties (visible, enabled, font, colours, tool tip, pointer,
// focus, drop mode) and the common input (mouse, keys, focus, drops).
class ControlPeer : public QObject, public ui::Peer {
    Q_OBJECT
public:
    ControlPeer(ui::Control& control, ControlHost& form);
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
    ControlHost* form_;
    QPointer<QWidget> widget_;
    bool dblClicked_ = false;
    bool pressed_ = false;
    DragPress dragPress_ = DragPress::None;
    QPoint pressPos_;
    ui::DataObject dragData_;  // what is dragged over the control now
};

}  // namespace gui
