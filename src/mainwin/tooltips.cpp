/*
 * Runs through the tree, the toolbar and then the form's controls, skipping the kinds HasTip rules
 * out; Tag is only read here, so the tips can be switched off and on repeatedly.
 */
#include "mainwin/tooltips.h"

#include <set>
#include <string>

#include "app/text.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// Controls of the kinds that carry no tip of their own.
bool HasTip(const ui::Control& c) {
    static const std::set<std::string> none = {"Menu",  "Timer", "ImageList", "CommonDialog",
                                               "Shape", "Line",  "Data"};
    return !none.count(c.TypeName());
}

}  // namespace

void ApplyToolTips(Form1Form& f, bool on) {
    Skip([&] { SetTreeTipStyle(f.TreeView1.hWnd(), on ? "on" : "off"); });
    Skip([&] {
        f.Toolbar1.ShowTips(on);
        f.Toolbar1.Refresh();
    });
    for (ui::Control* c : f.Controls()) {
        if (!HasTip(*c)) continue;
        Skip([&] {
            if (!on) {
                c->ToolTipText("");
                return;
            }
            const std::string tag = vb::ToText(c->Tag());
            // A blank Tag leaves the control's present tip alone; the trimmed text is only tested,
            // the tip gets the tag untrimmed.
            if (!vb::Trim(tag).empty()) c->ToolTipText(tag);
        });
    }
}

}  // namespace mainwin
