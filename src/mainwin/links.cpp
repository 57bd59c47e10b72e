#include "mainwin/links.h"

#include <optional>

#include "app/boxes.h"
#include "app/uistate.h"
#include "mainwin/flags.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace mainwin {

namespace {
bool ended = false;
std::optional<WorkArea> workArea;
}  // namespace

DatabaseLink& Database() {
    static DatabaseLink link;
    return link;
}

Hooks& Links() {
    static Hooks hooks;
    return hooks;
}

ChildLink& Children() {
    static ChildLink link;
    return link;
}

int ActiveSlot() {
    ui::MDIForm* frame = ui::TheMDIForm();
    ui::Form* child = frame ? frame->ActiveForm() : nullptr;
    if (!child) return 0;
    try {
        return vb::CInt(child->Tag());
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

WorkArea CurrentWorkArea() {
    if (workArea) return *workArea;
    return WorkArea{0, 0, ui::Screen().WidthPx(), ui::Screen().HeightPx()};
}

void SetWorkArea(const WorkArea& area) { workArea = area; }

void EndNow() {
    ended = true;
    if (Links().EndProgram) {
        Links().EndProgram();
        return;
    }
    // Nothing more runs of the program: its windows go without their
    // unload handlers.
    try {
        ui::EndAllForms();
    } catch (...) {
        app::PassOver();
    }
}

bool ProgramEnded() { return ended; }

void ProgramRunsAgain() {
    ended = false;
    // What the last run left raised for its own end: this run offers its
    // drop-target hint once again and has no navigation under way.
    gbDropHintShown = false;
    IsNavigating = false;
    gsLastNav.clear();
    // The image viewer's close holds navigations back until Timer21; a
    // close the last run made does not hold back this one's.
    gbImageViewerClosed = false;
}

}  // namespace mainwin
