// What the user can click on the main window, as the desktop shows it: a
// toolbar button or menu item whose routine is missing shows disabled, and
// one that shows enabled runs its routine, which shows the user its window,
// its box or the record it moved to, in the frame's own menus and in the
// record window's menus that forward to them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "app/errlog.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "capture/droptarget/form4.h"
#include "db/recstore.h"
#include "main_window_start.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace programtest {
namespace {

using Member = std::function<void()> mainwin::Hooks::*;

// A routine of the main window's links, watched for the test: each call is
// counted and goes on to the routine itself, whose window or box the test
// then looks for. Put back afterwards.
class Counted {
public:
    explicit Counted(Member m) : member_(m), original_(mainwin::Links().*m) {
        if (original_)
            mainwin::Links().*m = [this] {
                ++calls_;
                original_();
            };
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

// What a click brings up for the user: the window of that form, shown on
// the desktop; a box holding that text (answered with `answer`); the
// printer dialog; or the header moved to that record.
struct Shows {
    const char* form = nullptr;
    const char* box = nullptr;
    int answer = ui::vbOK;
    bool printer = false;
    const char* record = nullptr;
    const char* boxBefore = nullptr;  // a box on the way, answered OK
};

// Help > E-mail Support: a word on the mail first, then the log's.
Shows SupportMail() {
    Shows s{nullptr, "The error log is now on the clipboard"};
    s.boxBefore = "This will e-mail a support";
    return s;
}

Shows Window(const char* form) { return Shows{form}; }
Shows Box(const char* text, int answer = ui::vbOK) { return Shows{nullptr, text, answer}; }
Shows PrinterDialog() { return Shows{nullptr, nullptr, ui::vbOK, true}; }
Shows Record(const char* n) { return Shows{nullptr, nullptr, ui::vbOK, false, n}; }

// Menu items whose whole routine is one of the links: what each shows
// from the record window's menus (on the text record 2) and from the
// frame's own, with no record window open. The record window's Shortcut
// Keys item has a name of its own.
struct MenuRoutine {
    const char* item;
    const char* frameItem;
    Member hook;
    Shows inRecordWindow, inFrame;
};

const MenuRoutine kMenuRoutines[] = {
    {"mnuFileMultipleSaveAs", "mnuFileMultipleSaveAs", &mainwin::Hooks::MultipleSaveAs, Window("frmMultipleSaveAs"),
     Window("frmMultipleSaveAs")},
    {"mnuFilePrint", "mnuFilePrint", &mainwin::Hooks::PrintDocument, PrinterDialog(), Box("A printer error occurred")},
    {"mnuSearchFindText", "mnuSearchFindText", &mainwin::Hooks::FindText, Window("frmFind"), Box("No forms are open.")},
    {"mnuOptionsPreferences", "mnuOptionsPreferences", &mainwin::Hooks::ShowPrefs, Window("frmPrefs"), Window("frmPrefs")},
    {"mnuToolsAddImage", "mnuToolsAddImage", &mainwin::Hooks::ShowImageViewer, Window("Form3"), Window("Form3")},
    {"mnuToolsEmail", "mnuToolsEmail", &mainwin::Hooks::ShowEmail, Window("frmEmail"), Window("frmEmail")},
    {"mnuToolsFilter", "mnuToolsFilter", &mainwin::Hooks::ShowEmailFilter, Window("frmEmailFilter"),
     Window("frmEmailFilter")},
    {"mnuHelpContents", "mnuHelpContents", &mainwin::Hooks::ShowHelpContents, Window("frmHelp"), Window("frmHelp")},
    {"mnuHelpTips", "mnuHelpTips", &mainwin::Hooks::ShowTips, Window("frmTips"), Window("frmTips")},
    {"mnuHelpShortcut", "mnuHelpShorcutKeys", &mainwin::Hooks::ShowShortcut, Window("frmShortcut"), Window("frmShortcut")},
    {"mnuHelpEmail", "mnuHelpEmail", &mainwin::Hooks::EmailSupport, SupportMail(), SupportMail()},
    {"mnuHelpAbout", "mnuHelpAbout", &mainwin::Hooks::ShowAbout, Window("frmAbout1"), Window("frmAbout1")},
};

class Commands : public MainWindowStart {
protected:
    // Text records 2 and 3 beside the tutorial, record 2 current.
    mainwin::Form1Form* Start() {
        StartProgram(true);
        Exit(true);
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
        Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Lakes', 'Lakes of the south')");
        Sql("UPDATE UserSelections SET LastCurrentRec = 2");
        mainwin::Form1Form& f = StartProgram(false);
        SettleUntil([] { return !gfStartup; }, 10000);
        return &f;
    }

    // Clicks `a`, whose routine is `hook`: it shows enabled, its routine
    // runs once, and the user sees what `shows` says. A window it opens
    // (a modal one waits inside the click) is closed once seen.
    void ExpectClickShows(QAction* a, Member hook, const Shows& shows, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_NE(a, nullptr) << "the desktop does not show it";
        Counted routine(hook);
        ASSERT_TRUE(routine.Present()) << "no routine";
        EXPECT_TRUE(a->isEnabled());
        const std::size_t boxes = Boxes().size();
        const std::size_t asked = Services().Records().size();
        if (shows.box) AnswerMsgBox(shows.answer, shows.box);
        if (shows.printer) Services().AnswerPrinterDialog(false);
        if (shows.boxBefore) AnswerMsgBox(ui::vbOK, shows.boxBefore);
        bool seen = false;
        std::string caption;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!shows.form || seen) return;
            ui::Form* form = ui::FindForm(shows.form);
            QWidget* window = form ? gui::View::Instance().WindowOf(*form) : nullptr;
            if (!form || !form->Visible() || !window || !window->isVisible()) return;
            seen = true;
            caption = window->windowTitle().toStdString();
            form->Unload();
        });
        closer.start(10);
        const std::string was = Form().txtRecNum.Text();
        a->trigger();
        auto happened = [&] {
            if (shows.form) return seen;
            if (shows.record) return !records::gfRecSwitching && Form().txtRecNum.Text() == shows.record;
            if (shows.printer) {
                const auto& r = Services().Records();
                for (std::size_t i = asked; i < r.size(); ++i)
                    if (r[i].kind == "ShowPrinter") return true;
                return false;
            }
            const auto b = Boxes();
            for (std::size_t i = boxes; i < b.size(); ++i)
                if (b[i].prompt.find(shows.box) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(SettleUntil(happened, 10000))
            << (shows.form ? std::string("no window ") + shows.form
                : shows.record ? "the header stays on record " + was + ", not " + shows.record
                : shows.printer ? std::string("no printer dialog")
                                : std::string("no box \"") + shows.box + "\"");
        closer.stop();
        if (shows.form) EXPECT_FALSE(caption.empty());
        EXPECT_EQ(routine.Calls(), 1);
        SettleStep();
    }
};

TEST_F(Commands, WhatHasNoRoutineShowsDisabledAndWhatShowsEnabledReachesItsRoutine) {
    mainwin::Form1Form* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(child::GetTotalChildren(), 1);  // the record window of record 2
    ASSERT_EQ(f->txtRecNum.Text(), "2");

    // The toolbar. Cut, Copy, Paste and Save follow the focus, the
    // clipboard and the record's edits; Bold, Italic and Underline are the
    // main window's own code on the record's text. Each button's routine
    // is there, and a click on it shows the user what it is for.
    struct Button {
        const char* name;
        Member hook;
        Shows shows;
    };
    const std::pair<int, Button> buttons[] = {
        {10, {"Print", &mainwin::Hooks::PrintDocument, PrinterDialog()}},
        {11, {"Search", &mainwin::Hooks::ShowSearchTools, Window("frmSearch")}},
        {12, {"Find", &mainwin::Hooks::FindText, Window("frmFind")}},
        {13, {"Images", &mainwin::Hooks::ShowImageViewer, Window("Form3")}},
        {14, {"Preferences", &mainwin::Hooks::ShowPrefs, Window("frmPrefs")}},
        {15, {"Drop target", &mainwin::Hooks::ShowDropPad, Window("form4")}},
        {16, {"E-mail", &mainwin::Hooks::ShowEmail, Window("frmEmail")}},
        {18, {"Highlight", &mainwin::Hooks::YellowHighlight, Box("Yellow highlighting only")}},
        {6, {"Delete", &mainwin::Hooks::cmdDel_Rec, Box("Delete Record #2 ?", ui::vbCancel)}},
        {1, {"First", &mainwin::Hooks::cmdFirstRec, Record("1")}},
        {3, {"Next", &mainwin::Hooks::cmdNextRec, Record("2")}},
        {4, {"Last", &mainwin::Hooks::cmdLastRec, Record("3")}},
        {2, {"Previous", &mainwin::Hooks::cmdPrevRec, Record("2")}},
    };
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target");
    for (const auto& [index, r] : buttons)
        ExpectClickShows(ButtonAction(*f, index), r.hook, r.shows, "button " + std::to_string(index) + " " + r.name);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 2"), 1) << "Cancel deleted the record";
    if (capture::form4.IsLoaded()) capture::form4->Unload();
    // A new word-processor record is the main window's own.
    QAction* newRecord = ButtonAction(*f, 5);
    ASSERT_NE(newRecord, nullptr);
    EXPECT_TRUE(newRecord->isEnabled());
    QAction* fontSize = ButtonAction(*f, 22);
    ASSERT_NE(fontSize, nullptr);
    EXPECT_EQ(fontSize->isEnabled(), static_cast<bool>(mainwin::Links().FontSizeMenu));

    // Bold on the record window's text is the main window's own.
    child::frmChildForm* record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    QAction* bold = ButtonAction(*f, 19);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isEnabled());
    const bool wasBold = vb::CBool(record->Text1.SelBold());
    bold->trigger();
    SettleStep();
    EXPECT_NE(vb::CBool(record->Text1.SelBold()), wasBold);

