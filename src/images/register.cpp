#include "images/register.h"

#include "app/capture_state.h"
#include "child/main_hooks.h"
#include "db/recstore.h"
#include "images/attach.h"
#include "images/explorer.h"
#include "images/form3.h"
#include "images/image_list.h"
#include "images/image_state.h"
#include "images/open_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace images {

void Register() {
    mainwin::Hooks& h = mainwin::Links();
    // The viewer stays in front of the main window, which owns it.
    h.ShowImageViewer = [] { Form3->Show(ui::vbModeless, mainwin::Form1.IfLoaded()); };
    h.SetImageButtonState = [](long doc) { SetImageButtonState(static_cast<std::int32_t>(doc)); };
    h.cmdExplore_Click = [] {
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) MainOpenImage().ParentForm(f->hWnd());
        cmdExplore_Click();
    };
    // The address bar opens a folder in the explorer: mode 1, the folder
    // remembered, the dialog started where the box said.
    h.ExploreFolder = [](const std::string& folder, const std::string& startDir) {
        giExploreMode = 1;
        SaveInitDir(folder);
        gsOpenStartDir = startDir;
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) MainOpenImage().ParentForm(f->hWnd());
        cmdExplore_Click();
    };
    h.cmdExplore_MouseDown = [](int b, int s, float x, float y) { cmdExplore_MouseDown(b, s, x, y); };
    h.cmdExplore_MouseMove = [](int b, int s, float x, float y) { cmdExplore_MouseMove(b, s, x, y); };

    records::Others().UpdateImages = [] { UpdateImages(); };
    child::Main().UpdateImages = [] { UpdateImages(); };

    ImageAttachHooks& a = ImageAttach();
    a.AddWebImage = [](const std::string& path) { AddWebImage(path); };
    a.AddDiskImage = [](const std::string& path) { AddDiskImage(path); };
}

}  // namespace images
