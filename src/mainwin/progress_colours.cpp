#include "mainwin/progress_colours.h"

#include <string>

#include "app/windows.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/bytes.h"

namespace mainwin {

namespace {

ui::ProgressBar* ProgressBarOf(std::int64_t hwnd) {
    if (hwnd == 0) return nullptr;
    for (ui::Form* form : ui::Forms())
        for (ui::Control* c : form->Controls())
            if (c->hWnd() == hwnd) return dynamic_cast<ui::ProgressBar*>(c);
    return nullptr;
}

}  // namespace

// A bar's fore colour is its filled part; the system colours are what the
// desktop shows for a bar nobody coloured.
void SetPBBarColor(std::int64_t hwnd, std::int32_t colour) {
    Skip([&] {
        if (ui::ProgressBar* bar = ProgressBarOf(hwnd)) bar->ForeColor(colour < 0 ? ui::vbButtonText : colour);
    });
}

void SetPBBackColor(std::int64_t hwnd, std::int32_t colour) {
    Skip([&] {
        if (ui::ProgressBar* bar = ProgressBarOf(hwnd)) bar->BackColor(colour < 0 ? ui::vbButtonFace : colour);
    });
}

bool IsOwnFormClass() {
    Form1Form* f = Form1.IfLoaded();
    if (!f) return false;
    std::string className;
    ReadWindowText(f->hWnd(), 0, className);
    return vb::bytes::EqualsNoCase(className, "ThunderForm");
}

}  // namespace mainwin
