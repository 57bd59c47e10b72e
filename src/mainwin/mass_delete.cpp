/*
 * Lets the user delete many records at once: every record but number 1, a range of record numbers,
 * or a range of dates. The Start click turns the check boxes and text boxes into a mode with its
 * limits, asks for a Yes, and hands over to Run. Run closes the other windows, copies the
 * database, walks the recordset inside one transaction, commits, removes the deleted records'
 * folders, and finally compacts or reopens the database. Events are let through between records,
 * so running_ guards against closing or restarting the dialog, and mbStopDelete is how a stop
 * request reaches the loop.
 */
#include "mainwin/mass_delete.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/waits.h"
#include "db/backup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/nav_internal.h"
#include "platform/os/sound.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/vb/own_files.h"

namespace mainwin {

ui::FormRef<frmMassDeleteForm> frmMassDelete;

namespace {

void Info(const std::string& text) { app::Box(text, app::vbOKOnly | app::vbInformation, kTitle); }
// Any answer other than Yes counts as no, so callers act only on a clear Yes.
bool Ask(const std::string& text) { return app::Box(text, app::vbYesNo | app::vbQuestion, kTitle) == app::vbYes; }

// Accepts text that counts as numeric and that CLng can turn into a 32-bit number. A conversion
// that throws, as for a number too large, is reported as false, and `out` then keeps its old
// value.
bool IsWholeNumber(const std::string& t, std::int32_t& out) {
    if (!vb::IsNumeric(vb::Variant(t))) return false;
    try {
        out = vb::CLng(vb::Variant(t));
        return true;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

}  // namespace

frmMassDeleteForm::frmMassDeleteForm()
    : ui::Form("frmMassDelete"),
      shpTitle(this, "shpTitle"),
      lblTitle(this, "lblTitle"),
      fraAll(this, "fraAll", nullptr, "Delete All Records"),
      fraRange(this, "fraRange", nullptr, "Delete Records by Record Number"),
      fraDate(this, "fraDate", nullptr, "Delete Records by Date"),
      chkDeleteAll(this, "chkDeleteAll", &fraAll, "Delete &All database records except for Record 1"),
      chkDeleteByRecordNumber(this, "chkDeleteByRecordNumber", &fraRange, "Delete records in a range of &Record Numbers"),
      chkDeleteByDate(this, "chkDeleteByDate", &fraDate, "Delete records by &Date range (m/d/yy)"),
      lblFirst(this, "lblFirst", &fraRange),
      lblLast(this, "lblLast", &fraRange),
      lblStart(this, "lblStart", &fraDate),
      lblEnd(this, "lblEnd", &fraDate),
      txtFirstRecNum(this, "txtFirstRecNum", &fraRange),
      txtLastRecNum(this, "txtLastRecNum", &fraRange),
      txtStartDate(this, "txtStartDate", &fraDate),
      txtEndDate(this, "txtEndDate", &fraDate),
      cmdStartDelete(this, "cmdStartDelete", nullptr, "&Start Delete"),
      cmdStopDelete(this, "cmdStopDelete", nullptr, "Stop &Delete"),
      cmdCancelDelete(this, "cmdCancelDelete", nullptr, "&Close"),
      lblBackingUp(this, "lblBackingUp"),
      lblDelRecord(this, "lblDelRecord"),
      lblDelRecNum(this, "lblDelRecNum"),
      lblTotalDel(this, "lblTotalDel"),
      lblDelTotalNum(this, "lblDelTotalNum") {
    Caption("   eNotra Mass Delete Utility");
    BorderStyle(ui::vbFixedDialog);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 6000, 5400);
    shpTitle.Move(120, 120, 5640, 435);
    shpTitle.FillStyle(0);
    shpTitle.FillColor(ui::RGB(164, 200, 240));
    lblTitle.Move(240, 200, 5400, 300);
    lblTitle.BackStyle(0);
    lblTitle.Caption("Delete Multiple Database Records");
    lblTitle.Alignment(ui::vbCenter);
    fraAll.Move(120, 660, 5640, 660);
    // Positions inside a frame count from the frame's own corner, which is why the check boxes of
    // the three frames share 240, 280.
    chkDeleteAll.Move(240, 280, 5200, 255);
    fraRange.Move(120, 1440, 5640, 1140);
    chkDeleteByRecordNumber.Move(240, 280, 5200, 255);
    lblFirst.Move(240, 680, 1000, 255);
    lblFirst.Caption("First Record");
    txtFirstRecNum.Move(1300, 640, 1200, 315);
    lblLast.Move(2760, 680, 1000, 255);
    lblLast.Caption("Last Record");
    txtLastRecNum.Move(3820, 640, 1200, 315);
    fraDate.Move(120, 2700, 5640, 1140);
    chkDeleteByDate.Move(240, 280, 5200, 255);
    lblStart.Move(240, 680, 1000, 255);
    lblStart.Caption("Start Date");
    txtStartDate.Move(1300, 640, 1200, 315);
    lblEnd.Move(2760, 680, 1000, 255);
    lblEnd.Caption("End Date");
    txtEndDate.Move(3820, 640, 1200, 315);
    cmdStartDelete.Move(360, 4020, 1600, 375);
    cmdStopDelete.Move(2160, 4020, 1600, 375);
    cmdCancelDelete.Move(3960, 4020, 1600, 375);
    lblBackingUp.Move(240, 4560, 3000, 255);
    lblBackingUp.Caption("Backing up your database ...");
    // Shares its place with lblBackingUp, so the two must not show together: Run hides the backup
    // label before it shows this one.
    lblDelRecord.Move(240, 4560, 1300, 255);
    lblDelRecord.Caption("Deleting record ");
    lblDelRecNum.Move(1560, 4560, 900, 255);
    lblTotalDel.Move(2760, 4560, 1200, 255);
    lblTotalDel.Caption("Total deleted");
    lblDelTotalNum.Move(3960, 4560, 900, 255);
    for (ui::Label* l : {&lblDelRecNum, &lblDelTotalNum}) {
        l->ForeColor(ui::RGB(0, 0, 255));
        l->FontBold(true);
    }
    // The three boxes act as one choice through Check, though each is a check box that can also be
    // cleared.
    chkDeleteAll.Click = [this] { Check(chkDeleteAll); };
    chkDeleteByRecordNumber.Click = [this] { Check(chkDeleteByRecordNumber); };
    chkDeleteByDate.Click = [this] { Check(chkDeleteByDate); };
    cmdStartDelete.Click = [this] { cmdStartDelete_Click(); };
    cmdStopDelete.Click = [this] { cmdStopDelete_Click(); };
    cmdCancelDelete.Click = [this] { cmdCancelDelete_Click(); };
}

void frmMassDeleteForm::Form_Load() {
    Skip([this] { RestoreFormGeometry(*this); });
    // The dates are read in the order the program shows them: the hint
    // says which.
    Skip([this] { chkDeleteByDate.Caption("Delete records by &Date range (" + records::ShownDateForm(false) + ")"); });
    // The progress labels stay hidden until Run shows them, the backup one first and the counters
    // once the copy is made.
    lblDelRecord.Visible(false);
    lblTotalDel.Visible(false);
    lblBackingUp.Visible(false);
}

// The run owns the dialog while it lasts: it cannot be closed under it.
void frmMassDeleteForm::Form_QueryUnload(int& Cancel, int) {
    // Run lets events through while it works, so a request to close can arrive in the middle of
    // it. A nonzero Cancel turns that request down.
    if (running_) Cancel = 1;
}

void frmMassDeleteForm::Form_Unload(int&) { Skip([this] { SaveFormGeometry(*this); }); }

void frmMassDeleteForm::cmdCancelDelete_Click() {
    if (!running_) Unload();
}

// Checking one box clears the other two. Where clearing a box raises its own Click, the first test
// ends that call at once, so the handlers do not chase each other. Clearing the checked box by
// hand leaves none chosen, which the Start click refuses.
void frmMassDeleteForm::Check(ui::CheckBox& clicked) {
    if (clicked.Value() != ui::vbChecked) return;
    for (ui::CheckBox* c : {&chkDeleteAll, &chkDeleteByRecordNumber, &chkDeleteByDate})
        if (c != &clicked) c->Value(ui::vbUnchecked);
}

// Checks the input in the order of the boxes and stops at the first problem, with the focus put
// where the correction is due. Nothing is changed before the user has answered Yes to the question
// at the end.
void frmMassDeleteForm::cmdStartDelete_Click() {
    if (running_) return;
    auto refuse = [](const std::string& text, ui::TextBox* focus) {
        Info(text);
        if (focus) Skip([focus] { focus->SetFocus(); });
    };
    Mode mode = chkDeleteAll.Value() == ui::vbChecked             ? Mode::All
                : chkDeleteByRecordNumber.Value() == ui::vbChecked ? Mode::Numbers
                : chkDeleteByDate.Value() == ui::vbChecked         ? Mode::Dates
                                                                   : Mode::None;
    // Only the pair that belongs to the mode is filled. The other pair stays 0, and Run does not
    // read it.
    std::int32_t first = 0, last = 0;
    double from = 0, to = 0;
    if (mode == Mode::None) return refuse(std::string("You didn't select a record") + kCr + "deletion method.", nullptr);
    if (mode == Mode::Numbers) {
        const std::string a = txtFirstRecNum.Text(), b = txtLastRecNum.Text();
        if (a.empty()) return refuse(std::string("You didn't enter the") + kCr + "first record number.", &txtFirstRecNum);
        if (!IsWholeNumber(a, first))
            return refuse(std::string("You didn't enter a valid ") + kCr + "record number.", &txtFirstRecNum);
        if (b.empty()) return refuse(std::string("You didn't enter the") + kCr + "last record number.", &txtLastRecNum);
        if (!IsWholeNumber(b, last))
            return refuse(std::string("You didn't enter a valid ") + kCr + "record number.", &txtLastRecNum);
        // Equal numbers are refused as well: 5 and 5 stop here, 5 and 6 go on and cover both
        // records.
        if (first >= last)
            return refuse(std::string("The first record number ") + kCr + "must be lower than the" + kCr +
                              "last record number.",
                          &txtLastRecNum);
    }
    if (mode == Mode::Dates) {
        const std::string a = txtStartDate.Text(), b = txtEndDate.Text();
        if (a.empty()) return refuse(std::string("You didn't enter the") + kCr + "start date.", &txtStartDate);
        // Reads the text in the same day and month order that the hint in the check box caption
        // shows. An empty result means that it is no date.
        const auto da = records::ReadShownDate(a);
        if (!da) return refuse("You didn't enter a valid date. ", &txtStartDate);
        if (b.empty()) return refuse(std::string("You didn't enter the") + kCr + "end date.", &txtEndDate);
        const auto dbv = records::ReadShownDate(b);
        if (!dbv) return refuse("You didn't enter a valid date. ", &txtEndDate);
        from = da->value;
        to = dbv->value;
        // The same day in both boxes is refused, as equal numbers are.
        if (from >= to)
            return refuse(std::string("The start date must be ") + kCr + "earlier than the end" + kCr + "date.",
                          &txtEndDate);
    }
    const std::string lead = std::string("You have chosen to delete") + kCr;
    const std::string undo = std::string("You cannot undo this action ") + kCr + "except by restoring your" + kCr +
                             "database from a backup that " + kCr + "will be copied to the eNotra " + kCr +
                             "Backup folder." + kCr + kCr;
    const std::string question =
        mode == Mode::All ? lead + "ALL records in your database." + kCr + kCr + undo + "You may want to back up " +
                                kCr + "your saved Web pages in " + kCr + "the eNotra/Web folder" + kCr +
                                "before proceeding. " + kCr + kCr + "Do you want to continue ? "
                          : lead + "records in your database." + kCr + kCr + undo + "Do you want to proceed ? ";
    if (!Ask(question)) return;
    Run(mode, first, last, from, to);
}

// Needs the main window and an open database and recordset, and returns with nothing changed when
// one of them is missing. After that, each way out has to go through endRun, or the dialog stays
// locked and the bulk flags stay up.
void frmMassDeleteForm::Run(Mode mode, std::int32_t first, std::int32_t last, double from, double to) {
    Form1Form* f = Form1.IfLoaded();
    if (!f || !db || !rst) return;
    // These references serve only until the database is compacted or closed near the end. Do not
    // use them after that point, since reopening may put other objects behind db and rst.
    dao::Database& d = *db;
    dao::Recordset& r = *rst;
    running_ = true;
    cmdStartDelete.Enabled(false);
    cmdCancelDelete.Enabled(false);
    gsTask = "Mass Delete";
    // Every other window goes first: the record windows keep their edits as
    // they close.
    // One at a time, looking again after each: a window's unload may take
    // others with it.
    std::set<ui::Form*> tried;
    for (bool more = true; more;) {
        more = false;
        for (ui::Form* other : ui::Forms()) {
            // A window that refuses to unload stays in the list. Remembering it in `tried` keeps
            // the search from picking it again for ever. With two windows open, the third pass
            // finds nothing new and ends the loop.
            if (other == this || other == f || tried.count(other)) continue;
            tried.insert(other);
            Skip([other] { other->Unload(); });
            app::DoEventsOnce();
            more = true;
            break;
        }
    }
    // Stored before the walk below moves the recordset away from the user's record.
    Skip([] { StorePref("LastCurrentRec", vb::Variant(nav::CurrentDocNum())); });
    gfBulkJob = true;
    records::gfBulkOperation = true;
    // Undoes the locks and flags set above. Both the failed backup and the normal end call it.
    auto endRun = [&] {
        gfBulkJob = false;
        records::gfBulkOperation = false;
        gsTask.clear();
        running_ = false;
        Skip([this] {
            cmdStartDelete.Enabled(true);
            cmdCancelDelete.Enabled(true);
        });
    };

    // The restore point: a consistent copy that reads back whole, or no run.
    lblBackingUp.FontBold(true);
    lblBackingUp.Visible(true);
    Skip([this] { lblBackingUp.Refresh(); });
    app::PauseMs(750);
    const std::string backup = gsDataPath + "/Backup/eNotra.mdb";
    // Asked before the copy, because afterwards the file is there in either case. The answer
    // decides at the end whether this run's copy may be removed.
    const bool backupExisted = FileExist(backup);
    try {
        vb::own::MakeFolders(gsDataPath + "/Backup");
        // No transaction is open yet and no row has been touched, so a failure here can simply end
        // the run.
        SnapshotCopy(gsDataPath + "/eNotra.mdb", backup, true);
    } catch (const vb::Error& e) {
        lblBackingUp.Visible(false);
        app::Box(app::Lines({"Your database could not be backed up,", "so no record was deleted.", "",
                             e.Description()}),
                 app::vbOKOnly | app::vbExclamation, kTitle);
        endRun();
        return;
    }
    lblBackingUp.Visible(false);

    records::gfRecSwitching = true;
    Skip([] { nav::ArmTimer15(3000); });
    // The highest record number lets the loop stop after the last row. If it cannot be read it
    // stays 0, matches no positive number, and the loop runs on to the end of the recordset.
    std::int32_t highest = 0;
    Skip([&] {
        r.MoveLast();
        highest = vb::CLng(r.Fields("DocNum").Value());
        r.MoveFirst();
    });
    Skip([] { records::CheckWebRecord(); });
    Skip([] { nav::ShowViews(true); });
    Skip([] { nav::SyncTV(); });
    lblDelRecord.Visible(true);
    lblTotalDel.Visible(true);
    Skip([] { ui::Screen().MousePointer(11); });

    long count = 0;
    int errors = 0;
    // The numbers removed so far, kept for the steps that have to wait: the favourites links after
    // the loop and the folders after the commit.
    std::vector<std::int32_t> deleted;
    bool inTransaction = false;
    try {
        d.BeginTrans();
        inTransaction = true;
    } catch (const vb::Error& e) {
        // Without a transaction the loop and the commit are both skipped. The run still goes
        // through its closing steps, and the error counts when the backup's fate is decided.
        ++errors;
        Info("Error " + std::to_string(e.Number()) + " occurred while" + kCr + "trying to delete records" + kCr + kCr +
             e.Description());
    }
    while (inTransaction && !r.EOF_()) {
        // Lets a click on the Stop button be handled between two records.
        app::DoEventsOnce();
        std::int32_t n = 0;
        bool leave = false;
        try {
            n = vb::CLng(r.Fields("DocNum").Value());
            // Record 1 is kept in every mode, so a range of 1 to 5 removes 2 to 5.
            if (n != 1) {
                // The request is cleared before the question, so that a No resumes the run without
                // asking again at the next record. A Yes leaves before the current record is
                // touched, but the records already deleted are still committed below.
                if (mbStopDelete) {
                    mbStopDelete = false;
                    if (Ask(std::string("Do you want to stop") + kCr + "deleting records ?")) break;
                }
                bool remove = false;
                if (mode == Mode::All) {
                    remove = true;
                } else if (mode == Mode::Numbers) {
                    // This early exit relies on the rows coming in rising DocNum order. With a
                    // range of 10 to 20 and no record 20, the walk ends when it meets 21.
                    if (last < n) break;
                    remove = first <= n && n <= last;
                } else {
                    // A record whose File Date is empty or is no date is kept.
                    const vb::Variant v = r.Fields("File Date").Value();
                    if (vb::HasValue(v) && vb::IsDate(v)) {
                        // Whole days are compared, so the time of day does not matter and both end
                        // days are included. A File Date of 45016.75 counts as day 45016 and is
                        // removed when the end date is 45016.
                        const double day = std::floor(vb::CDate(v).value);
                        remove = day >= std::floor(from) && day <= std::floor(to);
                    }
                }
                if (remove) {
                    lblDelRecNum.Caption(std::to_string(n));
                    Skip([this] { lblDelRecNum.Refresh(); });
                    // The number was read into `n` beforehand, because DAO does not give out the
                    // fields of a deleted row. The row stays current until MoveNext.
                    r.Delete();
                    // Nothing of the record stays for a later record of the
                    // same number to inherit.
                    d.Execute("DELETE FROM KeyWords WHERE DocNum = ?", dao::dbFailOnError, {vb::Variant(n)});
                    d.Execute("DELETE FROM Images WHERE DocNum = ?", dao::dbFailOnError, {vb::Variant(n)});
                    deleted.push_back(n);
                    ++count;
                    lblDelTotalNum.Caption(std::to_string(count));
                    Skip([this] { lblDelTotalNum.Refresh(); });
                }
            }
            // Worked out after the deletion, so the last record of the range is removed before the
            // loop ends. With 10 to 20, record 20 goes first and then the walk stops.
            leave = n == highest || (mode == Mode::Numbers && n == last);
        } catch (const vb::Error& e) {
            ++errors;
            // Yes goes on with the next record and does not try this one again. `n` is still 0
            // when the record number itself could not be read, and the message then names none.
            const bool goOn = Ask("Error " + std::to_string(e.Number()) + " occurred while" + kCr +
                                  "trying to delete record " + (n ? std::to_string(n) : std::string()) + kCr + kCr +
                                  e.Description() + kCr + kCr + "Do you want to continue deleting" + kCr +
                                  "records ?");
            // Leaving here, like leaving after a stop, does not roll back: what was deleted before
            // is committed.
            if (!goOn) break;
        }
        if (leave) break;
        try {
            r.MoveNext();
        } catch (const vb::Error&) {
            ++errors;
            break;
        }
    }
    // The favourites links of the deleted records go with them, and the
    // tree is written once; then the rows are kept for good, and only then
    // do their folders go.
    if (inTransaction) {
        // Runs before the commit, so that the favourites edits belong to the same transaction as
        // the deleted rows.
        Skip([&] {
            if (records::Others().SyncDelRecsTV) records::Others().SyncDelRecsTV(deleted);
        });
        bool committed = false;
        try {
            d.CommitTrans();
            committed = true;
        } catch (const vb::Error& e) {
            ++errors;
            // The rollback brings the rows back. Emptying the list keeps their folders from being
            // removed below, and the count shown to the user becomes 0.
            Skip([&] { d.Rollback(); });
            deleted.clear();
            count = 0;
            Info("Error " + std::to_string(e.Number()) + " occurred while" + kCr + "trying to delete records" + kCr +
                 kCr + e.Description());
        }
        // Told of either outcome, because the favourites edits made above stand or fall with the
        // transaction.
        Skip([committed] {
            if (Links().FavoritesTransactionEnded) Links().FavoritesTransactionEnded(committed);
        });
    }
    // Record 12, for example, loses the folder Web/12 under the data path. A rollback could not
    // restore files, hence the wait for the commit. Each removal is skipped over by itself when it
    // fails, so one locked folder does not hold up the others.
    for (std::int32_t n : deleted) {
        Skip([n] { RmTree(gsDataPath + "/Web/" + std::to_string(n)); });
        app::DoEventsOnce();
    }

    // Drops a stop request that came too late for the loop to see, which would otherwise greet the
    // next run.
    mbStopDelete = false;
    lblDelTotalNum.Caption(std::to_string(count));
    // Rereads the recordset without the deleted rows before the count and the views are refreshed
    // from it.
    Skip([&] { records::RequeryX(r); });
    gsTask.clear();
    Skip([] { records::SyncNavBox(true); });
    Skip([] { nav::SyncTV(); });
    Skip([f, &r] {
        if (f->lstAllRecs.Visible()) f->txtRecCount.Caption(std::to_string(r.RecordCount()));
    });
    // Comes second, so the number of tree nodes wins should the list and the tree both be visible.
    Skip([f] {
        if (f->TreeView1.Visible()) f->txtRecCount.Caption(std::to_string(f->TreeView1.Nodes().Count()));
    });
    Skip([f] { f->Toolbar1.Visible(true); });
    records::gfRecSwitching = false;
    Skip([] { ui::Screen().MousePointer(0); });
    Skip([] {
        if (FileExist(gsAppPath + "/squawk1.wav")) os::PlaySound(gsAppPath + "/squawk1.wav");
    });
    // A backup that was there before the run is left in place. One that this run created goes when
    // no error was counted, and otherwise stays, with a message that tells where it is.
    if (!backupExisted) {
        if (errors == 0) {
            Skip([&] { std::filesystem::remove(backup); });
        } else {
            app::Box(std::to_string(errors) + " error(s) occurred during record deletion.  " + kCr + kCr +
                         "There is a backup of your database at: " + kCr + kCr + gsDataPath +
                         "/Backup/eNotra.mdb   " + kCr + kCr + "You  should  make  a copy  of  this  backup  " + kCr +
                         "BEFORE  you  exit  eNotra  since  it  will  be " + kCr + "overwritten  when  you  exit.",
                     app::vbOKOnly | app::vbInformation, "         Errors Occurred During Deletion");
        }
    }
    const bool compact = Ask(std::to_string(count) + " record(s) were deleted." + kCr + kCr + "Do you want to compact your" +
                             kCr + "database to free up disk space ?");
    const std::string warning = std::string("An error may have occurred in your") + kCr +
                                "database. It is recommended that " + kCr + "you close eNotra and reopen it.";
    // The compact routine reopens the database itself. Without it, the database is closed and
    // opened again here.
    if (compact) {
        Skip([] {
            if (Database().CompactDB2) Database().CompactDB2();
        });
    } else {
        // Both start as false, so a call that throws counts as failed and brings up the warning.
        // Opening is tried even when closing failed.
        bool closed = false, opened = false;
        Skip([&] { closed = CloseDB(); });
        if (!closed) app::Box(warning, app::vbOKOnly | app::vbExclamation, kTitle);
        app::DoEventsOnce();
        Skip([&] { opened = OpenDB(); });
        if (!opened) app::Box(warning, app::vbOKOnly | app::vbExclamation, kTitle);
    }
    // Counted after the compacting or reopening, so that it reflects the tree as it stands at the
    // end of the run.
    Skip([f] { glTVNodeCount = f->TreeView1.Nodes().Count(); });
    // Comes last, so that the dialog stays locked and the bulk flags stay up while the database is
    // being closed and opened.
    endRun();
}

void mnuEditDeleteMultiple_Click() {
    Skip([] {
        if (Links().UnloadOtherForms) Links().UnloadOtherForms();
    });
    // Shown modeless, so other windows can still be opened while the dialog waits. That is why Run
    // closes them again itself.
    Skip([] { frmMassDelete->Show(ui::vbModeless, Form1.IfLoaded()); });
}

}  // namespace mainwin
