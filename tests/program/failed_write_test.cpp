// Writes that fail on the whole program: a disk that fills while an edit is
// saved, and a database the user may not write. Each case runs in a child
// process of its own, which takes the file-size limit or an ordinary user's
// rights without the test process taking them.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/manager.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/vb/strings.h"
#include "program_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class FailedWrite : public ProgramStart {
protected:
    // The first start with its questions answered, the tutorial shown.
    mainwin::Form1Form* Start() {
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        if (!Main()) return nullptr;
        RunFor(3000);
        return mainwin::Form1.IfLoaded();
    }
    // The first start in a child process of its own, closed again: the
    // data folder and the database it makes are there for the test; 0 when
    // it went as the user would see it.
    int FirstStartInAChild() {
        return testproc::InChildProcess([&] {
            mainwin::Form1Form* f = Start();
            if (!f) return 1;
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
            return mainwin::Form1.IsLoaded() ? 2 : 0;
        });
    }
    // Every file of the run becomes an ordinary user's (the one an
    // unprivileged child runs as).
    void GiveToAnOrdinaryUser() {
        for (const auto& e : fs::recursive_directory_iterator(S().Root()))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(S().Root().c_str(), 65534, 65534), 0);
    }
    // The user clicks into the Notes box, selects what it holds and types
    // over it. (Record 1, the tutorial, keeps its title: its notes are what
    // an edit can change.)
    void EditNotes(mainwin::Form1Form& f, const std::string& notes) {
        f.txtSource.UserFocus();
        f.txtSource.SelStart(0);
        f.txtSource.SelLength(static_cast<int>(vb::Len(f.txtSource.Text())));
        Type(f.txtSource, notes);
        RunFor(100);
    }
    // The notes stored for record 1, read through a connection of its own.
    std::string StoredNotes() {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
        auto rs = d->OpenRecordset("SELECT ForumName FROM Imports WHERE DocNum = 1");
        vb::Variant v = rs->Value("ForumName");
        d->Close();
        return v.IsNull() ? std::string() : vb::CStr(v);
    }
    std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// The numbers a child returns say which check failed.
