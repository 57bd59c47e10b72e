/*
 * Shows the help pages in a browser window and lets the rest of the program reach that window
 * through the os::HelpViewer interface. Once RegisterHelpViewer has run, a request for a topic
 * comes in at Show, which brings up the form and has it navigate to the page. The form restores
 * its geometry on loading and saves it on unloading.
 */
#include "dialogs/frm_help.h"

#include <memory>

#include "app/boxes.h"
#include "app/geometry.h"
#include "dialogs/local_page.h"
#include "platform/os/help.h"
#include "platform/ui/screen.h"

ui::FormRef<frmHelpForm> frmHelp;

frmHelpForm::frmHelpForm() : ui::Form("frmHelp"), WebBrowser1(this, "WebBrowser1") {
    Caption(" eNotra Help");
    BorderStyle(ui::vbSizable);
    Move((ui::Screen().Width() - 10200) / 2, (ui::Screen().Height() - 7800) / 2, 10200, 7800);
    dialogs::KeepToLocalPages(WebBrowser1);
}

void frmHelpForm::Form_Load() {
    try {
        RestoreFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
    KeyPreview(true);
    // Called by hand so that the browser fills the window at its restored size, even if the
    // restore raised no resize.
    Form_Resize();
}

void frmHelpForm::Form_Resize() {
    try {
        WebBrowser1.Move(0, 0, ScaleWidth(), ScaleHeight());
    } catch (...) {
        app::PassOver();
    }
}

void frmHelpForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == 27) Unload();
}

void frmHelpForm::Form_Unload(int&) {
    try {
        SaveFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
}

void frmHelpForm::ShowTopic(const std::string& folder, const std::string& topic) {
    const std::string page = folder + "/" + (topic.empty() ? dialogs::kHelpContents : topic);
    WebBrowser1.Navigate(dialogs::ProgramPageAddress(page));
}

namespace dialogs {

namespace {

class HelpWindowViewer : public os::HelpViewer {
public:
    bool Show(const std::string& helpFile, const std::string& topic) override {
        // "folder>window": every window type of the help shows in this one.
        std::string folder = helpFile;
        // Cuts the window name off: "help>main" becomes "help", and a name without ">" stays
        // whole.
        if (const auto w = folder.find('>'); w != std::string::npos) folder.resize(w);
        frmHelpForm& f = *frmHelp;
        f.Show(ui::vbModeless);
        f.ShowTopic(folder, topic);
        f.Unminimize();
        return true;
    }
    void Close() override {
        // IfLoaded gives null for a window that is not loaded, so closing does not bring one up
        // first.
        if (frmHelpForm* f = frmHelp.IfLoaded()) f->Unload();
    }
    bool IsOpen() const override { return frmHelp.IsLoaded(); }
    long Handle() const override {
        frmHelpForm* f = frmHelp.IfLoaded();
        return f ? f->hWnd() : 0;
    }
};

}  // namespace

void RegisterHelpViewer() { os::SetHelpViewer(std::make_shared<HelpWindowViewer>()); }

}  // namespace dialogs
