// What the user can click on the main window, as the desktop shows it: a
// toolbar button or menu item whose routine is missing shows disabled, and
// one that shows enabled reaches its routine, in the frame's own menus and
// in the record window's menus that forward to them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "app/errlog.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace programtest {
namespace {

using Member = std::function<void()> mainwin::Hooks::*;

// A routine of the main window's links, replaced for the test by one that
// counts its calls, and put back afterwards. The routine's own window is
// not the point here: only whether the click reaches it.
class Counted {
public:
    explicit Counted(Member m) : member_(m), original_(mainwin::Links().*m) {
        if (original_) mainwin::Links().*m = [this] { ++calls_; };
    }
    ~Counted() { mainwin::Links().*member_ = original_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    bool Present() const { return static_cast<bool>(original_); }
    int Calls() const { return calls_; }

private:
    Member member_;
    std::function<void()> original_;
    int calls_ = 0;
};

QMenuBar* BarOf(mainwin::Form1Form& f) {
    auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
    return window ? window->menuBar() : nullptr;
}

// The action the desktop shows for a menu item of the bar, by the item's
// name; null when the bar does not show it.
QAction* ActionFor(QWidget* menu, const std::string& name) {
    for (QAction* a : menu->actions()) {
        auto* item = static_cast<ui::Menu*>(a->data().value<void*>());
        if (item && item->Name() == name && !a->menu()) return a;
        if (a->menu())
            if (QAction* found = ActionFor(a->menu(), name)) return found;
    }
    return nullptr;
}

QAction* ButtonAction(mainwin::Form1Form& f, int index) {
    auto* bar = qobject_cast<QToolBar*>(gui::View::Instance().WidgetOf(f.Toolbar1));
    if (!bar || index < 1 || index > bar->actions().size()) return nullptr;
    return bar->actions()[index - 1];
}

struct Routine {
    const char* item;
    Member hook;
};

// Menu items of the frame and of the record window whose whole routine is
// one of the links (the record window's Shortcut Keys item has a name of
// its own).
const Routine kMenuRoutines[] = {
    {"mnuFileMultipleSaveAs", &mainwin::Hooks::MultipleSaveAs},
    {"mnuFilePrint", &mainwin::Hooks::PrintDocument},
    {"mnuSearchFindText", &mainwin::Hooks::FindText},
    {"mnuOptionsPreferences", &mainwin::Hooks::ShowPrefs},
    {"mnuToolsAddImage", &mainwin::Hooks::ShowImageViewer},
    {"mnuToolsEmail", &mainwin::Hooks::ShowEmail},
    {"mnuToolsFilter", &mainwin::Hooks::ShowEmailFilter},
    {"mnuHelpContents", &mainwin::Hooks::ShowHelpContents},
    {"mnuHelpTips", &mainwin::Hooks::ShowTips},
    {"mnuHelpShorcutKeys", &mainwin::Hooks::ShowShortcut},
    {"mnuHelpShortcut", &mainwin::Hooks::ShowShortcut},
    {"mnuHelpEmail", &mainwin::Hooks::EmailSupport},
    {"mnuHelpAbout", &mainwin::Hooks::ShowAbout},
};

class Commands : public DesktopStart {
protected:
    mainwin::Form1Form* Start() {
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        if (!Main()) return nullptr;
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        SettleUntil(StartEnded, 5000);
        return mainwin::Form1.IfLoaded();
    }

