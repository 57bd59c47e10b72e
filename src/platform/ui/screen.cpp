/*
 * Keeps the program's one screen state, finds the active form and control, and tells the current
 * services when the mouse pointer changes.
 */
#include "platform/ui/screen.h"

#include "platform/ui/form.h"
#include "platform/ui/services.h"

namespace ui {

ScreenObject& Screen() {
    static auto* s = new ScreenObject;
    return *s;
}

Form* ScreenObject::ActiveForm() const {
    Form* w = ActiveWindow();
    if (w && w->IsMDIForm()) {
        // A frame with no active child is itself the answer.
        if (Form* child = static_cast<MDIForm*>(w)->ActiveForm()) return child;
    }
    return w;
}

Control* ScreenObject::ActiveControl() const { return FocusedControl(); }

void ScreenObject::MousePointer(int v) {
    if (mousePointer_ == v) return;
    mousePointer_ = v;
    CurrentServices().MousePointerChanged(v);
}

}  // namespace ui
