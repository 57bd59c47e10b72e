// Every dialog the user opens from the main window's menus, its toolbar,
// its favourites pane and the drop target, on the desktop view: each holds
// what it shows (dialog_fit.h), on each of its tabs, and the progress line
// a run shows later too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "desktop_fixture.h"
#include "dialog_fit.h"
#include "main_window_start.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/multi_save.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

class DialogsFit : public MainWindowStart {
protected:
    // The shown form of that name, if any.
    static ui::Form* ShownForm(const std::string& name) {
        for (ui::Form* f : ui::Forms())
            if (f->Name() == name && f->Visible()) return f;
        return nullptr;
    }
    void Look(ui::Form& form) {
        for (const std::string& s : FitFaultsOnEveryTab(form, [this] { SettleStep(); }))
            if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    }
    // A window the user's step opens beside the main window; `more` does
    // what it shows later before it is closed.
    void Modeless(const std::string& name, const std::function<void()>& open,
                  const std::function<void(ui::Form&)>& more = {}) {
        open();
        ui::Form* form = nullptr;
        SettleUntil(
            [&] {
                form = ShownForm(name);
                QWidget* w = form ? gui::View::Instance().WindowOf(*form) : nullptr;
                return w && w->isVisible();
            },
            5000);
        if (!form) {
            found.push_back(name + ": not opened");
            return;
        }
        LaidOut(*form);
        Look(*form);
        if (more) more(*form);
        form->Unload();
        SettleStep();
    }
    // A window the user's step opens modally; `close` ends it as its user
    // does.
    void Modal(const std::string& name, const std::function<void()>& open,
               const std::function<void(ui::Form&)>& close = [](ui::Form& d) { d.Unload(); }) {
        bool seen = false;
        OnModal(name, [&](ui::Form& d) {
            LaidOut(d);
            Look(d);
            seen = true;
            close(d);
        });
        open();
        SettleStep();
        if (!seen) found.push_back(name + ": not opened");
    }
    std::vector<std::string> found;
};

TEST_F(DialogsFit, EveryDialogHoldsWhatItShows) {
    mainwin::Form1Form& f = StartProgram(true);
    // A second record, so that a run has a range to save.
    ChooseMenu(f.mnuEditAddRecord);
    SettleStep();

    Modeless("frmMultipleSaveAs", [&] { ChooseMenu(f.mnuFileMultipleSaveAs); }, [&](ui::Form& form) {
        // A run's progress line, which stays after it.
        auto& d = dynamic_cast<mainwin::frmMultipleSaveAsForm&>(form);
        const std::filesystem::path out = S().Home() / "exported";
        std::filesystem::create_directories(out);
        d.txtFirstRecord.Text("1");
        d.txtLastRecord.Text("2");
        d.txtFileLocation.Text(out.string() + "/");
        AnswerMsgBox(ui::vbOK, "records were saved as");
        d.cmdStartSave.UserClick();
        ASSERT_TRUE(SettleUntil([&] { return W(d.txtSavingFile) && W(d.txtSavingFile)->isVisible(); }, 10000));
        SettleStep();
        EXPECT_FALSE(d.txtSavingFile.Caption().empty());
        Look(d);
    });
    Modeless("frmGoto", [&] { ChooseMenu(f.mnuEditGoto); });
    Modeless("frmMassDelete", [&] { ChooseMenu(f.mnuEditDeleteMultiple); });
    Modeless("frmSearch", [&] { ChooseMenu(f.mnuSearchSearchAll); });
    Modeless("frmFind", [&] { ChooseMenu(f.mnuSearchFindText); });
    Modeless("Form3", [&] { ChooseMenu(f.mnuToolsAddImage); });
    Modeless("frmTips", [&] { ChooseMenu(f.mnuHelpTips); });
    Modeless("frmShortcut", [&] { ChooseMenu(f.mnuHelpShorcutKeys); });
    Modeless("frmNotes", [&] { ChooseMenu(f.mnuHelpBestResults); });
    Modeless("frmHelp", [&] { ChooseMenu(f.mnuHelpContents); });
    Modal("frmPrefs", [&] { ChooseMenu(f.mnuOptionsPreferences); },
          [](ui::Form& d) { static_cast<ui::CommandButton*>(d.FindControl("cmdOK"))->UserClick(); });
    Modal("frmAbout1", [&] { ChooseMenu(f.mnuHelpAbout); },
          [](ui::Form& d) { static_cast<ui::CommandButton*>(d.FindControl("cmdOK"))->UserClick(); });
    Modal("frmEmail", [&] { ChooseMenu(f.mnuToolsEmail); });
    Modal("frmEmailFilter", [&] { ChooseMenu(f.mnuToolsFilter); });
    Modal("frmDateChange", [&] { Click(f.txtDate); });

    // The drop target, from the toolbar.
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    Modeless("form4", [&] { f.Toolbar1.UserClickButton(15); });

    // The favourites pane's new folder: a fresh tree takes its first folder
    // at once, the next one is named in the dialog.
    Click(f.cmdNewTV);
    ASSERT_TRUE(SettleUntil([&] { return f.TreeView1.Nodes().Count() >= 1; }, 5000));
    if (f.TreeView1.EditingNode() && QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    SettleStep();
    Modeless("frmNewNode", [&] { Click(f.cmdNewTV); });

    // Find on the live browser's page.
    testhttp::Server server;
    server.Page("/words.html", "<html><head><title>Words</title></head><body><p>Words to find</p></body></html>");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/words.html");
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* live = child::ActiveChild();
    ASSERT_NE(live, nullptr);
    SettleUntil([&] { return !live->WebBrowser1.Busy() && live->WebBrowser1.LocationName() == "Words"; }, 20000);
    Modeless("frmFindPage", [&] { ChooseMenu(f.mnuSearchFindText); });

    std::string list;
    for (const std::string& s : found) list += "\n  " + s;
    EXPECT_TRUE(found.empty()) << found.size() << " found:" << list;
    Exit(true);
}

}  // namespace
}  // namespace programtest
