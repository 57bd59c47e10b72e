// What the preferences dialog does besides storing: how it loads a row no
// one has written, the checks that keep it open, the notices it holds back,
// and what its switches do to the main window at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "fixture.h"
#include "mainwin/common.h"
#include "platform/ui/keys.h"
#include "platform/vb/locale.h"

namespace fs = std::filesystem;

namespace dialogstest {
namespace {

void OnTab(frmPrefsForm& p, int tab, ui::Control& c) {
    // The tab comes first, as a user would have to do it. The tab click matters by itself too: the
    // backup notice is tied to it.
    p.SSTab1.UserSelectTab(tab);
    c.UserClick();
}

// Every field the dialog shows, as no one has written it yet.
void ForgetSettings() {
    // DAO takes field changes only between Edit and Update. Null is written, not False or 0,
    // because a field no one has set must be told apart from one set to off.
    dao::Recordset& r = mainwin::Prefs();
    r.Edit();
    for (const char* f : {"Pref02", "Pref04", "Pref05", "Pref06", "Pref07", "Pref08", "Pref09", "Pref10", "Pref11",
                          "Pref12", "Pref13", "Pref14", "Pref17", "Pref18", "Pref20", "Pref24", "Pref26", "Pref27",
                          "eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater", "eWizLastDate",
                          "eWizCurrentDate", "eWizLastModified", "eWizFindDate", "eWizTitleKeys", "eWizHtmlKeys",
                          "eWizBothKeys", "PrefLong01", "PrefLong02", "PrefText01", "PrefText02"})
        r.Fields(f) = vb::Variant::Null();
    r.Update();
    // The later settings live in a second row, which needs its own Edit and Update.
    dao::Recordset& r2 = mainwin::Prefs2();
    r2.Edit();
    for (const char* f : {"Pref31", "Pref34", "Pref35", "Pref39"}) r2.Fields(f) = vb::Variant::Null();
    r2.Update();
}

TEST_F(DialogsTest, ARowNoOneHasWrittenOpensWithItsDefaultsAndWritesThemBack) {
    // A desktop that writes the day first: no order chosen, the dates
    // follow it, and so does the month-first box.
    vb::ScopedLocale dayFirst(vb::Locale::DayFirst());
    Start();
    // The row exists only once the program has started, and it must be blank before the dialog
    // loads it.
    ForgetSettings();
    // From here BoxShown looks only at boxes raised by the dialog, not at those of the first
    // start.
    ForgetBoxes();
    // With backups on and "Use this location" chosen but no folder, OK is
    // refused; switching backups off lets the dialog close.
    AnswerMsgBox(ui::vbOK, "you didn't enter a backup folder.");
    InPrefs(
        [&](frmPrefsForm& p) {
            // All check boxes are walked instead of a list of names, so a new box that starts out
            // checked makes the test fail. The names come in the order of the form's controls.
            std::vector<std::string> checked;
            for (ui::Control* c : p.Controls())
                if (auto* b = dynamic_cast<ui::CheckBox*>(c); b && b->Value() == ui::vbChecked) checked.push_back(b->Name());
            EXPECT_EQ(checked, (std::vector<std::string>{"chkConfirmDragDrop", "chkCheckForUpdates"}));
            EXPECT_TRUE(p.oBackupOnExit.Value());
            EXPECT_TRUE(p.oOtherDBLocation.Value());
            // Null chooses no title and no date option at all, while the keys group does fall back
            // to "later".
            for (ui::OptionButton* o : {&p.oWebTitle, &p.oLineNum, &p.oSubject, &p.oTitleLater, &p.oLastDate,
                                        &p.oCurrentDate, &p.oLastModified, &p.oFindDate})
                EXPECT_FALSE(o->Value()) << o->Name();
            EXPECT_TRUE(p.oKeysLater.Value());
            // With no stored number the slider starts at 5, and the label repeats it.
            EXPECT_EQ(p.Slider1.Value(), 5);
            EXPECT_EQ(p.lblDownloadTimeout.Caption(), "5");
            EXPECT_EQ(p.txtDBLocation.Text(), "");
            EXPECT_EQ(p.txtHomePage.Text(), "");
            EXPECT_EQ(p.txtMaxHist.Text(), "");
            EXPECT_FALSE(BoxShown("back up"));  // no notice at the load

            // The refused OK leaves the dialog loaded, turns to tab 2 and puts the cursor in the
            // empty folder box.
            p.cmdOK.UserClick();
            EXPECT_TRUE(p.Loaded());
            EXPECT_EQ(p.SSTab1.Tab(), 2);
            EXPECT_TRUE(p.txtDBLocation.HasFocus());
            // The folder is still empty at the second OK; with backups off it is no longer asked
            // for.
            p.oBackupNever.UserClick();
            p.cmdOK.UserClick();
            EXPECT_FALSE(p.Loaded());
        },
        false);
    // These were Null and are stored as False by the close, so a later load finds a written value.
    for (const char* f : {"Pref10", "Pref05", "eWizTitleKeys", "eWizHtmlKeys", "eWizBothKeys"})
        EXPECT_TRUE(app::PrefIsFalse(Live(f))) << f;
    EXPECT_TRUE(app::PrefIsFalse(Live("Pref35", true)));
    EXPECT_TRUE(app::PrefIsTrue(Live("Pref04")));  // the user chose Never
    EXPECT_EQ(vb::CLng(Live("PrefLong01")), 5);
    // Not everything shown is written back: these stay Null, so a setting the user never touched
    // can still follow its default.
    for (const char* f : {"Pref11", "Pref13", "Pref24", "eWizWebTitle", "eWizLastDate"}) EXPECT_TRUE(Live(f).IsNull()) << f;
    Exit();
}

TEST_F(DialogsTest, TheBackupFolderAndTheHistorySizeAreCheckedAtTheClose) {
    Start();
    const fs::path folder = S().Home() / "Saved copies";
    // The last row passes only if the folder is really there.
    fs::create_directories(folder);
    struct Row {
        std::string typed;
        std::string message;  // empty: the dialog closes
    };
    const Row rows[] = {
        {"Backups", "You didn't enter a valid path\rfor your backup folder."},
        {"~/Backups", "You didn't enter a valid path\rfor your backup folder."},
        {"/no/such/folder", "Your backup folder, \r/no/such/folder,\rcould not be found."},
        {folder.string(), ""},
    };
    // One answer for each refused row, queued in the order of the rows, which is the order in
    // which the boxes come.
    for (const Row& r : rows)
        if (!r.message.empty()) AnswerMsgBox(ui::vbOK, r.message);
    InPrefs(
        [&](frmPrefsForm& p) {
            // The typed folder counts only while this option is chosen.
            OnTab(p, 2, p.oOtherDBLocation);
            for (const Row& r : rows) {
                // Tab 5 is picked because an empty folder turns the dialog to tab 2; from here a
                // check that changed the tab would show.
                p.SSTab1.UserSelectTab(5);
                p.txtDBLocation.UserSetText(r.typed);
                // The first two rows share a message, so without this the second would pass on the
                // first one's box.
                ForgetBoxes();
                p.cmdOK.UserClick();
                EXPECT_EQ(p.Loaded(), !r.message.empty()) << r.typed;
                // The dialog is closed at this point, so nothing more can be checked in it.
                if (r.message.empty()) break;
                EXPECT_TRUE(BoxShown(r.message)) << r.typed;
                EXPECT_EQ(p.SSTab1.Tab(), 5) << "these checks keep the tab";
            }
        },
        false);
    // The close adds the final slash that was not typed.
    EXPECT_EQ(vb::CStr(Live("PrefText02")), folder.string() + "/");

    struct History {
        const char* typed;
        const char* shown;
        long stored;
    };
    // Numbers are held to 10 through 200: 5 is raised to 10, 500 is cut to 200 and 73 passes. Text
    // that is no number, or none, is left in the box and stores nothing, so the last two rows
    // still find the 73 of the third. Their order therefore matters.
    const History history[] = {{"5", "10", 10}, {"500", "200", 200}, {"73", "73", 73}, {"abc", "abc", 73},
                               {"", "", 73}};
    for (const History& h : history) {
        InPrefs([&](frmPrefsForm& p) {
            p.SSTab1.UserSelectTab(4);
            p.txtMaxHist.UserSetText(h.typed);
            p.SSTab1.UserSelectTab(3);
            p.txtHomePage.UserSetText(" ");  // a blank home page keeps the stored one
            p.cmdOK.UserClick();
            // Read after OK, when the box holds what the check made of the typed text: "500" has
            // become "200".
            EXPECT_EQ(p.txtMaxHist.Text(), h.shown);
        });
        EXPECT_EQ(vb::CLng(Live("PrefLong02")), h.stored) << h.typed;
    }
    // Five closes with a blank home page have left the stored address alone.
    EXPECT_EQ(vb::CStr(Live("PrefText01")), "about:blank");
    Exit();
}

TEST_F(DialogsTest, NoticesComeOnlyFromTheUsersOwnClicks) {
    Start();
    // Both are stored as on before the dialog opens, so their boxes load checked; the load itself
    // must raise no notice.
    mainwin::StorePref("Pref24", vb::Variant(true));
    mainwin::StorePref("Pref11", vb::Variant(true));
    ForgetBoxes();
    // Two notices are expected and two are answered. They come in this order: the backup notice
    // first, then the full-screen one.
    AnswerMsgBox(ui::vbOK, "you should also back up the files in ");
    AnswerMsgBox(ui::vbOK, "after maximizing to full-screen");
    InPrefs([&](frmPrefsForm& p) {
        EXPECT_FALSE(BoxShown("Be sure to select"));  // loaded checked: no notice
        EXPECT_TRUE(p.chkAddToFavorites.Value() == ui::vbChecked);

        // The backup notice: once after a tab click, naming the data folder.
        OnTab(p, 2, p.oBackupNever);
        // With backups off there is no folder to browse for; the button comes back with the next
        // option.
        EXPECT_FALSE(p.cmdBrowse.Enabled());
        // The click itself stores the choice, well before OK.
        EXPECT_TRUE(app::PrefIsTrue(Live("Pref04")));
        p.oBackupOnExit.UserClick();
        EXPECT_TRUE(p.cmdBrowse.Enabled());
        EXPECT_TRUE(BoxShown(gsDataPath + ","));
        ForgetBoxes();
        // The same pair of clicks again, but without a tab click in between, so the notice must
        // stay away.
        p.oBackupNever.UserClick();
        p.oBackupOnExit.UserClick();
        EXPECT_FALSE(BoxShown("back up"));

        // Full screen: stored at once, its notice held for two seconds.
        OnTab(p, 3, p.chkExpandBrowser);
        EXPECT_TRUE(app::PrefIsTrue(Live("Pref18")));
        EXPECT_FALSE(BoxShown("Please Note"));
        // Switched off again inside the two seconds, so the notice that was held back has nothing
        // left to report.
        p.chkExpandBrowser.UserClick();
        EXPECT_TRUE(app::PrefIsFalse(Live("Pref18")));
        // Just past the two seconds. Settling is over, and the next click, which switches full
        // screen on again, raises its notice directly.
        RunFor(2100);
        EXPECT_FALSE(p.Settling());
        p.chkExpandBrowser.UserClick();
        EXPECT_TRUE(BoxShown("                     Please Note"));

        // The explanatory tips follow the tool-tip setting at each move.
        p.chkPopupWindow.UserMouseMove(0, 0, 30, 30);
        EXPECT_EQ(p.chkPopupWindow.ToolTipText().rfind("Some Web pages try to open new browser windows", 0), 0u);
        // Pref11 was stored as on, so this click turns the tips off. A tip is set or cleared when
        // the pointer moves, which is why each check needs a move first.
        OnTab(p, 0, p.chkShowTooltips);
        p.SSTab1.UserSelectTab(3);
        p.chkPopupWindow.UserMouseMove(0, 0, 31, 31);
        p.txtHomePage.UserMouseMove(0, 0, 31, 31);
        EXPECT_EQ(p.chkPopupWindow.ToolTipText(), "");
        EXPECT_EQ(p.txtHomePage.ToolTipText(), "");
        // Turned on again: the next move brings the text back in the same dialog.
        OnTab(p, 0, p.chkShowTooltips);
        p.SSTab1.UserSelectTab(3);
        p.txtHomePage.UserMouseMove(0, 0, 32, 32);
        EXPECT_EQ(p.txtHomePage.ToolTipText(), "This is the Web page you will display when clicking \"Home\".");

        // Any key in the home-page box keeps the home page at the next start.
        mainwin::StorePref("Pref39", vb::Variant(false), true);
        // The box is cleared by hand so that the key press has something to change.
        p.chkHomePage.Value(0);
        // An arrow key types nothing, which shows that the key counts and not a change of the
        // text.
        PressKey(p.txtHomePage, ui::vbKeyRight);
        EXPECT_TRUE(app::PrefIsTrue(Live("Pref39", true)));
        EXPECT_EQ(p.chkHomePage.Value(), ui::vbChecked);

        // Esc closes the dialog, as OK does.
        PressKey(p.txtHomePage, ui::vbKeyEscape, 0, 27);
        EXPECT_FALSE(p.Loaded());
    }, false);
    Exit();
}

TEST_F(DialogsTest, TheToolTipAndDateSwitchesActOnTheMainWindowAtOnce) {
    Start();
    // The starting point is a short year with the month first, so each click below has one known
    // effect.
    mainwin::StorePref("Pref12", vb::Variant(false));
    mainwin::StorePref("Pref13", vb::Variant(true));
    InPrefs([&](frmPrefsForm& p) {
        mainwin::Form1Form& f = F1();
        // The tutorial record is dated 1 June 2012.
        OnTab(p, 0, p.chkDateFormat);
        // The year box is now on and the month still first: 6/1/2012. The next click turns the
        // order round to 1/6/2012, and the one after it turns it back.
        EXPECT_EQ(f.txtDate.Text(), "6/1/2012");
        p.chkMonthDay.UserClick();
        EXPECT_EQ(f.txtDate.Text(), "1/6/2012");
        // Written behind the open dialog, so the next click must read the year setting afresh and
        // not rely on the state of its own box.
        mainwin::StorePref("Pref12", vb::Variant::Null());
        p.chkMonthDay.UserClick();
        EXPECT_EQ(f.txtDate.Text(), "6/1/12");  // a Null year setting counts as not set

        // An assertion, because the later return of this tip means nothing unless it was there to
        // begin with.
        ASSERT_EQ(f.cmdBackWB.ToolTipText(), "Go Back");
        p.chkShowTooltips.UserClick();
        EXPECT_TRUE(app::PrefIsFalse(Live("Pref11")));
        // The list names its type because the four controls are of different classes.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&f.cmdBackWB, &f.cmdAllRecs, &f.Picture1, &f.txtTitle})
            EXPECT_EQ(c->ToolTipText(), "") << c->Name();
        EXPECT_FALSE(f.Toolbar1.ShowTips());
        EXPECT_FALSE(f.TreeView1.ShowToolTips());
        // Set while the tips are off. Switching them on restores only tips that were taken away,
        // so this text must survive.
        f.Picture1.ToolTipText("set meanwhile");
        p.chkShowTooltips.UserClick();
        EXPECT_EQ(f.cmdBackWB.ToolTipText(), "Go Back");
        EXPECT_EQ(f.cmdAllRecs.ToolTipText(), "Records List");
        EXPECT_EQ(f.Picture1.ToolTipText(), "set meanwhile");  // no tip of its own to give back
        EXPECT_TRUE(f.Toolbar1.ShowTips());
        EXPECT_TRUE(f.TreeView1.ShowToolTips());
    });
    Exit();
}

// A new collection leaves the order of day and month to the desktop: the
// dates follow it, the month-first box shows it, and opening the dialog
// chooses nothing. A click on the box is the user's choice, kept from then
// on whatever the desktop.
TEST_F(DialogsTest, AnOrderNeverChosenFollowsTheDesktopUntilTheUserChoosesOne) {
    vb::ScopedLocale german(vb::Locale::FromName("de_DE"));
    Start();
    // The tutorial record is dated 1 June 2012.
    EXPECT_EQ(F1().txtDate.Text(), "1.6.2012");
    // Nothing is done in the dialog; it is opened and closed with OK, which would store the order
    // if the load counted as a choice.
    InPrefs([&](frmPrefsForm& p) { EXPECT_EQ(p.chkMonthDay.Value(), ui::vbUnchecked); });
    EXPECT_TRUE(Live("Pref13").IsNull()) << "opening the dialog is no choice";
    InPrefs([&](frmPrefsForm& p) {
        OnTab(p, 0, p.chkMonthDay);
        // The click puts the month first but keeps the dots and the long year of the German
        // desktop, so 1.6.2012 becomes 6.1.2012.
        EXPECT_EQ(F1().txtDate.Text(), "6.1.2012");
    });
    EXPECT_TRUE(app::PrefIsTrue(Live("Pref13")));
    // Set over the German locale, which is still in force below it. The two are undone in reverse
    // order at the end of the test.
    vb::ScopedLocale american(vb::Locale::FromName("en_US"));
    InPrefs([&](frmPrefsForm& p) {
        // The stored choice and the American order agree here, so only the next click, away from
        // both, can show which one wins.
        EXPECT_EQ(p.chkMonthDay.Value(), ui::vbChecked);
        OnTab(p, 0, p.chkMonthDay);
        // Order and separator come from different places: day first is the user's choice, while
        // the slash follows the desktop.
        EXPECT_EQ(F1().txtDate.Text(), "1/6/2012") << "day first, as the user chose, on a month-first desktop";
    });
    EXPECT_TRUE(app::PrefIsFalse(Live("Pref13")));
    Exit();
}

TEST_F(DialogsTest, SchemesAndPicturesChangeTheMainWindowAtOnce) {
    Start();
    const fs::path pictures = S().Home() / "Pictures" / "Header";
    fs::create_directories(pictures);
    fs::copy_file(S().ProgramDir() / "skin11.jpg", pictures / "mine.jpg");
    // The right ending with the wrong content, so the file has to be read to be refused.
    S().WriteFile(pictures / "notes.jpg", "not a picture");
    // Removed after the start, so that choosing this skin later meets a missing file.
    fs::remove(S().ProgramDir() / "skin27.jpg");
    // The name alone has 264 characters, so the path is too long whatever the home folder is
    // called.
    const std::string tooLong = pictures.string() + "/" + std::string(260, 'x') + ".jpg";

    // The answers are used in the order of the clicks below: the colour dialog is cancelled, then
    // the picture dialog is cancelled, gets the good picture, the false one and the path that is
    // too long.
    Services().AnswerColorDialog(std::nullopt);
    AnswerFileDialog(std::nullopt);
    AnswerFileDialog((pictures / "mine.jpg").string());
    AnswerFileDialog((pictures / "notes.jpg").string());
    AnswerMsgBox(ui::vbOK, "Please make sure you chose an image file.");
    AnswerFileDialog(tooLong);
    AnswerMsgBox(ui::vbOK, "Please make sure you chose an image file.");
    InPrefs([&](frmPrefsForm& p) {
        mainwin::Form1Form& f = F1();
        EXPECT_EQ(p.SSTab1.Tab(), 6);
        const struct {
            ui::CommandButton* button;
            std::int32_t colour;
        } schemes[] = {{&p.cmdDefaultColors, 15780004}, {&p.cmdBeige, 13359070}, {&p.cmdGrey, 13619151},
                       {&p.cmdXPscheme, static_cast<std::int32_t>(0x8000000F)}};
        // Each scheme must reach the stored setting and all eight parts of the window on its
        // click, without OK.
        for (const auto& s : schemes) {
            s.button->UserClick();
            EXPECT_EQ(vb::CStr(Live("PrefText10")), std::to_string(s.colour));
            for (ui::Control* c : std::initializer_list<ui::Control*>{&f.picHeader, &f.Picture2, &f.Shape3, &f.Picture1,
                                                                      &f.txtRecCount, &f.rtbDropPad, &f.picNav,
                                                                      &f.picSearchBar})
                EXPECT_EQ(c->BackColor(), s.colour) << c->Name();
        }
        // The last colour has its top bit set, so as a signed 32-bit number it is negative:
        // 0x8000000F is 2147483663, less 4294967296 gives -2147483633. The setting holds it in
        // that form.
        EXPECT_EQ(vb::CStr(Live("PrefText10")), "-2147483633");
        const std::int32_t workspace = f.BackColor();
        p.cmdBackColor.UserClick();  // cancelled
        EXPECT_EQ(f.BackColor(), workspace);

        // Pref19 is true while the picture is hidden, so Hide sets it and Show clears it.
        p.cmdHideSkin.UserClick();
        EXPECT_FALSE(f.Image1.Visible());
        EXPECT_TRUE(app::PrefIsTrue(Live("Pref19")));
        // Choosing a skin while the picture is hidden changes it without bringing it back; only
        // Show does that.
        p.cmdSkin05.UserClick();
        EXPECT_EQ(fs::path(f.Image1.Picture()->Path()).filename(), "skin05.jpg");
        EXPECT_FALSE(f.Image1.Visible());
        p.cmdSkin27.UserClick();  // its file is gone: the picture stays, the word is kept
        EXPECT_EQ(fs::path(f.Image1.Picture()->Path()).filename(), "skin05.jpg");
        EXPECT_EQ(vb::CStr(Live("PrefText25", true)), "skin27");
        p.cmdShowSkin.UserClick();
        EXPECT_TRUE(f.Image1.Visible());
        EXPECT_TRUE(app::PrefIsFalse(Live("Pref19")));

        p.cmdCustomSkin.UserClick();  // cancelled: nothing
        EXPECT_EQ(vb::CStr(Live("PrefText25", true)), "skin27");
        p.cmdCustomSkin.UserClick();
        EXPECT_EQ(f.Image1.Picture()->Path(), (pictures / "mine.jpg").string());
        EXPECT_EQ(vb::CStr(Live("PrefText25", true)), (pictures / "mine.jpg").string());
        // The folder of an accepted picture is stored as well.
        EXPECT_EQ(vb::CStr(Live("ImageInitDir")), pictures.string());
        // Both refusals must leave the picture and its setting as the good choice made them.
        for (int i = 0; i < 2; ++i) {  // not a picture; a path the field cannot hold
            p.cmdCustomSkin.UserClick();
            EXPECT_EQ(f.Image1.Picture()->Path(), (pictures / "mine.jpg").string());
            EXPECT_EQ(vb::CStr(Live("PrefText25", true)), (pictures / "mine.jpg").string());
        }
        const auto& records = Services().Records();
        int opened = 0;
        for (const auto& r : records)
            if (r.kind == "ShowOpen") {
                EXPECT_EQ(r.title, "    Select an Image for the InfoBox Graphic ");
                ++opened;
            }
        // One for each click on the custom button: a cancel, a good picture and two refusals. None
        // was turned away before the dialog opened.
        EXPECT_EQ(opened, 4);

        // Show while the record header is hidden stores the choice but
        // shows nothing until the header comes back.
        p.cmdHideSkin.UserClick();
        // The record number box stands for the whole header here: while it is hidden, the picture
        // stays hidden too.
        f.txtRecNum.Visible(false);
        p.cmdShowSkin.UserClick();
        EXPECT_FALSE(f.Image1.Visible());
        EXPECT_TRUE(app::PrefIsFalse(Live("Pref19")));
        f.txtRecNum.Visible(true);

        // Queued only now, after both picture refusals have used their answers.
        AnswerMsgBox(ui::vbOK, "been disabled  pending further ");
        p.cmdNavWindowColor.UserClick();
    });
    Exit();
}

TEST_F(DialogsTest, BrowseStoresTheBackupFolderAtOnceAndTheSliderTheTimeOut) {
    Start();
    // The toolbar's Preferences button opens the same dialog.
    bool opened = false;
    // The handler only looks at the dialog and unloads it, without OK, so this opening stores
    // nothing through the close.
    OnModal("frmPrefs", [&](ui::Form& f) {
        opened = f.Owner() == &F1();
        f.Unload();
    });
    F1().Toolbar1.UserClickButton(14);
    EXPECT_TRUE(opened);
    const fs::path folder = S().Home() / "Off site";
    fs::create_directories(folder);
    // The first Browse is cancelled, the second picks the folder.
    Services().AnswerFolderDialog(std::nullopt);
    Services().AnswerFolderDialog(folder.string());
    InPrefs([&](frmPrefsForm& p) {
        OnTab(p, 2, p.oBackupOnExit);
        // The value is taken as it is at this point, so the cancel is measured against what was
        // there and not against a fixed text.
        const vb::Variant before = Live("PrefText02");
        p.cmdBrowse.UserClick();
        EXPECT_TRUE(p.txtDBLocation.HasFocus());
        EXPECT_EQ(vb::ToText(Live("PrefText02")), vb::ToText(before));
        p.cmdBrowse.UserClick();
        // Stored at the choice, before OK, and with the final slash added.
        EXPECT_EQ(vb::CStr(Live("PrefText02")), folder.string() + "/");
        EXPECT_EQ(p.txtDBLocation.Text(), folder.string() + "/");
        EXPECT_TRUE(p.oeNotraBackup.Value());  // Browse chooses no option

        p.SSTab1.UserSelectTab(3);
        // One move has to reach four places: the slider, its label, the stored setting and the
        // number the running program uses.
        p.Slider1.UserSetValue(40);
        EXPECT_EQ(p.lblDownloadTimeout.Caption(), "40");
        EXPECT_EQ(vb::CLng(Live("PrefLong01")), 40);
        EXPECT_EQ(giDownloadTimeout, 40);
        // The right arrow would normally move a slider one step; here it must stay at 40.
        PressKey(p.Slider1, ui::vbKeyRight);
        EXPECT_EQ(p.Slider1.Value(), 40);
    });
    const auto& records = Services().Records();
    ASSERT_FALSE(records.empty());
    bool asked = false;
    // The earlier result is kept with "or", so a later record with another title cannot undo a
    // match.
    for (const auto& r : records)
        if (r.kind == "BrowseForFolder") asked = r.title == "Select a Backup Folder\r\nA network drive is ok" || asked;
    EXPECT_TRUE(asked);
    Exit();
}

}  // namespace
}  // namespace dialogstest
