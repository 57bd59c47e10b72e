// Every dialog the user opens from the main window's menus, its toolbar,
// its favourites pane and the drop target, on the desktop view: each holds
// what it shows (dialog_fit.h), on each of its tabs, and the progress line
// a run shows later too. So does the main window with its record window,
// and so do they all, within the screen, on a desktop scaled to twice its
// size (a 1400 by 1000 screen, 700 by 500 of its own), on one whose font
// is 14 points large, and on one that is both; each of those runs in a
// process of its own, as its Qt application is made for its desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/settings.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "desktop_fixture.h"
#include "dialog_fit.h"
#include "main_window_start.h"
#include "own_process.h"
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
    // Every dialog, in the order the user meets them.
    void OpenEveryDialog(mainwin::Form1Form& f) {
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
    }
    // The main window as it opened, each of its controls within it, and the
    // record window within its workspace.
    void LookAtTheMainWindow(mainwin::Form1Form& f) {
        LaidOut(f);
        // The header laid out for the width the window was given.
        SettleUntil([&] { return !f.Timer23.Enabled(); }, 5000);
        SettleStep();
        for (const std::string& s : FitFaults(f))
            // The main window's own controls and its bars; its docked boxes
            // fill it as it is.
            found.push_back(s);
        QMdiArea* area = gui::View::Instance().MdiArea();
        child::frmChildForm* record = child::ActiveChild();
        QWidget* sub = record ? gui::View::Instance().WindowOf(*record) : nullptr;
        if (!area || !sub || !area->viewport()->rect().contains(sub->geometry()))
            found.push_back("the record window at " + (sub ? std::to_string(sub->x()) + "," + std::to_string(sub->y()) + " " +
                                                              std::to_string(sub->width()) + "x" + std::to_string(sub->height())
                                                        : std::string("(none)")) +
                            " lies outside its workspace of " +
                            (area ? std::to_string(area->viewport()->width()) + "x" + std::to_string(area->viewport()->height())
                                  : std::string("(none)")));
    }
    void ExpectNoneFound() {
        std::string list;
        for (const std::string& s : found) list += "\n  " + s;
        EXPECT_TRUE(found.empty()) << found.size() << " found:" << list;
    }
    std::vector<std::string> found;
};

TEST_F(DialogsFit, EveryDialogHoldsWhatItShows) {
    mainwin::Form1Form& f = StartProgram(true);
    OpenEveryDialog(f);
    ExpectNoneFound();
    Exit(true);
}

// The desktops a process of its own plays (kDesktop names which).
constexpr char kDesktop[] = "ENOTRA_TEST_FIT_DESKTOP";

TEST_F(DialogsFit, OnEveryDesktopEveryWindowOpensWithinTheScreenWithAllItsControls) {
    if (!std::getenv(kDesktop)) GTEST_SKIP() << "played by DesktopsFit";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    mainwin::Form1Form& f = StartProgram(true);
    LookAtTheMainWindow(f);
    SaveShot(gui::View::Instance().WindowOf(f)->grab().toImage(),
             QString("main_window_%1.png").arg(std::getenv(kDesktop)));
    // A window stored larger than this screen (at another scale, or on a
    // larger screen) opens within it, fitted.
    Exit(true);
    SaveSettings("Form1", {{"Height", std::to_string(static_cast<int>(screen.height() * 30))},
                           {"Width", std::to_string(static_cast<int>(screen.width() * 30))},
                           {"Top", "-600"},
                           {"Left", std::to_string(static_cast<int>(screen.width() * 15))}});
    mainwin::Form1Form& again = StartProgram(false);
    LookAtTheMainWindow(again);
    OpenEveryDialog(again);
    ExpectNoneFound();
    Exit(true);
}

// The plays, each in its process.
TEST(DesktopsFit, TwiceTheScaleAFontOf14PointsAndBoth) {
    struct Desktop {
        const char* name;
        std::vector<std::pair<QString, QString>> env;
    } desktops[] = {
        {"scaled", {{"QT_SCALE_FACTOR", "2"}}},
        {"font", {{"ENOTRA_TEST_DESKTOP_FONT_POINTS", "14"}}},
        {"scaled_font", {{"QT_SCALE_FACTOR", "2"}, {"ENOTRA_TEST_DESKTOP_FONT_POINTS", "14"}}},
    };
    for (const Desktop& d : desktops) {
        QProcessEnvironment env;
        env.insert(kDesktop, d.name);
        env.insert("QT_QPA_PLATFORM", OffscreenScreen(1400, 1000));
        for (const auto& [k, v] : d.env) env.insert(k, v);
        const CaseRun run =
            RunCaseInItsOwnProcess("DialogsFit.OnEveryDesktopEveryWindowOpensWithinTheScreenWithAllItsControls", env);
        EXPECT_TRUE(run.passed) << d.name << ":\n" << run.output;
    }
}

}  // namespace
}  // namespace programtest
