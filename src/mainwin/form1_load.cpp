// The main window's load: the database and the settings rows, the current
// record and the window state, the layout and the one-time questions, all
// with the window hidden, under one error handler that turns a failed open
// into a recovery or an orderly close.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/errlog.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/tooltips.h"
#include "platform/os/app.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// Ends the load at once (the window has been closed or the program ends).
struct LoadEnds {};

constexpr std::int32_t kLightGrey = 13619151;

// gsDataPath carries no trailing slash: the separator is added here, as it is wherever the load
// builds a path from it.
std::string DbPath() { return gsDataPath + "/eNotra.mdb"; }

// Builds both screen notices from one list of lines. Step 270 passes true for the 800-pixel screen
// with large text and false for the 640-pixel one. A line that differs between the two needs both
// of its wordings changed together.
std::string ScreenNotice(bool large) {
    return app::Lines({"ENotra and many other programs are not designed",
                       large ? "to run at this resolution with Large Fonts." : "to run at a resolution of 640 x 480.",
                       "", "If eNotra does not display correctly, you can ",
                       large ? "choose a smaller text size in the display"
                             : "choose 800 x 600 or more in the display",
                       "settings of your desktop.",
                       "",
                       large ? "If you choose not to use Small Fonts, you may be"
                             : "If you choose not to use this resolution, you may ",
                       large ? "able to improve the display by maximizing and "
                             : "be able to improve the display by maximizing and ",
                       "restoring eNotra.", "", "You may have to resize the bottom of the form to",
                       large ? "view all of Favorites." : "view all of eNotra Favorites.", "",
                       "This notice can be turned off in Preferences ->", "Prompts."});
}

// The screen reports its width in twips, so 12000 twips at 15 per pixel gives 800, and so does
// 9600 at 12 per pixel. The cast drops any fraction. Steps 270 and 440 compare the result with
// exact widths such as 640 and 800, so a result that is one pixel off would miss those cases.
int ScreenWidthPx() {
    return static_cast<int>(ui::Screen().Width() / ui::Screen().TwipsPerPixelX());
}

// Does nothing when the splash form is not loaded or has no label of that name, so a step can call
// it without asking first.
void SetSplash(const std::string& text) {
    if (ui::Form* s = ui::FindForm("frmSplash"))
        if (auto* l = dynamic_cast<ui::Label*>(s->FindControl("lblLoading"))) {
            // The load goes on in the same call after this, so the label is redrawn at once
            // instead of waiting for the event loop.
            l->Caption(text);
            l->Refresh();
        }
}

}  // namespace

void Form1Form::MDIForm_Load() {
    // Comes before the steps and outside the try, so it has run even when the load ends early.
    ProgramRunsAgain();
    try {
        // LoadEnds is caught here and goes no further: the steps not yet run are dropped and the
        // form's load returns normally to its caller.
        LoadSteps();
    } catch (const LoadEnds&) {
    }
}

// Answers whether the load may go on after a failed step. False comes back only when
// FirstOpenFailure reports that the program was closed. The step's number is handed over as the
// line of the error, beside the stage marker lLineNum.
bool Form1Form::LoadError(const vb::Error& e, int line) {
    // The first open's handler serves the whole load; after the database's
    // opens the stage marker is 0.
    return database::FirstOpenFailure(e, line, lLineNum) != database::OpenFailure::Closed;
}