    // Every item of the table the bar shows: enabled exactly when its
    // routine is there, and a click on an enabled one reaches it.
    void WalkMenus(QMenuBar& bar, int& disabled, int& reached) {
        for (const Routine& r : kMenuRoutines) {
            QAction* a = ActionFor(&bar, r.item);
            if (!a) continue;
            Counted routine(r.hook);
            EXPECT_EQ(a->isEnabled(), routine.Present()) << r.item;
            if (!routine.Present()) {
                ++disabled;
                continue;
            }
            a->trigger();
            SettleStep();
            EXPECT_EQ(routine.Calls(), 1) << r.item;
            reached += routine.Calls();
        }
    }
};

TEST_F(Commands, WhatHasNoRoutineShowsDisabledAndWhatShowsEnabledReachesItsRoutine) {
    mainwin::Form1Form* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(child::GetTotalChildren(), 1);  // the tutorial's record window

    // The toolbar. Cut, Copy, Paste and Save follow the focus, the
    // clipboard and the record's edits; Bold, Italic and Underline are the
    // main window's own code on the record's text.
    const std::pair<int, Member> buttons[] = {
        {1, &mainwin::Hooks::cmdFirstRec},     {2, &mainwin::Hooks::cmdPrevRec},
        {3, &mainwin::Hooks::cmdNextRec},      {4, &mainwin::Hooks::cmdLastRec},
        {6, &mainwin::Hooks::cmdDel_Rec},
        {10, &mainwin::Hooks::PrintDocument},  {11, &mainwin::Hooks::ShowSearchTools},
        {12, &mainwin::Hooks::FindText},       {13, &mainwin::Hooks::ShowImageViewer},
        {14, &mainwin::Hooks::ShowPrefs},      {15, &mainwin::Hooks::ShowDropPad},
        {16, &mainwin::Hooks::ShowEmail},      {18, &mainwin::Hooks::YellowHighlight},
    };
    int reached = 0;
    for (const auto& [index, hook] : buttons) {
        QAction* a = ButtonAction(*f, index);
        ASSERT_NE(a, nullptr) << index;
        Counted routine(hook);
        EXPECT_EQ(a->isEnabled(), routine.Present()) << "button " << index;
        if (!routine.Present()) continue;
        a->trigger();
        SettleStep();
        EXPECT_EQ(routine.Calls(), 1) << "button " << index;
        reached += routine.Calls();
    }
    // A new word-processor record is the main window's own.
    QAction* newRecord = ButtonAction(*f, 5);
    ASSERT_NE(newRecord, nullptr);
    EXPECT_TRUE(newRecord->isEnabled());
    QAction* fontSize = ButtonAction(*f, 22);
    ASSERT_NE(fontSize, nullptr);
    EXPECT_EQ(fontSize->isEnabled(), static_cast<bool>(mainwin::Links().FontSizeMenu));
    // Every button's routine is there now; each one shown enabled was
    // reached above.
    EXPECT_GT(reached, 0);

    // Bold on the record window's text is the main window's own.
    child::frmChildForm* tutorial = child::MDI(1);
    ASSERT_NE(tutorial, nullptr);
    QAction* bold = ButtonAction(*f, 19);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isEnabled());
    const bool wasBold = vb::CBool(tutorial->Text1.SelBold());
    bold->trigger();
    SettleStep();
    EXPECT_NE(vb::CBool(tutorial->Text1.SelBold()), wasBold);

    // The record window's menus show in the frame's bar while it is
    // active; its items that forward to a missing routine are disabled
    // there too.
    QMenuBar* bar = BarOf(*f);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(ActionFor(bar, "mnuFormatBold"), nullptr) << "the record window's menus are not shown";
    int childDisabled = 0, childReached = 0;
    WalkMenus(*bar, childDisabled, childReached);
    EXPECT_GT(childDisabled + childReached, 3);
    EXPECT_GT(childReached, 0);

    // With the record window closed the frame's own menus show.
    tutorial->Unload();
    SettleUntil(
        [&] { return child::GetTotalChildren() == 0 && BarOf(*f) && ActionFor(BarOf(*f), "mnuHelpRepair"); }, 5000);
    ASSERT_EQ(child::GetTotalChildren(), 0);
    bar = BarOf(*f);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(ActionFor(bar, "mnuHelpRepair"), nullptr) << "the frame's menus are not shown";
    int ownDisabled = 0, ownReached = 0;
    WalkMenus(*bar, ownDisabled, ownReached);
    EXPECT_GT(ownDisabled + ownReached, 3);
    EXPECT_GT(ownReached, 0);
    // The frame's Edit menu has its clipboard routines; its browser Cancel
    // belongs to the captures.
    for (const char* item : {"mnuEditUndo", "mnuEditCut", "mnuEditCopy", "mnuEditPaste"}) {
        QAction* a = ActionFor(bar, item);
        if (a) EXPECT_TRUE(a->isEnabled()) << item;
    }
    if (QAction* a = ActionFor(bar, "mnuBrowserCancel")) EXPECT_FALSE(a->isEnabled());

    // The first run notes its empty favourites tree in the log.
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
