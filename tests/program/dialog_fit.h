// Whether a shown dialog holds what it shows: every control the form places
// itself lies inside the form's inside as the form reckons it (ScaleWidth by
// ScaleHeight), every control in a frame, box or tab control inside that
// container, every control on a tab's page below the row of tabs, and every
// caption and read-only text whole at the desktop's font; and the window
// within the screen.
#pragma once

#include <QAbstractScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/view.h"
#include "main_window_start.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace programtest {

namespace fit {

inline std::string Twips(float l, float t, float w, float h) {
    auto n = [](float v) { return std::to_string(static_cast<long>(v)); };
    return n(l) + "," + n(t) + " " + n(w) + "x" + n(h);
}

// Controls that take no room of their own on the form: the form's menus,
// timers, picture lists and dialogs, and lines (drawn from end to end).
inline bool TakesRoom(const ui::Control& c) {
    const std::string t = c.TypeName();
    return t != "Menu" && t != "Timer" && t != "ImageList" && t != "CommonDialog" && t != "Line" &&
           c.Align() == ui::vbAlignNone;
}

}  // namespace fit

// What `form` cuts off of the controls it shows now, each as
// "<control>: <how>"; empty when it holds them all.
inline std::vector<std::string> FitFaults(const ui::Form& form) {
    std::vector<std::string> out;
    const std::string formName = form.Name();
    auto fault = [&](const ui::Control& c, const std::string& how) { out.push_back(formName + "." + c.Name() + ": " + how); };
    // The model: each shown control inside its container.
    for (ui::Control* c : form.Controls()) {
        if (!fit::TakesRoom(*c) || !c->Visible()) continue;
        const ui::Control* box = c->Container();
        bool shown = true;
        for (const ui::Control *in = c, *up = box; up; in = up, up = up->Container())
            shown = shown && up->Visible() && up->ShowsChild(*in);
        if (!shown) continue;
        const float right = box ? box->Width() : form.ScaleWidth();
        const float bottom = box ? box->Height() : form.ScaleHeight();
        // A band or background laid from one edge past the other fills
        // that way: what lies beyond the edge was never to be seen.
        auto within = [](float from, float size, float room) {
            return (from >= 0 && from + size <= room + 0.5f) || (from <= 0 && from + size >= room);
        };
        if (!within(c->Left(), c->Width(), right) || !within(c->Top(), c->Height(), bottom))
            fault(*c, "lies at " + fit::Twips(c->Left(), c->Top(), c->Width(), c->Height()) + " outside " +
                          (box ? box->Name() : std::string("the form's inside")) + " of " +
                          fit::Twips(0, 0, right, bottom));
    }
    // The desktop: what it shows cut by its window, its frame or its tabs.
    gui::View& view = gui::View::Instance();
    QWidget* window = view.WindowOf(form);
    if (!window || !window->isVisible()) {
        out.push_back(formName + ": the window is not shown");
        return out;
    }
    // The window within the screen's free area, where the user can see,
    // move and close it.
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry(), frame = window->frameGeometry();
        if (!area.contains(frame))
            out.push_back(formName + ": the window at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                          " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                          " lies outside the screen's " + std::to_string(area.width()) + "x" +
                          std::to_string(area.height()));
    }
    for (const std::string& name : ControlsCutOff(form)) out.push_back(formName + "." + name + ": cut by the window");
    for (const std::string& name : CaptionsCutOff(form)) out.push_back(formName + "." + name + ": its caption is cut");
    for (ui::Control* c : form.Controls()) {
        QWidget* w = view.WidgetOf(*c);
        if (!w || !w->isVisible() || !fit::TakesRoom(*c)) continue;
        if (const ui::Control* box = c->Container()) {
            QWidget* outer = view.WidgetOf(*box);
            // A band or background laid from one edge past the other (the
            // header's picture, the browser bar's frame) fills that way.
            auto cut = [](int from, int size, int room) {
                return !(from >= 0 && from + size <= room) && !(from <= 0 && from + size >= room);
            };
            const QRect g = w->geometry();
            if (outer && w->parentWidget() == outer &&
                (cut(g.left(), g.width(), outer->width()) || cut(g.top(), g.height(), outer->height())))
                fault(*c, "cut by " + box->Name() + " on the desktop");
            if (auto* tabs = dynamic_cast<const ui::SSTab*>(box); tabs && outer) {
                auto* bar = outer->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
                if (bar && bar->isVisible() && w->parentWidget() == outer && w->geometry().top() < bar->geometry().bottom() + 1)
                    fault(*c, "lies under the row of tabs of " + box->Name());
            }
        }
        // A read-only text of several lines is read whole, not scrolled.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && c->TypeName() == "TextBox") {
            const auto* t = static_cast<const ui::TextBox*>(c);
            if (t->MultiLine() && t->Locked() && area->verticalScrollBar()->maximum() > 0)
                fault(*c, "its text does not fit (" + std::to_string(area->verticalScrollBar()->maximum()) + " more, " +
                              std::to_string(area->viewport()->height()) + " px shown)");
        }
    }
    return out;
}

// The same on every page of each of its tab controls, `settle` letting each
// page show; each fault once, those of a page other than the one shown
// first with its tab's caption. The tabs are left as they were.
inline std::vector<std::string> FitFaultsOnEveryTab(ui::Form& form, const std::function<void()>& settle) {
    std::vector<std::string> out;
    auto note = [&](const std::string& s) {
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    for (const std::string& s : FitFaults(form)) note(s);
    for (ui::Control* c : form.Controls()) {
        auto* tabs = dynamic_cast<ui::SSTab*>(c);
        if (!tabs || !tabs->Visible()) continue;
        const int was = tabs->Tab();
        for (int t = 0; t < tabs->Tabs(); ++t) {
            if (t == was || !tabs->TabVisible(t)) continue;
            tabs->UserSelectTab(t);
            settle();
            for (const std::string& s : FitFaults(form)) note(s + " (tab \"" + tabs->TabCaption(t) + "\")");
        }
        tabs->UserSelectTab(was);
        settle();
    }
    return out;
}

}  // namespace programtest