    // The record window's menus show in the frame's bar while it is
    // active, and each of their items reaches its routine there.
    QMenuBar* bar = BarOf(*f);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(ActionFor(bar, "mnuFormatBold"), nullptr) << "the record window's menus are not shown";
    for (const MenuRoutine& r : kMenuRoutines)
        ExpectClickShows(ActionFor(BarOf(*f), r.item), r.hook, r.inRecordWindow, std::string("record window's ") + r.item);

    // With the record window closed the frame's own menus show, and their
    // items reach their routines too.
    record->Unload();
    SettleUntil(
        [&] { return child::GetTotalChildren() == 0 && BarOf(*f) && ActionFor(BarOf(*f), "mnuHelpRepair"); }, 5000);
    ASSERT_EQ(child::GetTotalChildren(), 0);
    bar = BarOf(*f);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(ActionFor(bar, "mnuHelpRepair"), nullptr) << "the frame's menus are not shown";
    for (const MenuRoutine& r : kMenuRoutines)
        ExpectClickShows(ActionFor(BarOf(*f), r.frameItem), r.hook, r.inFrame, std::string("frame's ") + r.frameItem);
    // The frame's Edit menu has its clipboard routines; its browser Cancel
    // belongs to the captures.
    for (const char* item : {"mnuEditUndo", "mnuEditCut", "mnuEditCopy", "mnuEditPaste"}) {
        QAction* a = ActionFor(BarOf(*f), item);
        if (a) EXPECT_TRUE(a->isEnabled()) << item;
    }
    if (QAction* a = ActionFor(BarOf(*f), "mnuBrowserCancel")) EXPECT_FALSE(a->isEnabled());

