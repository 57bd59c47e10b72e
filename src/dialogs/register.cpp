#include "dialogs/register.h"

#include <memory>

#include "app/boxes.h"
#include "db/dbtest.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_prefs.h"
#include "dialogs/frm_reading.h"
#include "dialogs/frm_webtext.h"
#include "dialogs/html_help.h"
#include "dialogs/main_window.h"
#include "dialogs/startup_windows.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/search_dialog.h"

namespace dialogs {

namespace {

ui::Form* Owner() { return mainwin::Form1.IfLoaded(); }

// A reading window: shown beside the main window, or brought forward when
// it is open already.
template <class T>
void ShowBeside(ui::FormRef<T>& form) {
    T& f = *form;
    f.Show(ui::vbModeless, Owner());
    try {
        f.Unminimize();
        f.SetFocus();
    } catch (...) {
        app::PassOver();
    }
}

std::unique_ptr<HTMLHelp>& HelpInstance() {
    static std::unique_ptr<HTMLHelp> help;
    return help;
}

}  // namespace

HTMLHelp& MainWindowHelp() {
    auto& h = HelpInstance();
    if (!h) {
        h = std::make_unique<HTMLHelp>();
        h->CHMFile(h->HHSetHelpFile(1));
        h->HHWindow("Main");
    }
    return *h;
}

void Register() {
    RegisterStartupWindows();
    RegisterHelpViewer();
    HelpInstance().reset();

    mainwin::Hooks& h = mainwin::Links();
    h.ShowPrefs = [] { frmPrefs->Show(ui::vbModal, Owner()); };
    h.ShowAbout = [] { frmAbout1->Show(ui::vbModal, Owner()); };
    h.ShowNotes = [] { ShowBeside(frmNotes); };
    h.ShowTips = [] { ShowBeside(frmTips); };
    h.ShowShortcut = [] { ShowBeside(frmShortcut); };
    h.ShowWebText = [](bool show, const std::string& caption, const std::string* text) {
        if (show) {
            frmWebText->Show(ui::vbModeless, Owner());
            frmWebText->Caption(caption);
        }
        if (text && frmWebText.IsLoaded()) frmWebText->RichTextBox1.Text(*text);
    };
    // The database test's report, read in the program: the desktop may
    // have nothing that opens its file.
    ReportViewer() = [](const std::string& path, const std::string& rtf) {
        const bool opening = !frmWebText.IsLoaded();
        frmWebText->Show(ui::vbModeless, Owner());
        if (opening) CentreOnMainWindow(*frmWebText);
        frmWebText->Caption("  Database Test Report:  " + path);
        frmWebText->RichTextBox1.Locked(true);
        frmWebText->RichTextBox1.TextRTF(rtf);
        try {
            frmWebText->SetFocus();
        } catch (...) {
            app::PassOver();
        }
    };
    h.ShowHelpContents = [] {
        HTMLHelp& help = MainWindowHelp();
        // The help file each time, as the help menu sets it.
        help.CHMFile(help.HHSetHelpFile(1));
        help.HHDisplayContents(Owner() ? Owner()->hWnd() : 0);
    };
    // The search tools' Help buttons: a topic of the program's help.
    mainwin::SearchHelp() = [](const std::string& topic) {
        static HTMLHelp help;
        help.CHMFile(help.HHSetHelpFile(1));
        help.HHWindow("Main");
        help.HHTopicURL(topic);
        help.HHDisplayTopicURL(0);
    };
    h.CloseHelp = [] {
        auto& help = HelpInstance();
        if (!help) return;
        help->HHWndHandle();
        if (gfHelpWindowOpen) help->HHClose();
    };
}

}  // namespace dialogs
