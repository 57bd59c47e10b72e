// The preferences dialog through the program's own start: every control
// writes its field, the field outlives a restart in the database file, and
// the control shows it again at the next opening.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "dialogs/frm_tip.h"
#include "fixture.h"
#include "mainwin/common.h"

namespace fs = std::filesystem;

namespace dialogstest {
namespace {

// Rows hold the control's name as text, so a misspelt or renamed control shows up only when the
// test runs, not when it is compiled.
struct BoxRow {
    const char* control;
    const char* table;
    const char* field;
    bool inverted;  // stores False when checked
};

// Every row is clicked once, in this order, and compared twice: with the database after the first
// exit and with the control after the restart. No row states a starting value, because the test
// notes what each click left behind.
const BoxRow kBoxes[] = {
    {"chkShowTooltips", "UserSelections", "Pref11", false},
    {"chkDateFormat", "UserSelections", "Pref12", false},
    {"chkMonthDay", "UserSelections", "Pref13", false},
    {"chkFavoritesExpanded", "UserSelections", "Pref17", false},
    {"chkMinimize", "UserSelections", "Pref20", false},
    {"chkDropTarget", "UserSelections2", "Pref34", false},
    {"chkConfirmDelete", "UserSelections", "Pref07", false},
    {"chkTempCache", "UserSelections", "Pref08", true},
    {"chkConfirmDragDrop", "UserSelections", "Pref10", true},
    {"chkLowRes", "UserSelections", "Pref14", false},
    {"chkPopupWindow", "UserSelections", "Pref02", false},
    {"chkExpandBrowser", "UserSelections", "Pref18", false},
    {"chkHomePage", "UserSelections2", "Pref39", false},
    {"chkAddToHist", "UserSelections", "Pref26", false},
    {"chkErrorNotice", "UserSelections", "Pref27", false},
    {"chkCheckForUpdates", "UserSelections2", "Pref35", true},
    {"chkUseWizard", "UserSelections2", "Pref31", false},
    {"chkAddToFavorites", "UserSelections", "Pref24", false},
};

// The option each group is set to, and the fields it writes.
struct OptionRow {
    // The loop that goes through these rows only compares stored fields. The clicks are written
    // out by member in the test, so a row for a new option needs its own click there.
    const char* option;
    const char* table;
    const char* field;
    bool stored;
};
// The wizard groups appear twice, once for the field that must be set and once for a sibling that
// must be cleared: choosing oSubject has to leave eWizSubject true and eWizWebTitle false.
const OptionRow kOptions[] = {
    {"oOtherDBLocation", "UserSelections", "Pref05", false}, {"oBackupNever", "UserSelections", "Pref04", true},
    {"oSubject", "UserSelections", "eWizSubject", true},     {"oSubject", "UserSelections", "eWizWebTitle", false},
    {"oFindDate", "UserSelections", "eWizFindDate", true},   {"oFindDate", "UserSelections", "eWizCurrentDate", false},
    {"oBothKeys", "UserSelections", "eWizBothKeys", true},   {"oBothKeys", "UserSelections", "eWizTitleKeys", false},
};

template <class T>
T& Control(ui::Form& f, const std::string& name) {
    // The cast gives null both for an unknown name and for a control of another type, so either
    // mistake ends in the exception that names the control instead of a null dereference.
    auto* c = dynamic_cast<T*>(f.FindControl(name));
    if (!c) throw std::runtime_error("no control " + name);
    return *c;
}

// A user clicks a control of the dialog: its tab first.
void UserClickOnTab(frmPrefsForm& p, ui::Control& c) {
    // TabOf is asked about the control that sits directly on SSTab1, so the loop climbs through
    // any containers in between. For an option button inside a frame on a tab, it stops at the
    // frame.
    ui::Control* on = &c;
    while (on->Container() && on->Container() != &p.SSTab1) on = on->Container();
    // A negative result means the control is on no tab, and it is then clicked without switching.
    if (p.SSTab1.TabOf(*on) >= 0) p.SSTab1.UserSelectTab(p.SSTab1.TabOf(*on));
    c.UserClick();
}

bool Checked(const vb::Variant& v) { return app::PrefIsTrue(v); }

TEST_F(DialogsTest, EveryPreferenceIsStoredThroughItsControlAndShownAgainAfterARestart) {
    Start();
    ASSERT_TRUE(frmTip.IsLoaded());  // a first start shows the tip of the day
    // This click is also what keeps the tip window away at the second start further down.
    frmTip->chkLoadTipsAtStartup.UserClick();
    EXPECT_EQ(GetSetting("Options", "Show Tips at Startup"), "0");

    const fs::path backups = S().Home() / "Backups";
    fs::create_directories(backups);
    std::map<std::string, int> clickedTo;
    // Both answers have to be in place before the dialog opens, because the message box and the
    // colour dialog come up in the middle of the clicks below.
    AnswerMsgBox(ui::vbOK, "Be sure to select");  // checking "Add imports to Favorites"
    Services().AnswerColorDialog(ui::RGB(10, 20, 30));
    InPrefs([&](frmPrefsForm& p) {
        for (const BoxRow& row : kBoxes) {
            auto& box = Control<ui::CheckBox>(p, row.control);
            UserClickOnTab(p, box);
            // The value is read after the click, so the later comparisons hold whether the box
            // started checked or unchecked.
            clickedTo[row.control] = box.Value();
        }
        UserClickOnTab(p, p.oOtherDBLocation);
        // The folder is entered without a closing slash; the stored text and the reopened dialog
        // are both expected to have one added.
        p.txtDBLocation.UserSetText(backups.string());
        UserClickOnTab(p, p.oBackupNever);
        for (ui::OptionButton* o : {&p.oSubject, &p.oFindDate, &p.oBothKeys}) UserClickOnTab(p, *o);
        // The slider and the text boxes are set directly rather than through UserClickOnTab, so
        // their tab has to be selected by hand.
        p.SSTab1.UserSelectTab(3);
        p.Slider1.UserSetValue(17);
        p.txtHomePage.UserSetText("");
        Type(p.txtHomePage, "https://example.org/");
        p.SSTab1.UserSelectTab(4);
        p.txtMaxHist.UserSetText("150");
        // Order matters here: a skin is chosen first and hidden afterwards. Later checks expect
        // both facts to survive separately, the skin's name in PrefText25 and the hiding in
        // Pref19.
        for (ui::CommandButton* b : {&p.cmdBeige, &p.cmdBackColor, &p.cmdSkin03, &p.cmdHideSkin})
            UserClickOnTab(p, *b);
        p.Move(300, 450);
    });
    EXPECT_FALSE(frmPrefs.IsLoaded());
    // The new timeout is already in force once the dialog has closed, before any restart.
    EXPECT_EQ(giDownloadTimeout, 17);

    // The program is ended before the fields are read, so the values compared are those that
    // outlive it.
    Exit();
    // Comparing with "!=" flips the expectation for inverted rows. With chkTempCache left checked,
    // true != true gives false, so Pref08 must be False; left unchecked, false != true expects
    // True.
    for (const BoxRow& row : kBoxes)
        EXPECT_EQ(Checked(Stored(row.table, row.field)), (clickedTo[row.control] == ui::vbChecked) != row.inverted)
            << row.control;
    for (const OptionRow& row : kOptions) EXPECT_EQ(Checked(Stored(row.table, row.field)), row.stored) << row.field;
    EXPECT_EQ(vb::CStr(Stored("UserSelections", "PrefText02")), backups.string() + "/");
    EXPECT_EQ(vb::CLng(Stored("UserSelections", "PrefLong01")), 17);
    EXPECT_EQ(vb::CStr(Stored("UserSelections", "PrefText01")), "https://example.org/");
    EXPECT_EQ(vb::CLng(Stored("UserSelections", "PrefLong02")), 150);
    EXPECT_EQ(vb::CStr(Stored("UserSelections", "PrefText10")), "13359070");
    // Colours are kept as decimal text, so the expected number is turned into a string first.
    EXPECT_EQ(vb::CStr(Stored("UserSelections", "PrefText11")), std::to_string(ui::RGB(10, 20, 30)));
    EXPECT_EQ(vb::CStr(Stored("UserSelections2", "PrefText25")), "skin03");
    EXPECT_TRUE(Checked(Stored("UserSelections", "Pref19")));

    Start();
    EXPECT_FALSE(frmTip.IsLoaded());
    EXPECT_EQ(F1().picHeader.BackColor(), 13359070);
    EXPECT_EQ(F1().picNav.BackColor(), 13359070);
    EXPECT_EQ(F1().BackColor(), ui::RGB(10, 20, 30));
    // The header image is invisible but must still hold its picture, since hiding a skin does not
    // discard the choice.
    EXPECT_FALSE(F1().Image1.Visible());
    ASSERT_TRUE(F1().Image1.Picture());
    EXPECT_EQ(fs::path(F1().Image1.Picture()->Path()).filename(), "skin03.jpg");
    EXPECT_EQ(giDownloadTimeout, 17);
    // Tool tips were switched off: they stay off.
    EXPECT_EQ(F1().cmdBackWB.ToolTipText(), "");
    EXPECT_FALSE(F1().TreeView1.ShowToolTips());
    EXPECT_FALSE(F1().Toolbar1.ShowTips());

    InPrefs([&](frmPrefsForm& p) {
        EXPECT_EQ(p.Left(), 300);
        EXPECT_EQ(p.Top(), 450);
        EXPECT_EQ(p.SSTab1.Tab(), 6);
        // No inversion is applied here: it concerns only the stored field, and the control must
        // show exactly what the click left.
        for (const BoxRow& row : kBoxes)
            EXPECT_EQ(Control<ui::CheckBox>(p, row.control).Value(), clickedTo[row.control]) << row.control;
        for (ui::OptionButton* o : {&p.oOtherDBLocation, &p.oBackupNever, &p.oSubject, &p.oFindDate, &p.oBothKeys})
            EXPECT_TRUE(o->Value()) << o->Name();
        // The folder box is expected to be greyed at reopening even though oOtherDBLocation is
        // selected, while still showing the stored folder.
        EXPECT_FALSE(p.txtDBLocation.Enabled());
        EXPECT_EQ(p.txtDBLocation.Text(), backups.string() + "/");
        EXPECT_EQ(p.Slider1.Value(), 17);
        EXPECT_EQ(p.lblDownloadTimeout.Caption(), "17");
        EXPECT_EQ(p.txtHomePage.Text(), "https://example.org/");
        EXPECT_EQ(p.txtMaxHist.Text(), "150");
    });
    Exit();
}

// The applet boxes have nothing to act on: greyed and unchecked whatever an
// older database stored, telling why, and writing nothing.
TEST_F(DialogsTest, TheAppletBoxesAreOffAndSayWhy) {
    Start();
    // Both fields are set to True first, so an unchecked box cannot merely be reflecting the
    // database, and a write by the dialog would show as a change afterwards.
    mainwin::StorePref("Pref06", vb::Variant(true));
    mainwin::StorePref("Pref09", vb::Variant(true));
    InPrefs([&](frmPrefsForm& p) {
        for (ui::CheckBox* box : {&p.chkJava, &p.chkAppletNotify}) {
            SCOPED_TRACE(box->Name());
            EXPECT_FALSE(box->Enabled());
            EXPECT_EQ(box->Value(), ui::vbUnchecked);
            EXPECT_EQ(box->ToolTipText(), kNoAppletsTip);
            UserClickOnTab(p, *box);
            EXPECT_EQ(box->Value(), ui::vbUnchecked);
        }
    });
    EXPECT_TRUE(Checked(Stored("UserSelections", "Pref06")));
    EXPECT_TRUE(Checked(Stored("UserSelections", "Pref09")));
}

}  // namespace
}  // namespace dialogstest