    // A command whose routine is missing shows disabled: nothing the user
    // can click does nothing.
    {
        const std::function<void()> tips = mainwin::Links().ShowTips;
        mainwin::Links().ShowTips = nullptr;
        f->EnableAvailableCommands();
        SettleStep();
        QAction* a = ActionFor(BarOf(*f), "mnuHelpTips");
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isEnabled());
        mainwin::Links().ShowTips = tips;
        f->EnableAvailableCommands();
        SettleStep();
        EXPECT_TRUE(a->isEnabled());
    }

    Exit(true);
}

// Alt with an underlined letter, as on every desktop: wherever the keys are
// (a box of the header, a record's text) the menu of the menu bar opens,
// and its item is chosen by its own letter; in a dialog the button whose
// letter it is is pressed.
TEST_F(Commands, AltWithAnUnderlinedLetterOpensItsMenuOrPressesItsButton) {
    mainwin::Form1Form* f = Start();
    ASSERT_NE(f, nullptr);
    child::frmChildForm* record = child::ActiveChild();
    ASSERT_NE(record, nullptr);
    const std::string text = record->Text1.Text();
    auto altOpens = [&](const ui::Control& where, Qt::Key letter, const char* menuTitle) {
        Click(where);
        PressKeyHere(letter, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu opened for " << menuTitle;
        EXPECT_EQ(menu->menuAction()->text().toStdString(), menuTitle);
    };
    altOpens(f->txtTitle, Qt::Key_E, "&Edit");
    PressKeyHere(Qt::Key_G);  // "&Go to a Record"
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmGoto.IsLoaded() && mainwin::frmGoto->Visible(); }, 3000));
    ASSERT_EQ(ui::FocusedControl(), &mainwin::frmGoto->txtGotoRec);
    PressKeyHere(Qt::Key_C, Qt::AltModifier);  // "&Close"
    EXPECT_TRUE(SettleUntil([] { return !mainwin::frmGoto.IsLoaded(); }, 3000));

    altOpens(record->Text1, Qt::Key_T, "&Tools");
    PressKeyHere(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(record->Text1.Text(), text) << "the keys went into the record's text";
    Exit(true);
}

}  // namespace
}  // namespace programtest
