/*
 * Reads the tip file into a list when the form loads and shows one entry at random, then another
 * for each press of the Next Tip button. PickRandomTip chooses the number and DisplayCurrentTip
 * puts that entry in the label. Opening and closing the form both deal with the keyboard focus, so
 * that the user's page can keep it. The window's place is restored on load and saved on unload.
 */
#include "dialogs/frm_tip.h"

#include <chrono>
#include <random>

#include "app/boxes.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "dialogs/main_window.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

ui::FormRef<frmTipForm> frmTip;

frmTipForm::frmTipForm()
    : ui::Form("frmTip"),
      Picture10(this, "Picture10"),
      Label1(this, "Label1", &Picture10),
      lblTipText(this, "lblTipText", &Picture10),
      cmdOK(this, "cmdOK"),
      cmdNextTip(this, "cmdNextTip"),
      cmdCopy(this, "cmdCopy"),
      Label2(this, "Label2"),
      chkLoadTipsAtStartup(this, "chkLoadTipsAtStartup", nullptr, "&Show Tips at Startup") {
    Caption("Tip of the Day");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(ui::RGB(225, 221, 193));
    Move(0, 0, 5415, 3285);
    Picture10.Move(120, 120, 3735, 2715);
    Picture10.BackColor(ui::RGB(255, 255, 255));
    Label1.Caption("Did you know...");
    Label1.Move(240, 120, 3255, 360);
    lblTipText.Move(240, 600, 3255, 1635);
    cmdOK.Caption("&Close");
    cmdOK.Default(true);
    cmdOK.Cancel(true);
    cmdOK.Move(4080, 120, 1215, 375);
    cmdNextTip.Caption("&Next Tip");
    cmdNextTip.Move(4080, 600, 1215, 375);
    cmdCopy.Caption("C&opy Tip");
    cmdCopy.Move(4080, 1080, 1215, 375);
    Label2.Caption("There are now a total  of  46  tips, which are shown randomly.");
    Label2.ForeColor(ui::RGB(0, 0, 128));
    Label2.Move(4080, 1560, 1215, 1200);
    chkLoadTipsAtStartup.Move(120, 2880, 3000, 255);

    cmdNextTip.Click = [this] { PickRandomTip(); };
    cmdCopy.Click = [this] {
        ui::Clipboard().Clear();
        ui::Clipboard().SetText(lblTipText.Caption());
    };
    chkLoadTipsAtStartup.Click = [this] {
        // loading_ is set while Form_Load ticks the box, so a Click raised by that is not saved as
        // the user's choice.
        if (!loading_) SaveSetting("Options", "Show Tips at Startup", std::to_string(chkLoadTipsAtStartup.Value()));
    };
    cmdOK.Click = [this] {
        if (ui::Form* main = ui::FindForm("Form1")) main->Visible(true);
        Unload();
    };
}

void frmTipForm::Form_Load() {
    try {
        RestoreFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
    KeyPreview(true);
    // With no saved setting the default "1" applies, so tips show until the user switches them
    // off.
    if (GetSetting("Options", "Show Tips at Startup", "1") == "0") {
        // The unload is posted because the form is still loading here; the tip file is not read in
        // this case.
        ui::Post([this] { Unload(); });
        return;
    }
    loading_ = true;
    chkLoadTipsAtStartup.Value(1);
    loading_ = false;
    LoadTips(gsAppPath + "/TIPOFDAY.TXT");
}

// Adds to mcolTips without clearing it, so a second call would extend the list. False means that
// no file was found; an empty file still gives true.
bool frmTipForm::LoadTips(const std::string& fileName) {
    if (fileName.empty() || !FileExist(fileName)) return false;
    std::string text = ReadFile(fileName);
    // A line ends at CR, or at CR LF; every line is a tip, blank ones too.
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A lone LF ends a line too.
        if (c == '\r' || c == '\n') {
            mcolTips.push_back(line);
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise add a blank tip after each line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line end; a file that does end in one gets no extra blank tip.
    if (!line.empty()) mcolTips.push_back(line);
    PickRandomTip();
    return true;
}

void frmTipForm::DisplayCurrentTip() {
    if (mcolTips.empty()) return;
    // mlCurrentTip counts from 1, the vector from 0.
    lblTipText.Caption(mcolTips[static_cast<size_t>(mlCurrentTip - 1)]);
}

void frmTipForm::PickRandomTip() {
    static std::mt19937 generator(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> r(0.0, 1.0);
    // The random number stays below 1, so with 46 tips 0.5 gives 23 + 1 = 24 and 0.99 gives 45 + 1
    // = 46. An empty list gives 1, which DisplayCurrentTip passes over. The same tip can come up
    // twice running.
    mlCurrentTip = static_cast<long>(r(generator) * static_cast<double>(mcolTips.size())) + 1;
    DisplayCurrentTip();
}

void frmTipForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == 27) Unload();
}

void frmTipForm::Form_Resize() {
    // The tip opens without taking the focus from the user's work: the
    // current page's browser when it shows, else the status picture.
    try {
        auto& r = app::Startup();
        if (r.ChildBrowserVisible && r.FocusChildBrowser && r.ChildBrowserVisible()) {
            r.FocusChildBrowser();
            return;
        }
    } catch (...) {
        app::PassOver();
    }
    dialogs::FocusStatusPicture();
}

void frmTipForm::Form_Unload(int&) {
    // The steps of the unload have separate try blocks, so a failure in one does not keep the
    // later ones from running.
    try {
        auto& r = app::Startup();
        if (r.Pref && app::PrefIsFalse(r.Pref("Pref19")))
            if (ui::Form* main = ui::FindForm("Form1"))
                if (ui::Control* img = main->FindControl("Image1")) img->Visible(true);
    } catch (...) {
        app::PassOver();
    }
    try {
        Hide();
        SaveFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
    dialogs::ArmFocusReturn("frmTip");
    if (gfUnloading) return;
    // A page still loading in the current child keeps the keyboard.
    try {
        auto& r = app::Startup();
        // Ready state 4 means that the page is complete. The callbacks are tested before they are
        // called, since they may be unset.
        if (r.ChildReadyState && r.ChildBrowserVisible && r.FocusChildBrowser && r.ChildBrowserVisible() &&
            r.ChildReadyState() != 4)
            r.FocusChildBrowser();
    } catch (...) {
        app::PassOver();
    }
}