TEST_F(FailedWrite, AnEditTheDiskCannotTakeStaysInTheWindowUntilASaveWorks) {
    const int rc = testproc::InChildProcess([&] {
        mainwin::Form1Form* f = Start();
        if (!f) return 1;
        const std::string before = StoredNotes();
        EditNotes(*f, "Notes on rivers");
        if (!testproc::LimitFileSize(0)) return 2;
        AnswerMsgBox(ui::vbOK, "could not be saved");
        ChooseMenu(f->mnuFileSave);
        RunFor(1000);
        if (!Shown("Your changes to record #1 could not be saved:")) return 3;
        if (!gfRecChanged || f->txtSource.Text() != "Notes on rivers") return 4;
        if (StoredNotes() != before) return 5;
        // Closing now would lose the edit: the user is asked, and No keeps
        // the program open with the edit in its box.
        AnswerMsgBox(ui::vbOK, "could not be saved");
        AnswerMsgBox(ui::vbNo, "Close eNotra anyway");
        if (CloseWindow(*f)) return 6;
        RunFor(500);
        if (!mainwin::Form1.IsLoaded() || !gfRecChanged || f->txtSource.Text() != "Notes on rivers") return 7;
        // Room again: the next save stores the edit and clears it.
        if (!testproc::LimitFileSize(-1)) return 8;
        ChooseMenu(f->mnuFileSave);
        RunFor(1000);
        if (gfRecChanged || StoredNotes() != "Notes on rivers") return 9;
        if (!S().Problems().empty()) return 10;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(FailedWrite, AReadOnlyDatabaseOpensWithANoticeAndIsNeverWritten) {
    ASSERT_EQ(FirstStartInAChild(), 0);
    // The files are an ordinary user's, who may read the database only.
    ASSERT_NO_FATAL_FAILURE(GiveToAnOrdinaryUser());
    fs::permissions(DatabaseFile(), fs::perms(0444));
    const std::string before = Bytes(DatabaseFile());
    const auto modified = fs::last_write_time(DatabaseFile());

    const int rc = testproc::InChildProcess(
        [&] {
            AnswerMsgBox(ui::vbOK, "is read-only");
            if (!Main()) return 1;
            RunFor(3000);
            mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
            if (!f || !gfReadOnlyDB) return 2;
            if (!Shown("is read-only: you may not write to it or to its folder.")) return 3;
            if (f->txtTitle.Text() != "eNotra Scrivlet Tutorial") return 4;
            // An edit is refused with a box and stays in the window.
            EditNotes(*f, "Notes on rivers");
            AnswerMsgBox(ui::vbOK, "the database is read-only.");
            ChooseMenu(f->mnuFileSave);
            RunFor(500);
            if (!gfRecChanged || f->txtSource.Text() != "Notes on rivers") return 5;
            // The user lets the edit go and closes: the exit writes nothing
            // either, and ends normally.
            AnswerMsgBox(ui::vbOK, "the database is read-only.");
            AnswerMsgBox(ui::vbYes, "Close eNotra anyway");
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            CloseWindow(*f);
            RunFor(1000);
            if (mainwin::Form1.IsLoaded()) return 6;
            if (!S().Problems().empty()) return 7;
            return 0;
        },
        {.unprivileged = true});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Bytes(DatabaseFile()), before);
    EXPECT_EQ(fs::last_write_time(DatabaseFile()), modified);
}

// A damaged database the user may only read: the repair, which would write
// it, is not offered; the box says so and the file stays as it was.
TEST_F(FailedWrite, ADamagedReadOnlyDatabaseIsNotOfferedARepairAndIsLeftAsItWas) {
    ASSERT_EQ(FirstStartInAChild(), 0);
    {
        // The page of the settings row overwritten.
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open_v2(DatabaseFile().c_str(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        auto number = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            long n = 0;
            if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = static_cast<long>(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            return n;
        };
        const long page = number("SELECT rootpage FROM sqlite_master WHERE name = 'UserSelections'");
        const long pageSize = number("PRAGMA page_size");
        sqlite3_close(c);
        ASSERT_GT(page, 1);
        ASSERT_GE(pageSize, 512);
        std::fstream f(DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((page - 1) * pageSize);
        f << std::string(static_cast<std::size_t>(pageSize), '\xA5');
    }
    ASSERT_NO_FATAL_FAILURE(GiveToAnOrdinaryUser());
    fs::permissions(DatabaseFile(), fs::perms(0444));
    const std::string before = Bytes(DatabaseFile());

    const int rc = testproc::InChildProcess(
        [&] {
            AnswerMsgBox(ui::vbOK, "is read-only: you may not write");
            AnswerMsgBox(ui::vbOK, "eNotra cannot repair it.");
            if (Main()) return 1;
            RunFor(1000);
            if (mainwin::Form1.IsLoaded()) return 2;
            if (Shown("Repair it now?")) return 3;
            if (!S().Problems().empty()) return 4;
            return 0;
        },
        {.unprivileged = true});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(Bytes(DatabaseFile()) == before);
}

// File > Save As over an existing file in a folder where no new file can be
// made (the file itself may be written): the user is told, and the old file
// keeps its text, never half of the new one; no temporary file is left.
TEST_F(FailedWrite, ASaveAsThatCannotBeWrittenLeavesTheOldFile) {
    ASSERT_EQ(FirstStartInAChild(), 0);
    const fs::path folder = S().Home() / "exports", file = folder / "notes.txt";
    fs::create_directories(folder);
    std::ofstream(file, std::ios::binary) << "old notes";
    ASSERT_NO_FATAL_FAILURE(GiveToAnOrdinaryUser());
    fs::permissions(folder, fs::perms(0555));

    const int rc = testproc::InChildProcess(
        [&] {
            if (!Main()) return 1;
            RunFor(3000);
            mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
            if (!f) return 2;
            AnswerMsgBox(ui::vbOK, "as a text file");
            AnswerFileDialog(file.string());
            AnswerMsgBox(ui::vbOK, "already exists");
            AnswerMsgBox(ui::vbOK, "could not be written");
            ChooseMenu(f->mnuFileSaveAs);
            RunFor(500);
            if (!Shown("could not be written")) return 3;
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
            if (!S().Problems().empty()) return 4;
            return 0;
        },
        {.unprivileged = true});
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Bytes(file), "old notes");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
}

// Tools > Compact Database on a disk that fills half way (a file-size limit
// below the database's size): the user is told, the database keeps every
// record and opens again, and no work file, safety copy or second name of
// the database is left in the data folder.
TEST_F(FailedWrite, ACompactionTheDiskCannotTakeLeavesTheDatabaseAsItWas) {
    ASSERT_EQ(FirstStartInAChild(), 0);
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        for (int n = 2; n <= 301; ++n)
            d->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (?, ?, ?)", 0,
                       {vb::Variant(n), vb::Variant("Record #" + std::to_string(n)), vb::Variant(std::string(1000, 'x'))});
        d->Close();
    }
    const auto size = static_cast<long long>(fs::file_size(DatabaseFile()));
    ASSERT_GT(size, 300000);
    auto strays = [&] {
        std::string found;
        for (const auto& e : fs::directory_iterator(DataFolder())) {
            const std::string name = e.path().filename().string();
            if (name == "eNotraBak.mdb" || name == "eNotraCom.mdb" || name.find(".work-") != std::string::npos)
                found += name + " ";
        }
        return found;
    };

    const int rc = testproc::InChildProcess([&] {
        if (!Main()) return 1;
        RunFor(3000);
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return 2;
        if (!testproc::LimitFileSize(size / 3)) return 3;
        AnswerMsgBox(ui::vbOK, "Do you want to do a repair now ?");
        AnswerMsgBox(ui::vbOK, "attempting to repair your database.");
        ChooseMenu(f->mnuFileCompactDB);
        RunFor(2000);
        if (!testproc::LimitFileSize(-1)) return 4;
        if (!Shown("There was an error compacting your database.")) return 5;
        if (!strays().empty()) return 6;
        if (f->txtTitle.Text().empty()) return 7;
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        f->Unload();
        RunFor(1000);
        if (!S().Problems().empty()) return 8;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(strays(), "");
    auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
    EXPECT_EQ(vb::CLng(d->OpenRecordset("SELECT count(*) AS n FROM Imports")->Value("n")), 301);
    d->Close();
}

}  // namespace
}  // namespace programtest
