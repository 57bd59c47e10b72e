// The shutdown: the main window's close takes the program down in a fixed
// order and never cancels.
#include <filesystem>
#include <vector>

#include "app/errlog.h"
#include "platform/ui/loop.h"
#include "app/capture_state.h"
#include "app/boxes.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "app/waits.h"
#include "app/windows.h"
#include "db/recstore.h"
#include "db/unsaved_copy.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/dao/lock_file.h"
#include "platform/vb/datetime.h"
#include "platform/web/web_browser.h"

namespace mainwin {

namespace {

// How long the exit waits for the backup copy to carry the database's time.
constexpr std::uint32_t kBackupWaitMs = 5000;

// Closes the main window and the program with it. MDIForm_QueryUnload comes first and is the one
// place here that refuses a close, for a running capture or for an edit that could not be saved;
// after that it takes down the child windows. MDIForm_Unload then follows the short or the main
// path, whose numbered steps pass their errors to UnloadError. That method can throw UnloadEnds to
// leave the path early, and MDIForm_Unload catches it. A close held back by a capture is made
// later by a timed look that posts itself again until things are quiet.
struct UnloadEnds {};

// Accepts null, because there may be no active child window, and passes over a form without a
// browser.
void StopBrowserOf(ui::Form* f) {
    if (!f) return;
    if (auto* wb = dynamic_cast<web::WebBrowser*>(f->FindControl("WebBrowser1"))) wb->Stop();
}

// Throws when the file does not exist; the wait in UnloadMainPath catches that and stops waiting.
std::filesystem::file_time_type WriteTime(const std::string& path) {
    return std::filesystem::last_write_time(path);
}

// Fractions are cut off, as a copy may not keep them. Times of 10.2 and 10.9 seconds match, while
// 10.9 and 11.0 do not, although they lie closer together.
bool SameSecond(std::filesystem::file_time_type a, std::filesystem::file_time_type b) {
    using namespace std::chrono;
    return duration_cast<seconds>(a.time_since_epoch()) == duration_cast<seconds>(b.time_since_epoch());
}

// A minimised window leaves its state as stored; a maximised one says so;
// a normal one keeps its geometry.
void SaveWindowState(ui::Form& f) {
    if (f.WindowState() == ui::vbMinimized) return;
    if (f.WindowState() == ui::vbMaximized) {
        // Only the flag is stored here, so the geometry kept from the last normal state is not
        // overwritten with the size of the full screen.
        StorePref("Pref36", vb::Variant(true), true);
    } else {
        SaveFormGeometry(f);
        StorePref("Pref36", vb::Variant(false), true);
    }
}

// A close the user asked for while a capture ran: it is made once the
// capture is over and its command has returned (no routine of it waits
// beneath the loop's turn), twice seen so.
bool gbCloseAfterCapture = false;
// Counts quiet looks in a row. A busy look sets it back to 0: quiet, busy, quiet, quiet counts 1,
// 0, 1, 2 and closes on the fourth.
int giSettledLooks = 0;

// Each call posts a single look 100 ms ahead, and the look posts the next one itself. The chain
// ends when the close is withdrawn, when the unload has begun, when the window is gone, or with
// the close itself.
void CloseOnceCaptureEnds() {
    ui::PostAfter(100, [] {
        if (!gbCloseAfterCapture || gfUnloading) return;
        // The window is looked up afresh at each turn, since it may have been unloaded since the
        // look was posted.
        Form1Form* f = Form1.IfLoaded();
        if (!f) {
            gbCloseAfterCapture = false;
            return;
        }
        // The capture being over is not enough: while a turn of the loop still runs inside
        // another, a routine beneath it could return into a window already destroyed.
        if (IsImportBusy() || ui::TurnsInside() > 0) {
            giSettledLooks = 0;
            CloseOnceCaptureEnds();
            return;
        }
        if (++giSettledLooks < 2) {
            CloseOnceCaptureEnds();
            return;
        }
        // Reset before the unload, so that a look still waiting finds nothing to do even if the
        // close is then cancelled.
        gbCloseAfterCapture = false;
        giSettledLooks = 0;
        // Unloading with the user's close mode sends it through MDIForm_QueryUnload again, so
        // unsaved edits still get their question.
        Skip([f] { f->Unload(ui::vbFormControlMenu); });
    });
}

}  // namespace

// True means the caller must not close now, whatever the user answered; a Yes or No only arranges
// a later close. False is returned only when no capture is running.
bool CloseHeldForCapture() {
    if (!IsImportBusy()) return false;
    const std::int32_t doc = records::glAppendedDocNum;
    std::vector<std::string> lines = {doc > 0 ? "eNotra is still saving Record #" + std::to_string(doc) + "."
                                              : "eNotra is still saving a capture."};
    if (!gUrl.empty()) lines.push_back(app::AddressForLog(gUrl));
    lines.insert(lines.end(), {"", "Yes:  wait until it is saved, then close eNotra.",
                               "No:  stop it (its record is removed), then close.", "Cancel:  keep eNotra open."});
    const int answer = app::Box(app::Lines(lines), app::vbYesNoCancel | app::vbQuestion, "Capture Under Way");
    // Any answer but Yes or No counts as Cancel, and it also withdraws a close that was arranged
    // by an earlier question.
    if (answer != app::vbYes && answer != app::vbNo) {
        gbCloseAfterCapture = false;
        return true;
    }
    // Stopping only asks the capture to end. The close still waits for it below, just as after
    // Yes.
    if (answer == app::vbNo) Skip([] {
            if (Links().StopCapture) Links().StopCapture();
        });
    gbCloseAfterCapture = true;
    giSettledLooks = 0;
    CloseOnceCaptureEnds();
    return true;
}

// Returns true while the main window is still there, so the caller knows the session's end has to
// wait. With no window, or with an unload already under way, there is nothing to hold.
bool SessionEnding(bool mayAsk) {
    Form1Form* f = Form1.IfLoaded();
    if (!f || gfUnloading) return false;
    if (IsImportBusy()) {
        if (mayAsk) return CloseHeldForCapture();
        // Nobody to ask: the capture is stopped and its record removed,
        // and the program closes as soon as it is over.
        Skip([] {
            if (Links().StopCapture) Links().StopCapture();
        });
        gbCloseAfterCapture = true;
        giSettledLooks = 0;
        CloseOnceCaptureEnds();
        return true;
    }
    bool closed = false;
    Skip([&] { closed = f->Unload(ui::vbAppWindows); });
    // If Unload throws, closed stays false, so the window itself is asked whether it is still
    // loaded.
    return !closed && Form1.IsLoaded();
}

void SessionEnded() {
    Form1Form* f = Form1.IfLoaded();
    // The gfUnloading test keeps a second unload from starting inside one that is already running.
    if (!f || gfUnloading) return;
    Skip([f] { f->Unload(ui::vbAppWindows); });
}

// Both refusals come before gfUnloading is set. Past that line windows are destroyed and the close
// can no longer be taken back, so a new reason to cancel belongs above it.
void Form1Form::MDIForm_QueryUnload(int& Cancel, int UnloadMode) {
    Cancel = 0;
    // The user's close while a capture runs waits for it (or stops it)
    // first; the program's own closes go ahead.
    if ((UnloadMode == ui::vbFormControlMenu || UnloadMode == ui::vbAppWindows) && CloseHeldForCapture()) {
        Cancel = 1;
        return;
    }
    gbLinksChosen = true;
    gbAddUrlClosed = true;
    Skip([] {
        if (ui::Form* f = ui::FindForm("frmLinks")) f->Unload();
    });
    bool tried = false;
    Skip([&tried] {
        // The order of the tests matters: the recordset must be open before BOF and EOF are read.
        // Both true at once means it holds no records, and then there is nothing to save.
        if (RstOpen() && !(Rst().BOF() && Rst().EOF_()) && (gfRecChanged || records::EditRefused()) &&
            Links().SaveChanges) {
            tried = true;
            Links().SaveChanges();
        }
    });
    // A save that failed (full disk, read-only database) kept the edit in the
    // window: closing now would lose it, so the user decides.
    if (tried && (gfRecChanged || records::EditRefused())) {
        // No is the default button, and any answer but Yes keeps the window open, so pressing
        // Enter without reading does not lose the edit.
        if (app::Box(app::Lines({"Your changes could not be saved.", "", "Close eNotra anyway and lose them?"}),
                     app::vbYesNo | app::vbExclamation | app::vbDefaultButton2, "Changes Not Saved") != app::vbYes) {
            Cancel = 1;
            return;
        }
        // Let go: the windows that close next do not try again.
        gfRecChanged = false;
        records::ForgetRefusedEdit();
    }
    // Nothing is left unsaved: no copy of it waits for the next start.
    if (!gfRecChanged && !records::EditRefused()) Skip([] { records::DropUnsavedCopy(); });
    // Set only once the close is certain. The looks posted by CloseOnceCaptureEnds stop on it, and
    // SessionEnding and SessionEnded return early.
    gfUnloading = true;
    Splitter.reset();
    Skip([] {
        if (Links().CloseHelp) Links().CloseHelp();
    });
    gbDropHintShown = true;
    Skip([] {
        const int maxChild = Links().MaxChild ? Links().MaxChild() : 0;
        if (maxChild != 0 && mainwin::Children().MDI)
            if (ui::Form* f = mainwin::Children().MDI(maxChild)) f->WindowState(ui::vbNormal);
    });
    // Each window has its own Skip, so one that fails does not keep the others from closing.
    // Windows that are not MDI children are left for the sweeps in MDIForm_Unload.
    for (ui::Form* f : ui::Forms()) {
        Skip([f] {
            if (SameText(f->Name(), "Form1") || !f->MDIChild()) return;
            // The timers are switched off before the unload, so that none of them fires into a
            // window that is half gone.
            for (const char* t : {"Timer2", "Timer3", "Timer4", "Timer5"})
                if (ui::Control* c = f->FindControl(t)) c->Enabled(false);
            if (auto* wb = dynamic_cast<web::WebBrowser*>(f->FindControl("WebBrowser1")); wb && wb->Visible())
                wb->Stop();
            f->Visible(false);
            f->Unload();
        });
    }
    // No slot names a window any more: the arrays stay empty for the rest
    // of the run.
    Skip([] {
        if (mainwin::Children().ReleaseArrays) mainwin::Children().ReleaseArrays();
    });
    Skip([] {
        if (Form1aForm* a = Form1a.IfLoaded()) a->Timer6.Enabled(false);
    });
    gfImportTimeout = true;
    gfWaitTimedOut = true;
}

void Form1Form::MDIForm_Unload(int& Cancel) {
    Cancel = 0;
    gfUnloading = true;
    gbAddUrlClosed = true;
    gfImportTimeout = true;
    Skip([] {
        if (FileExist(gsDataPath + "/update.txt")) std::filesystem::remove(gsDataPath + "/update.txt");
    });
    gbDropHintShown = true;
    Skip([] {
        if (Links().BackupFW) Links().BackupFW(true);
    });
    if (!mfLoadFailed) Skip([this] { StorePref("PrefText22", vb::Variant(vb::CStr(vb::Variant(picNav.Width()))), true); });
    // Both are reset before a path starts, as UnloadError counts up to its limit over the whole
    // path and not for each step.
    unloadErrors_ = 0;
    unloadEnded_ = false;
    try {
        // A failed load takes the main path even when gfStopLogging is set, because step 1 there
        // handles that case.
        if (gfStopLogging && !mfLoadFailed)
            UnloadShortPath();
        else
            UnloadMainPath();
    } catch (const UnloadEnds&) {
    }
}

// Called for each error in a numbered step. Returning lets the path go on with its next step;
// throwing UnloadEnds gives up the remaining ones.
bool Form1Form::UnloadError(const vb::Error& e, int line) {
    ++unloadErrors_;
    if (giDebug > 0) {
        Log("Form1_Unload", "", std::to_string(e.Number()) + "  line " + std::to_string(line));
        app::Box(std::to_string(e.Number()) + ": " + e.Description() + kCr + "Line " + std::to_string(line),
                 app::vbOKOnly | app::vbCritical, "Form1_Unload");
    }
    // The throw follows EndNow so that, should that call return, no later step runs against a
    // closed database. It stands outside the Skip, which could otherwise swallow it.
    auto endNow = [](bool close) {
        if (close) Skip([] {
                if (Database().CloseDB) Database().CloseDB();
            });
        EndNow();
        throw UnloadEnds{};
    };
    // This test comes first, so a twentieth error closes the database even when its number is 365;
    // an earlier 365 ends the program without that call.
    if (unloadErrors_ >= 20 || e.Number() == 28) endNow(true);
    if (e.Number() == 365) endNow(false);
    LogErr("Form1_Unload", e.Number(), e.Description(), line, "");
    return true;
}

// Runs the full shutdown in a fixed order: titles and settings are stored while the recordset is
// open, then the database is closed, and only then come the lock file, the backup and the notice.
// A step that fails is reported and the next one still runs, unless UnloadError ends the path.
void Form1Form::UnloadMainPath() {
    auto step = [this](int line, const std::function<void()>& f) {
        Guard(f, [this, line](const vb::Error& e) { UnloadError(e, line); });
    };
    bool skipToEnd = false;
    // After a failed load there is nothing to store or back up. The flag skips to the final sweep,
    // and as the clock was never started, the path then ends in EndNow.
    step(1, [&] {
        if (!mfLoadFailed) return;
        ReleaseDataControls();
        if (Database().CloseDB) Database().CloseDB();
        skipToEnd = true;
    });
    std::uint32_t clock = 0;
    bool clockStarted = false;
    if (!skipToEnd) {
        // A record without a title is given one: number 12 becomes "Record #12", number 1 the
        // tutorial's name. In a read-only database only the text box changes. Edit must come
        // before the field is set, and Update writes it.
        step(2, [this] {
            if (!txtTitle.Text().empty()) return;
            for (const char* name : {"eWiz", "frmImportProg"})
                if (ui::Form* f = ui::FindForm(name)) f->Unload();
            std::int32_t doc = vb::CLng(Rst().Fields("DocNum").Value());
            txtTitle.Text(doc != 1 ? "Record #" + std::to_string(doc) : "eNotra Scrivlet Tutorial");
            if (gfReadOnlyDB) return;
            Rst().Edit();
            Rst().Fields("Title") = vb::Variant(txtTitle.Text());
            Rst().Update();
        });
        Skip([this] { StopBrowserOf(ActiveForm()); });
        step(4, [this] { SaveWindowState(*this); });
        // Timers stop before the windows go, because the event turns in step 6 would otherwise let
        // them fire in between.
        step(5, [] {
            if (Form1aForm* a = Form1a.IfLoaded()) a->StopAll();
            if (Links().StopAllTimers) Links().StopAllTimers();
        });
        Timer23.Enabled(false);
        for (ui::Form* f : ui::Forms()) {
            if (f == this) continue;
            step(6, [f] {
                app::DoEventsOnce();
                f->Unload();
            });
        }
        // Must stay ahead of step 10, which closes the database this record number is read from.
        step(7, [] { StorePref("LastCurrentRec", Rst().Fields("DocNum").Value()); });
        bool backup = false, notice = false;
        std::string target;
        // The settings are read here but used in steps 13 and 14, when the database is already
        // closed; the locals carry them across. Note the sense of the first one: Pref04 reading
        // false is what turns the backup on.
        step(9, [&] {
            if (ReadsFalse(PrefValue("Pref04"))) {
                backup = true;
                // The file name is appended to this folder with no separator, so the setting has
                // to end in one: "D:/Copies/" gives "D:/Copies/eNotra.mdb".
                vb::Variant folder = PrefValue("PrefText02");
                // The data folder's Backup folder also stands in for an empty
                // backup folder setting.
                if (ReadsTrue(PrefValue("Pref05")) || !vb::HasValue(folder))
                    target = gsDataPath + "/Backup/eNotra.mdb";
                else
                    target = vb::CStr(folder) + "eNotra.mdb";
            }
            if (ReadsTrue(PrefValue("Pref27"))) notice = true;
        });
        step(10, [this] {
            ReleaseDataControls();
            if (Database().CloseDB) Database().CloseDB();
            app::DoEventsOnce();
        });
        // Only meaningful after step 10, since an open database has a lock file in the normal
        // course. The box appears when the file could not be removed or is still there afterwards.
        step(11, [] {
            const std::string lock = gsDataPath + "/eNotra.ldb";
            if (!std::filesystem::exists(lock)) return;
            // A lock another session still holds is left alone.
            if (!dao::RemoveStaleLockFile(lock) || std::filesystem::exists(lock))
                app::Box(app::Lines({"The file " + gsDataPath + "/eNotra.ldb   ", "should have been deleted when your ",
                                     "database  was  closed.  It will have to", "be deleted manually. ", "",
                                     "Close any other program that has the ", "database open,  and then delete the  ",
                                     "file in your file manager. ", "", "Sorry for the inconvenience."}),
                         app::vbOKOnly | app::vbExclamation, "                   Unknown error");
        });
        // From here on, another pass through MDIForm_Unload would choose the short path, unless
        // the load had failed.
        gfStopLogging = true;
        // The copy is made after the close, when this program no longer writes to the database. A
        // false result from BackupDB skips the wait.
        step(13, [&] {
            if (gfSkipExitBackup || !backup || !Database().BackupDB) return;
            if (!Database().BackupDB(target)) return;
            const std::string source = gsDataPath + "/eNotra.mdb";
            // The unsigned subtraction stays right when the tick counter wraps: a start of
            // 4294967000 and a reading of 200 give 496 ms.
            const std::uint32_t start = app::TickCount();
            // Bounded: a copy that never takes the database's time must not
            // hold the exit.
            while (app::TickCount() - start < kBackupWaitMs) {
                bool same = false;
                try {
                    same = SameSecond(WriteTime(source), WriteTime(target));
                } catch (...) {
                    app::PassOver();
                    // Leaves the whole wait, not just this round: a file whose time cannot be read
                    // is not worth five seconds of the exit.
                    break;
                }
                if (same) break;
                app::DoEventsOnce();
                app::PauseMs(50);
            }
            if (giDebug > 0) {
                PlaySnd(6);
                app::PauseMs(350);
            }
        });
        step(14, [&] {
            // Both are needed: something was logged in this run, and the user's setting asks to be
            // told.
            if (!gfErrorLogged || !notice) return;
            app::Box(app::Lines({"One  or  more  errors  or  events  of", "interest  were  logged  in ", "",
                                 gsDataPath + "/eNotra.log.", "", "To  help us  improve  eNotra,  please ",
                                 "send an e-mail with this file and any", "comments to: ", "",
                                 app::SupportAddress() + ".   ", ""}) +
                         "\r" + app::LogContentsText(),
                     app::vbOKOnly | app::vbExclamation, "              Error/Event Log Notice");
        });
        // Started after the backup and the notice, so that a slow copy or a box left open does not
        // count towards the limit checked at the end.
        clock = app::TickCount();
        clockStarted = true;
        step(15, [] { CloseeNotraExplorer(); });
    }
    if (giDebug > 0) Skip([] { Log("Form1_Unload", "e", vb::CStr(vb::Variant(vb::Date()))); });
    // A second sweep for windows still loaded after step 6, whether their unload failed or they
    // were opened since.
    for (ui::Form* f : ui::Forms()) {
        if (f == this) continue;
        step(17, [f] {
            if (f->MDIChild())
                if (auto* wb = dynamic_cast<web::WebBrowser*>(f->FindControl("WebBrowser1")); wb && wb->Busy())
                    wb->Stop();
            f->Visible(false);
            f->Unload();
        });
    }
    // The program is ended by force after a failed load, or when the last steps took over 15
    // seconds: a clock of 40000 and a reading of 56000 give 16000, which is too long. Otherwise
    // the method just returns and the unload completes normally.
    if (!clockStarted || app::TickCount() - clock > 15000) {
        if (giDebug > 0) Skip([] {
                PlaySnd(100);
                app::PauseMs(350);
            });
        EndNow();
    }
}

// Taken when gfStopLogging was already set and the load had succeeded. It stores the window state
// and the position, closes the windows and the database, and ends the program, with no backup,
// lock file check or log notice.
void Form1Form::UnloadShortPath() {
    Skip([this] { SaveWindowState(*this); });
    Skip([this] {
        // If the recordset can't be read, the number shown in the window is stored instead. Both
        // have to happen before step 7 closes the database.
        try {
            StorePref("LastCurrentRec", Rst().Fields("DocNum").Value());
        } catch (...) {
            app::PassOver();
            StorePref("LastCurrentRec", vb::Variant(txtRecNum.Text()));
        }
    });
    Skip([this] { StopBrowserOf(ActiveForm()); });
    auto step = [this](int line, const std::function<void()>& f) {
        // The same handler as on the main path, so its limit of 20 errors and its early end apply
        // here too.
        Guard(f, [this, line](const vb::Error& e) { UnloadError(e, line); });
    };
    step(4, [this] {
        if (Form1aForm* a = Form1a.IfLoaded()) a->StopAll();
        if (Links().StopAllTimers) Links().StopAllTimers();
        Timer23.Enabled(false);
    });
    for (ui::Form* f : ui::Forms()) {
        if (f == this) continue;
        step(5, [f] {
            f->Visible(false);
            f->Unload();
        });
    }
    // The controls let go of their data before the database is closed, in the same order as on the
    // main path.
    step(7, [this] {
        ReleaseDataControls();
        if (Database().CloseDB) Database().CloseDB();
    });
    step(8, [] { CloseeNotraExplorer(); });
    // Unconditional here, unlike on the main path, which ends by force only after a failed load or
    // a slow finish.
    EndNow();
}

}  // namespace mainwin