// Puts the whole load into a list of numbered steps and then runs them in turn. Each step gets its
// own error handling in the loop at the end, so an error gives up the rest of that step only, and
// the next one starts if LoadError allows it.
void Form1Form::LoadSteps() {
    struct Step {
        int line;
        std::function<void()> run;
    };
    std::vector<Step> steps;
    // The number only names the step to the error handler. The order of the add calls decides the
    // order of running, so a new step has to be put in the right place, whatever its number.
    auto add = [&](int line, std::function<void()> f) { steps.push_back({line, std::move(f)}); };
    DatabaseLink& d = Database();

    // ---- Database and settings rows ----
    add(10, [this] { Visible(false); });
    // The throw after EndNow keeps the later steps from running should EndNow return.
    add(20, [] {
        if (gfStopLogging) {
            EndNow();
            throw LoadEnds{};
        }
    });
    add(30, [this] {
        if (!os::App.PrevInstance()) return;
        app::Box(app::Lines({"ENotra is already running.", "You should exit this instance", "of eNotra."}),
                 app::vbOKOnly | app::vbInformation | app::vbSystemModal, kTitle);
        // Two sessions on one database would both write it: this one closes.
        mfLoadFailed = true;
        // mfLoadFailed is set before this call, so code that runs during the close already finds
        // it true. The throw afterwards keeps the remaining steps away from a window that has been
        // closed.
        CloseMainWindow();
        throw LoadEnds{};
    });
    // Two failures are told apart here. A missing FirstOpenDB is raised as an error and goes
    // through LoadError like any failing step, while a FirstOpenDB that returns false ends the
    // load at once with no further handling.
    add(40, [&d] {
        if (!d.FirstOpenDB) vb::Raise(vb::err::ObjectVariableNotSet, "The database is not available.");
        if (!d.FirstOpenDB()) throw LoadEnds{};
    });
    add(135, [this] {
        // Tool tips switched off stay off from one start to the next.
        if (!ReadsTrue(PrefValue("Pref11"))) ApplyToolTips(*this, false);
    });
    add(140, [this] { Picture1.TabIndex(0); });

    // ---- Current record, window state and panes ----
    add(210, [this] {
        // The links are tested before they are called, here and in the later steps. One that is
        // not set is passed over, where calling it would raise an error and give up the rest of
        // the step.
        if (Links().AddressHistoryLoad) Links().AddressHistoryLoad(txtAddress);
    });
    add(240, [this] {
        std::string w = GetSetting("Form1", "Width", "");
        // The order of the tests matters: CDbl may only see text that IsNumeric has accepted. With
        // no stored width, or one of 500 or less, the window keeps its present geometry. A stored
        // "12000" has it restored.
        if (vb::IsNumeric(vb::Variant(w)) && vb::CDbl(vb::Variant(w)) > 500) RestoreFormGeometry(*this);
    });
    add(250, [] {
        if (Links().ShowKeys) Links().ShowKeys();
    });
    add(260, [this] {
        Picture1.Visible(true);
        Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif"));
    });
    add(261, [this] {
        lblImportStatus.Visible(true);
        lblImportStatus.Caption("  Offline  (saved)");
    });
    add(270, [this] {
        // An 800-pixel screen counts as low resolution only at 12 twips per pixel, which is 120
        // dots per inch (1440 / 12). At the usual 15 it is left alone. A 640-pixel screen counts
        // at any scale. gfLowRes is set whether or not Pref14 allows the notice.
        const int w = ScreenWidthPx();
        const bool prompt = ReadsTrue(PrefValue("Pref14"));
        if (w == 800) {
            if (ui::Screen().TwipsPerPixelX() == 12) {
                gfLowRes = true;
                if (prompt) app::Box(ScreenNotice(true), app::vbOKOnly | app::vbInformation | app::vbSystemModal, kTitle);
            }
        } else if (w == 640) {
            gfLowRes = true;
            if (prompt) app::Box(ScreenNotice(false), app::vbOKOnly | app::vbInformation | app::vbSystemModal, kTitle);
            // MDIForm_Resize lays the header out at once for a maximized window, but for a normal
            // one it only starts Timer23. The events let through between the two changes of state
            // give the maximized one a chance to be handled before the window goes back to normal.
            WindowState(ui::vbMaximized);
            app::DoEventsOnce();
            WindowState(ui::vbNormal);
        }
    });
    add(280, [this] {
        rtbDropPad.Visible(false);
        rtbDropPad.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico"));
    });
    add(290, [this] {
        Toolbar1.Buttons(vb::Variant(7)).Enabled(false);
        Toolbar1.Buttons(vb::Variant(8)).Enabled(false);
        mnuEditCopy.Enabled(false);
        mnuEditCut.Enabled(false);
        // Button 9 follows the clipboard: it is on when plain or rich text is there and off for
        // other content, such as a picture alone.
        bool text = ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF);
        Toolbar1.Buttons(vb::Variant(9)).Enabled(text);
    });
    add(300, [this] {
        Data2.DatabaseName(DbPath());
        Data2.RecordSource("select Title, DocNum from Imports order by Imports.Docnum");
        // The query is run before the list is bound to Data2, so lstAllRecs is given a source that
        // already has its rows.
        Data2.Refresh();
        lstAllRecs.RowSource(&Data2);
    });
    add(310, [] { SetSplash("Loading eNotra Favorites ..."); });
    add(320, [] {
        if (Links().LoadFromTableTV) Links().LoadFromTableTV();
    });
    add(330, [&d] {
        // The number is read before anything is changed. If the read fails, glImagesDocNum and the
        // images recordset keep what they had, and LoadError decides whether the load goes on.
        std::int32_t doc = vb::CLng(Rst().Fields("DocNum").Value());
        glImagesDocNum = doc;
        // Both the place for the recordset and an open database are needed. The number is bound to
        // the query's parameter, not pasted into its text.
        if (d.rstImages && *d.db)
            *d.rstImages = (*d.db)->OpenRecordset(
                "SELECT DocNum, ImagePath FROM Images WHERE DocNum = ? ORDER BY ImagePath;", dao::dbOpenDynaset,
                {vb::Variant(doc)});
        if (Links().SetImageButtonState) Links().SetImageButtonState(doc);
    });
    add(340, [this] {
        // A record that has only been loaded must not count as edited: mnuFile_Click enables Save
        // by gfRecChanged, and mnuFileCompactDB_Click saves by it.
        gfRecChanged = false;
        Toolbar1.Buttons(vb::Variant(17)).Enabled(false);
        gfTitleChanged = false;
        gfDupeTitleFixed = false;
    });
    add(350, [this] {
        // A title box that is disabled at this point is taken as the sign of a damaged record. The
        // browser bar's controls are then hidden, and EnableFields is still called afterwards.
        if (!txtTitle.Enabled()) {
            app::Box(app::Lines({"The current record may", "be corrupt.", "", "It should be deleted."}),
                     app::vbOKOnly | app::vbExclamation | app::vbSystemModal, kTitle);
            for (ui::Control* c : std::initializer_list<ui::Control*>{&Picture1, &lblImportStatus, &cmdRefreshWB,
                                                                      &cmdBackWB, &cmdForwardWB, &cmdStopWB,
                                                                      &cmdHomeWB, &cmdGoWB, &rtbDropPad, &txtAddress})
                c->Visible(false);
        }
        if (app::Startup().EnableFields) app::Startup().EnableFields();
    });
    add(360, [this] { rtbDropPad.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico")); });

    // ---- Layout, home page and one-time questions ----
    add(400, [] {
        // A new log starts with a header. A log that exists already gets another one only when
        // gfErrorLogged is set.
        if (!FileExist(gsDataPath + "/eNotra.log") || gfErrorLogged) WriteLogHeader();
    });
    add(410, [] { os::App.HelpFile = gsAppPath + "/eNotra.chm"; });
    add(420, [this] {
        // In these captions the ampersand marks the access key, and the tab sets the shortcut's
        // text apart from the command's name.
        mnuEditPaste.Caption("&Paste\tCtrl+V");
        mnuFileExit.Caption("E&xit\tAlt+F4");
        mnuSearchFindText.Caption("&Find Text in Current Record\tCtrl+F");
        mnuEditAddRecord.Caption("New &Word Processor Record\tCtrl+W");
        mnuEditUndo.Caption("&Undo\tCtrl+Z ");
        mnuEditCopy.Caption("&Copy\tCtrl+C");
        mnuEditCut.Caption("Cu&t\tCtrl+X");
        mnuImportCancel.Caption("&Cancel\tEsc");
        mnuBrowserCancel.Caption("C&ancel\tEsc");
        mnuTVCancel.Caption("Press ESC to Cancel");
    });
    add(430, [this] {
        if (Links().ComboDropWidth) {
            long px = Links().ComboDropWidth();
            // A width of 300 or less is ignored and the list keeps the dropped width it has.
            if (px > 300) txtAddress.DroppedWidth(static_cast<float>(px));
        }
    });
    add(440, [this] {
        const int w = ScreenWidthPx();
        const float tx = ui::Screen().TwipsPerPixelX(), ty = ui::Screen().TwipsPerPixelY();
        const WorkArea a = CurrentWorkArea();
        if (gfFirstStartup && w >= 1024) {
            // The design's 12000 by 9000 took most of a 1024-pixel screen
            // and a small part of a larger one: a new user's window takes
            // the same good share of any screen (four fifths of the work
            // area), never less than the design's size and never more
            // than the work area.
            const float areaWidth = static_cast<float>(a.right - a.left) * tx;
            const float areaHeight = static_cast<float>(a.bottom - a.top) * ty;
            // A work area of 1920 by 1040 pixels at 15 twips is 28800 by 15600, which gives a
            // window of 23040 by 12480. One of 1024 by 738 is 15360 by 11070: the width becomes
            // 12288, but four fifths of the height is only 8856, so 9000 is used.
            float width = std::max(12000.0f, areaWidth * 0.8f), height = std::max(9000.0f, areaHeight * 0.8f);
            // The cap comes after the minimum, so a small work area wins over the design's size. A
            // work area reported as zero is not used as a cap, since it would shrink the window to
            // nothing. It leaves 12000 by 9000.
            if (areaWidth > 0) width = std::min(width, areaWidth);
            if (areaHeight > 0) height = std::min(height, areaHeight);
            Move(Left(), Top(), width, height);
        }
        if (w == 800) {
            if (gfFirstStartup) {
                // The work area's own size, so a task bar at the left or top
                // never pushes the window past the work area.
                Move(static_cast<float>(a.left) * tx, static_cast<float>(a.top) * ty,
                     static_cast<float>(a.right - a.left) * tx, static_cast<float>(a.bottom - a.top) * ty);
                app::DoEventsOnce();
            } else if (static_cast<float>(a.bottom - a.top) * ty < Height()) {
                // On later starts the user's place and width are kept and only too great a height
                // is cut. A work area 570 pixels high at 15 twips is 8550, so a window of 9000
                // comes down to 8550 and one of 8000 stays.
                Move(Left(), Top(), Width(), static_cast<float>(a.bottom - a.top) * ty);
            }
            lstKeys.Height(840);
            rtbDropPad.Height(550);
        }
    });
    add(450, [this] {
        // picSplitter_MouseDown also creates the object when it finds none, hence the test. The
        // outline, the borders and the header callback are set only here.
        if (!Splitter) Splitter = std::make_unique<cSplitDDC>();
        Splitter->Outline = &shpSplitOutline;
        // Passed as a function, not a value, so the splitter learns whether the header is visible
        // at the moment it asks. The header can be toggled long after the load.
        Splitter->HeaderShown = [this] { return picHeader.Visible(); };
        Splitter->SplitObject(&picSplitter);
        Splitter->Orientation(1);
        Splitter->Border(1, 8);
        Splitter->Border(3, 32);
        long tpp = std::lround(ui::Screen().TwipsPerPixelY());
        Splitter->Border(4, tpp != 0 ? 1 / tpp : 0);
    });
    add(460, [this] {
        vb::Variant w = PrefValue("PrefText22", true);
        // With no stored width the pane keeps the one it has. The splitter is placed from the
        // pane's width, so it has to follow this line: a stored 3000 puts the splitter at 3000,
        // and MDIForm_Resize then makes picSearchBar 3060 wide.
        if (vb::HasValue(w)) picNav.Width(static_cast<float>(vb::CLng(w)));
        picSplitter.Width(60);
        picSplitter.Left(picNav.Width());
    });
    add(470, [] {
        Skip([] {
            std::string page = GetIEStartPage();
            // While Pref39 reads false, each start copies the page found here over PrefText01. An
            // empty page leaves the stored one as it is. The Skip around the step keeps an error
            // from reaching LoadError.
            if (!ReadsFalse(PrefValue("Pref39", true)) || page.empty()) return;
            std::string stored;
            if (ContainsText(page, "http") || ContainsText(page, "ftp") || ContainsText(page, "feed:")) {
                stored = page;
            } else if (ContainsText(page, "file://")) {
                stored = PlainPathFromLocation(page);
            } else if (!vb::IsNumeric(vb::Variant(page))) {
                // "%2520" is a "%20" whose percent sign was itself encoded. It does not contain
                // "%20", so it needs its own replacement: "My%2520Page" and "My%20Page" both end
                // as "My Page".
                stored = vb::Replace(page, "%2520", " ", 1, -1, vb::vbTextCompare);
                stored = vb::Replace(stored, "%20", " ", 1, -1, vb::vbTextCompare);
            } else {
                // A page that is only a number is not an address, so PrefText01 is left alone.
                return;
            }
            StorePref("PrefText01", vb::Variant(stored));
        });
    });
    add(480, [] {
        // Menus are never flat here; gfFlatMenu keeps its value.
    });
    add(490, [&d] {
        dao::Database& db = **d.db;
        // The table is looked for first, so a database without it does not raise an error here.
        // The flag is only switched on: any size other than 20 leaves it as it was.
        if (db.TableDefs().Exists("TV") && db.TableDefs("TV")->Fields("key").Size() == 20) gfShortTVKey = true;
    });
    add(500, [] {
        if (!ReadsFalse(PrefValue("Pref37", true))) return;
        // Applies when Pref04 is on but no backup folder was ever stored. Pref05 takes its place,
        // and with it mnuFileBackupDatabase_Click also uses the Backup folder under gsDataPath.
        if (ReadsTrue(PrefValue("Pref04")) && PrefValue("PrefText02").IsNull()) {
            StorePref("Pref04", vb::Variant(false));
            StorePref("Pref05", vb::Variant(true));
            app::Box(app::Lines({"Your  preferences  have  been set to  back  up  your database ",
                                 "to the eNotra/Backup folder when you exit eNotra.", "",
                                 "This setting can be changed  (recommended),  and a different  ",
                                 "backup folder can be selected with  Options  >  Preferences  >", "Database.", "",
                                 "Note that the  ENTIRE  contents of  ", "\"" + gsDataPath + "\"  ",
                                 "should ALSO be backed up on a regular basis. ", "",
                                 "Each installation of eNotra will have to have a different backup folder."}),
                     app::vbOKOnly | app::vbInformation | app::vbSystemModal,
                     "              eNotra Final Setup  1 of 2");
        }
        // Stored even when the box above was not needed, so the check is made once. An error
        // before this line leaves the mark unset, and the next start tries again.
        StorePref("Pref37", vb::Variant(true), true);
    });
    add(510, [] {
        if (!ReadsFalse(PrefValue("Pref01"))) return;
        int answer = app::Box(app::Lines({"Do you  want  eNotra to check", "for free updates on startup ?", "",
                                          "This is  highly  recommended if", "you  want to  know  about any ",
                                          "new features and bug fixes as   ", "soon as they are available."}),
                              app::vbYesNo | app::vbQuestion | app::vbSystemModal, "   eNotra Final Setup  2 of 2");
        // Stored for either answer and before the answer is acted on, so the question does not
        // come back. A No is kept apart from it, as a True in Pref35.
        StorePref("Pref01", vb::Variant(true));
        if (answer == app::vbNo) {
            StorePref("Pref35", vb::Variant(true), true);
            app::Box(app::Lines({"This  feature can  be turned on", "again in Options > Preferences  ", "> Misc.", "",
                                 "It is  highly  recommended  that", "you check for updates manually   ",
                                 "every  few days using  the Help ", "menu. "}),
                     app::vbOKOnly | app::vbInformation | app::vbSystemModal, kTitle);
        }
    });
    add(520, [] {
        vb::Variant v = PrefValue("PrefLong01");
        if (vb::HasValue(v)) {
            long t = vb::CLng(v);
            // The clamp makes the value fit 16 bits before the cast: 70000 would otherwise wrap
            // round to 4464. The tests below use the unclamped t.
            giDownloadTimeout = static_cast<std::int16_t>(std::clamp<long>(t, -32768, 32767));
            // Values from 1 to 40 are kept. A stored 0 becomes 1, while 41 becomes 5, not 40, and
            // a missing value becomes 5 too. Each correction is written back, so the setting and
            // giDownloadTimeout agree.
            if (t < 1) {
                giDownloadTimeout = 1;
                StorePref("PrefLong01", vb::Variant(1));
            } else if (t > 40) {
                giDownloadTimeout = 5;
                StorePref("PrefLong01", vb::Variant(5));
            }
        } else {
            giDownloadTimeout = 5;
            StorePref("PrefLong01", vb::Variant(5));
        }
    });
    add(530, [this] {
        lstKeys.FontName("Arial");
        lstKeys.FontSize(7.5f);
        lstKeys.Height(830);
        txtAddress.FontName("Arial");
        txtAddress.FontSize(7.5f);
        StatusBar1.FontName("Arial");
        StatusBar1.FontSize(7);
        // LayoutHeader sets only places and widths, so the heights given here last through later
        // resizes.
        txtTitle.Height(270);
    });
    add(540, [] {
        SetSplash("Loading Web Shortcuts ...");
        if (Links().GetFaves) Links().GetFaves();
    });
    add(550, [this] {
        // Both lists take their text color from txtTVColor, so that control has to hold the wanted
        // color before this step.
        lstAllRecs.ForeColor(txtTVColor.ForeColor());
        lstSearchResults.ForeColor(txtTVColor.ForeColor());
    });
    add(560, [] {
        if (Links().SetRecNotes) Links().SetRecNotes();
    });
    add(570, [] {
        // Only a missing value is filled in, so a stored choice is kept. The default is the text
        // "True", not a Boolean.
        if (PrefValue("PrefText14").IsNull()) StorePref("PrefText14", vb::Variant("True"));
    });

    for (const Step& step : steps) {
        try {
            step.run();
        } catch (const LoadEnds&) {
            // This handler has to stand before the catch-all, which would otherwise treat the
            // planned end of the load as an error and go on with the next step.
            throw;
        } catch (...) {
            app::PassOver();
            // True from LoadError moves on to the next step. What the failed step had already done
            // stays done.
            if (!LoadError(vb::CurrentError(), step.line)) throw LoadEnds{};
        }
    }
    // Reached when every step has run or been passed over. A load that ended early never gets
    // here.
    EnableAvailableCommands();
}

}  // namespace mainwin
