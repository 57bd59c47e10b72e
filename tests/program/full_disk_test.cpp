// A disk that fills up under the program, made real: each case runs the
// whole program on the desktop view in a process of its own whose data
// folder lies on a small file system of its own (a tmpfs of a few
// megabytes), so every write meets the kernel's "no space left on device"
// exactly as it would on a full disk. The user fills the disk, works, frees
// room and works on; what the windows held is then in the database.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/globals.h"
#include "capture/droptarget/form4.h"
#include "gui/view.h"
#include "app/program_state.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/ui/services.h"
#include "support/small_disk.h"
#include "support/http/test_server.h"
#include "app/capture_state.h"
#include "app/uistate.h"
#include "child/showchild.h"
#include "child/nav_state.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "db/unsaved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class FullDisk : public MainWindowStart {
protected:
    // Inside the case's own process: the documents folder is the small
    // disk, so the first start makes the data folder there. False when the
    // case was not started on one.
    bool OnSmallDisk() {
        const char* d = std::getenv(testproc::kSmallDiskEnv);
        if (!d || !*d) return false;
        disk_ = d;
        std::ofstream(S().ConfigDir() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << disk_.string() << "\"\n";
        return true;
    }
    // Runs `inner` ("FullDisk.<name>") on a small disk of `bytes`.
    void RunOnSmallDisk(const std::string& inner, long long bytes = 8 << 20) {
        const int rc = testproc::RunCaseOnSmallDisk(S().Root() / "disk", bytes, inner);
        if (rc == testproc::kNoSmallDisk) GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(rc, 0) << inner << " failed on its small disk (its output is above)";
    }
    fs::path Database() const { return disk_ / "eNotra Scrivlet" / "eNotra" / "eNotra.mdb"; }
    long long Free() const {
        struct statvfs v {};
        ::statvfs(disk_.c_str(), &v);
        return static_cast<long long>(v.f_bavail) * static_cast<long long>(v.f_frsize);
    }
    // Another program's file takes the disk's room but `leave` bytes.
    void FillLeaving(long long leave) {
        std::ofstream f(disk_ / ("other program's file " + std::to_string(++fills_)), std::ios::binary);
        const std::string block(4096, 'x');
        for (long long n = Free() - leave; n >= 4096 && f; n -= 4096) f.write(block.data(), 4096);
    }
    // The user deletes those files.
    void MakeRoom() {
        for (int i = 1; i <= fills_; ++i) fs::remove(disk_ / ("other program's file " + std::to_string(i)));
    }
    // A column of a record as another program reads it.
    std::string StoredColumn(const std::string& column, int docNum) {
        auto d = dao::DBEngine.OpenDatabase(Database().string(), false, true);
        auto rs = d->OpenRecordset("SELECT [" + column + "] FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot,
                                   {vb::Variant(docNum)});
        const vb::Variant v = rs->Value(column);
        d->Close();
        return v.IsNull() ? std::string() : vb::CStr(v);
    }
    std::string StoredText(int docNum) { return StoredColumn("Text1", docNum); }
    long Count(const std::string& sql) {
        auto d = dao::DBEngine.OpenDatabase(Database().string(), false, true);
        auto rs = d->OpenRecordset(sql);
        const long n = vb::CLng(rs->Fields(0).Value());
        d->Close();
        return n;
    }
    std::string Integrity() {
        sqlite3* d = nullptr;
        std::string result = "(not opened)";
        if (sqlite3_open_v2(Database().c_str(), &d, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(d, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(d);
        return result;
    }
    // The live browser shows `address`, loaded whole.
    void OpenLive(const std::string& address) {
        nav::gbDropHintShown = true;
        gsTxtAddress = address;
        ASSERT_TRUE(child::ShowNewChild("web"));
        child::frmChildForm* browser = child::MDI(child::giMDI);
        ASSERT_NE(browser, nullptr);
        SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 300);
        if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
        ASSERT_TRUE(SettleUntil(
            [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; }, 20000));
    }
    void ClickInto(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 4, w->height() / 2));
        SettleUntil([&] { return w->hasFocus(); }, 3000);
        SettleStep();
    }
    // A new text record made from the menu: its number and its text box.
    QTextEdit* NewTextRecord(int& doc) {
        child::frmChildForm* c = AddTextRecordFromTheMenu();
        if (!c) return nullptr;
        doc = vb::CLng(c->Text1.Tag());
        return qobject_cast<QTextEdit*>(W(c->Text1));
    }
    // With 300 KB left on the disk, 700 KB of text pasted into `edit`.
    void PasteMoreThanTheDiskTakes(QTextEdit* edit) {
        FillLeaving(300 * 1024);
        std::string text;
        while (text.size() < 700 * 1024)
            text += "The river runs north past the mill, and the road follows it to the ford.\r\n";
        ui::Clipboard().SetText(text);
        ClickInto(edit);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        SettleStep();
    }
    static QWidget* ToolbarButton(mainwin::Form1Form& f, int button) {
        auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
        return bar ? bar->widgetForAction(bar->actions()[button - 1]) : nullptr;
    }
    fs::path disk_;
    int fills_ = 0;
};

// A long text pasted into a text record on a disk with 300 KB free: leaving
// the text is refused with a box that says it is still in the window, and a
// move is refused with it, the record kept. Once there is room each way of
// saving stores it: Ctrl+S, the toolbar's Save, leaving the text again;
// the disk is filled again before each, and an edit typed into the text
// then is what each stores.
TEST_F(FullDisk, TextOnAFullDisk) {
    if (!OnSmallDisk()) GTEST_SKIP() << "the inner case of ARefusedTextIsSavedByEachWayOfSavingOnceThereIsRoom";
    mainwin::Form1Form& f = StartProgram(true);
    int doc = 0;
    QTextEdit* edit = NewTextRecord(doc);
    ASSERT_NE(edit, nullptr);
    QWidget* title = W(f.txtTitle);
    QWidget* save = ToolbarButton(f, 17);
    ASSERT_NE(save, nullptr);
    auto clickInto = [this](QWidget* w) { ClickInto(w); };
    auto refusals = [&] {
        int n = 0;
        for (const auto& b : Boxes()) n += b.prompt.find("could not be saved") != std::string::npos;
        return n;
    };

    PasteMoreThanTheDiskTakes(edit);
    ASSERT_TRUE(gfRecChanged);

    Services().AnswerWheneverAsked("could not be saved");
    clickInto(title);
    ASSERT_TRUE(SettleUntil([&] { return refusals() == 1; }, 5000)) << "leaving the text said nothing: " << [&] { std::string all; for (const auto& b : Boxes()) all += "[" + b.prompt + "] "; return all; }();
    EXPECT_TRUE(Shown("Your changes to record #" + std::to_string(doc) + " could not be saved:"));
    EXPECT_TRUE(Shown("is full."));
    EXPECT_TRUE(save->isEnabled()) << "Save went out with the edit unsaved";
    EXPECT_EQ(StoredText(doc), "");
    // Kept where a kill cannot take it: the disk has no room for the copy
    // either, which waits in the runtime folder.
    EXPECT_TRUE(SettleUntil(
        [&] {
            const std::string copy = records::UnsavedCopyPath();
            std::ifstream in(copy, std::ios::binary);
            const std::string held((std::istreambuf_iterator<char>(in)), {});
            return !copy.empty() && copy.rfind(disk_.string(), 0) != 0 && held.find("past the mill") != std::string::npos;
        },
        5000))
        << "no copy of the refused text: " << records::UnsavedCopyPath();

    // The toolbar's Next while the disk is full: the user is asked, and No
    // keeps the record, its window holding the text.
    AnswerMsgBox(ui::vbNo, "Leave the record anyway and lose them?");
    QTest::mouseClick(ToolbarButton(f, 3), Qt::LeftButton);
    SettleUntil([&] { return refusals() == 2; }, 5000);
    SettleStep();
    EXPECT_EQ(refusals(), 2) << "the move did not try the save once, asking";
    EXPECT_EQ(f.txtRecNum.Text(), std::to_string(doc));
    EXPECT_TRUE(edit->isVisible() && edit->toPlainText().contains("past the mill")) << "the move replaced the text";

    struct Way {
        const char* what;
        std::function<void()> save;
    };
    const std::vector<Way> ways = {
        {"Ctrl+S in the text", [&] {
             clickInto(edit);
             QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
         }},
        {"the toolbar's Save", [&] { QTest::mouseClick(save, Qt::LeftButton); }},
        {"leaving the text", [&] {
             clickInto(edit);
             clickInto(title);
         }},
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(ways[i].what);
        const std::string mark = "Mark" + std::to_string(i) + "of the user";
        if (i > 0) {
            // The disk fills again, and an edit typed then is refused.
            FillLeaving(100 * 1024);
            clickInto(edit);
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            Type(edit, QString::fromStdString(" " + mark));
            const int before = refusals();
            clickInto(title);
            ASSERT_TRUE(SettleUntil([&] { return refusals() == before + 1; }, 5000)) << "the edit was not refused";
        } else {
            clickInto(edit);
            QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
            Type(edit, QString::fromStdString(" " + mark));
        }
        MakeRoom();
        const int before = refusals();
        ways[i].save();
        ASSERT_TRUE(SettleUntil([&] { return StoredText(doc).find(mark) != std::string::npos; }, 5000))
            << "nothing was stored";
        SettleStep();
        EXPECT_EQ(refusals(), before);
        EXPECT_NE(StoredText(doc).find("past the mill"), std::string::npos);
        EXPECT_FALSE(gfRecChanged);
        EXPECT_FALSE(save->isEnabled());
    }
    // Nothing is left to lose: the exit asks nothing, and the database is sound.
    Exit(true);
    EXPECT_EQ(Integrity(), "ok");
}

TEST_F(FullDisk, ARefusedTextIsSavedByEachWayOfSavingOnceThereIsRoom) { RunOnSmallDisk("FullDisk.TextOnAFullDisk"); }

// A text the full disk refused is still only in its window when the user
// starts a capture: each start asks as a move does, and No keeps the
// record with its text, no record made; once there is room the text is
// saved into its own record and into no other.
TEST_F(FullDisk, CaptureWhileAnEditIsRefused) {
    if (!OnSmallDisk()) GTEST_SKIP() << "the inner case of ACaptureStartedWhileAnEditIsRefusedAsksAndKeepsIt";
    mainwin::Form1Form& f = StartProgram(true);
    int doc = 0;
    QTextEdit* edit = NewTextRecord(doc);
    ASSERT_NE(edit, nullptr);
    QWidget* title = W(f.txtTitle);
    auto clickInto = [this](QWidget* w) { ClickInto(w); };
    auto asked = [&] {
        int n = 0;
        for (const auto& b : Boxes()) n += b.prompt.find("Leave the record anyway") != std::string::npos;
        return n;
    };
    PasteMoreThanTheDiskTakes(edit);
    Services().AnswerWheneverAsked("before you close eNotra.");
    clickInto(title);
    ASSERT_TRUE(SettleUntil([] { return records::EditRefused(); }, 5000)) << "the disk took the text";
    const long records = Count("SELECT COUNT(*) FROM Imports");

    struct Start {
        const char* what;
        std::function<void()> start;
    };
    const std::vector<Start> starts = {
        {"a new text record from the menu", [&] {
             // Past the guard against a second window opened by the same click.
             ASSERT_TRUE(SettleUntil([] { return !child::gfNewChildRecent; }, 10000));
             MenuBarItem("mnuEditAddRecord")->trigger();
         }},
        {"text dropped on the drop target", [&] {
             AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
             nav::gbDropHintShown = true;
             f.Toolbar1.UserClickButton(15);
             ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
             QMimeData mime;
             mime.setText("Words dragged from another program.");
             DropOn(gui::View::Instance().WidgetOf(capture::form4->DropPad), QPoint(10, 10), &mime, Qt::CopyAction);
         }},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        const int before = asked();
        AnswerMsgBox(ui::vbNo, "Leave the record anyway and lose them?");
        s.start();
        ASSERT_TRUE(SettleUntil([&] { return asked() == before + 1 && !IsImportBusy(); }, 10000))
            << "not asked; the boxes: " << [&] {
                   std::string all;
                   for (const auto& b : Boxes()) all += "[" + b.prompt + "] ";
                   return all;
               }() << " records " << Count("SELECT COUNT(*) FROM Imports") << " shown " << f.txtRecNum.Text();
        SettleStep();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Imports"), records);
        EXPECT_EQ(f.txtRecNum.Text(), std::to_string(doc));
        EXPECT_TRUE(records::EditRefused());
        EXPECT_TRUE(edit->toPlainText().contains("past the mill")) << "the text left its window";
    }

    MakeRoom();
    clickInto(edit);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([&] { return StoredText(doc).find("past the mill") != std::string::npos; }, 5000));
    for (int n = 1; n <= Count("SELECT MAX(DocNum) FROM Imports"); ++n)
        if (n != doc) EXPECT_EQ(StoredText(n).find("past the mill"), std::string::npos) << "record " << n;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Imports"), records);
    Exit(true);
    EXPECT_EQ(Integrity(), "ok");
}

TEST_F(FullDisk, ACaptureStartedWhileAnEditIsRefusedAsksAndKeepsIt) {
    RunOnSmallDisk("FullDisk.CaptureWhileAnEditIsRefused");
}

// Save Web Page on a page of eight pictures of a megabyte each, on a disk
// with room for two or three: the user is told in a box which disk is full
// and which files were not saved, and the record is kept as the partial
// copy it is, its notes saying so; what it kept is whole.
TEST_F(FullDisk, PageOnAFullDisk) {
    if (!OnSmallDisk()) GTEST_SKIP() << "the inner case of APageTheDiskCannotTakeIsKeptAsAPartialCopyThatSaysSo";
    const fs::path site = S().Root() / "site";
    fs::create_directories(site);
    std::string page = "<html><head><title>Mill pictures</title></head><body><h1>The mill in eight pictures</h1>";
    for (int i = 1; i <= 8; ++i) {
        std::string picture = "\xFF\xD8\xFF\xE0";
        picture.resize(1 << 20, static_cast<char>('a' + i));
        std::ofstream(site / ("mill" + std::to_string(i) + ".jpg"), std::ios::binary) << picture;
        page += "<img src=\"mill" + std::to_string(i) + ".jpg\">";
    }
    std::ofstream(site / "index.html") << page << "</body></html>";
    testhttp::Server server(site);
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/index.html")));

    FillLeaving(2600 * 1024);
    const std::int32_t last = records::GetLastDBRecord();
    AnswerMsgBox(ui::vbOK, "is full.");
    ChoosePopupItem("SaveWebPageWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() > last; }, 30000));
    const std::int32_t doc = records::GetLastDBRecord();
    const fs::path folder = fs::path(gsDataPath) / "Web" / std::to_string(doc);

    std::vector<std::string> kept, lost;
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "mill" + std::to_string(i) + ".jpg";
        std::error_code ec;
        const auto size = fs::file_size(folder / name, ec);
        if (ec) lost.push_back(name);
        else if (size == 1u << 20) kept.push_back(name);
        else ADD_FAILURE() << name << " was kept cut, " << size << " bytes";
    }
    ASSERT_FALSE(kept.empty()) << "the disk took none of the pictures";
    ASSERT_FALSE(lost.empty()) << "the disk took every picture";
    const ui::HeadlessServices::Record* box = nullptr;
    for (const auto& b : Boxes())
        if (b.prompt.find("is full.") != std::string::npos) box = &b;
    ASSERT_NE(box, nullptr) << "the user was not told";
    EXPECT_NE(box->prompt.find(gsDataPath), std::string::npos) << box->prompt;
    EXPECT_NE(box->prompt.find(std::to_string(lost.size()) + " files of the page could not be saved"), std::string::npos)
        << box->prompt;
    EXPECT_NE(box->prompt.find(lost.front()), std::string::npos) << box->prompt;
    EXPECT_NE(box->prompt.find("Record #" + std::to_string(doc) + " keeps the rest as a partial copy"),
              std::string::npos)
        << box->prompt;
    const std::string notes = f.txtSource.Text();
    EXPECT_EQ(notes.rfind("Partial copy: the disk was full; not saved: ", 0), 0u) << notes;
    EXPECT_NE(notes.find(lost.front()), std::string::npos) << notes;
    EXPECT_EQ(StoredColumn("ForumName", doc), notes);
    EXPECT_EQ(f.txtRecNum.Text(), std::to_string(doc));
    EXPECT_TRUE(fs::exists(folder / "index.html"));
    Exit(true);
}

TEST_F(FullDisk, APageTheDiskCannotTakeIsKeptAsAPartialCopyThatSaysSo) { RunOnSmallDisk("FullDisk.PageOnAFullDisk"); }

// Save Web Page with the disk full to the last block: the record itself
// cannot be stored. The box says so and why, nothing names the network, no
// record, folder or mark is left, and the record shown stays shown. Once
// there is room the same command saves the page.
TEST_F(FullDisk, NoRoomForTheRecord) {
    if (!OnSmallDisk()) GTEST_SKIP() << "the inner case of ACaptureWhoseRecordTheDiskRefusesSaysSoAndLeavesNothing";
    testhttp::Server server;
    server.Page("/mill.html", "<html><head><title>The mill</title></head><body><p>The mill by the ford.</p>"
                              "<img src=\"wheel.gif\"></body></html>");
    server.Page("/wheel.gif", "GIF89a wheel", "image/gif");
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/mill.html")));

    const std::int32_t last = records::GetLastDBRecord();
    const std::string shown = f.txtRecNum.Text();
    FillLeaving(0);
    AnswerMsgBox(ui::vbOK, "could not add a new record");
    ChoosePopupItem("SaveWebPageWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && Shown("could not add a new record"); }, 30000));
    const ui::HeadlessServices::Record* box = nullptr;
    for (const auto& b : Boxes()) {
        EXPECT_EQ(b.prompt.find("Internet"), std::string::npos) << b.prompt;
        if (b.prompt.find("could not add a new record") != std::string::npos) box = &b;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->prompt.find("the disk is full."), std::string::npos) << box->prompt;
    EXPECT_EQ(records::GetLastDBRecord(), last);
    EXPECT_FALSE(fs::exists(fs::path(gsDataPath) / "Web" / std::to_string(last + 1)));
    EXPECT_FALSE(fs::exists(fs::path(gsDataPath) / records::kCaptureMark));
    EXPECT_EQ(f.txtRecNum.Text(), shown);

    MakeRoom();
    ChoosePopupItem("SaveWebPageWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() == last + 1; }, 30000));
    EXPECT_EQ(StoredColumn("Title", last + 1), "The mill");
    EXPECT_TRUE(fs::exists(fs::path(gsDataPath) / "Web" / std::to_string(last + 1) / "wheel.gif"));
    EXPECT_EQ(Integrity(), "ok");
    Exit(true);
}

TEST_F(FullDisk, ACaptureWhoseRecordTheDiskRefusesSaysSoAndLeavesNothing) { RunOnSmallDisk("FullDisk.NoRoomForTheRecord"); }

// Text dropped on the drop pad beside a live page, and a text file dropped
// there, with the disk full to the last block: the drop's record cannot be
// stored, the box says why, and no record the user kept takes the dropped
// words in its place (the routes went on into the record shown). Once there
// is room the same drop makes its record.
TEST_F(FullDisk, NoRoomForADrop) {
    if (!OnSmallDisk()) GTEST_SKIP() << "the inner case of ADropWhoseRecordTheDiskRefusesGoesIntoNoOtherRecord";
    testhttp::Server server;
    server.Page("/ford.html", "<html><head><title>The ford</title></head><body><p>The road crosses at the ford.</p>"
                              "</body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    int doc = 0;
    QTextEdit* edit = NewTextRecord(doc);
    ASSERT_NE(edit, nullptr);
    ClickInto(edit);
    QTest::keyClicks(edit, "The miller's own notes.");
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([&] { return StoredText(doc).find("miller's own notes") != std::string::npos; }, 5000));
    ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/ford.html")));
    ASSERT_TRUE(SettleUntil([&] { return f.rtbDropPad.Visible(); }, 5000));
    const fs::path file = S().Root() / "ford notes.txt";
    std::ofstream(file) << "Words of a text file about the ford.\n";

    struct Drop {
        const char* what;
        const char* words;
        std::function<void(QMimeData&)> fill;
    };
    const std::vector<Drop> drops = {
        {"text from the page", "Dragged words", [](QMimeData& m) {
             m.setText("Dragged words about the ford.");
             m.setHtml("<p>Dragged words about the ford.</p>");
         }},
        {"a text file", "Words of a text file", [&](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
         }},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        const long records = Count("SELECT COUNT(*) FROM Imports");
        const long last = Count("SELECT MAX(DocNum) FROM Imports");
        std::vector<std::string> before;
        for (int n = 1; n <= last; ++n) before.push_back(StoredText(n));
        const int boxes = static_cast<int>(Boxes().size());
        FillLeaving(0);
        AnswerMsgBox(ui::vbOK, "could not add a new record");
        {
            QMimeData mime;
            d.fill(mime);
            DropOn(W(f.rtbDropPad), QPoint(6, 6), &mime, Qt::CopyAction);
        }
        ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && Shown("could not add a new record"); }, 20000));
        SettleStep();
        for (std::size_t i = static_cast<std::size_t>(boxes); i < Boxes().size(); ++i)
            EXPECT_EQ(Boxes()[i].prompt.find("Internet"), std::string::npos) << Boxes()[i].prompt;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Imports"), records);
        for (int n = 1; n <= last; ++n) EXPECT_EQ(StoredText(n), before[n - 1]) << "record " << n << " took the drop";
        EXPECT_TRUE(edit->toPlainText().contains("miller's own notes")) << edit->toPlainText().toStdString();
        EXPECT_FALSE(edit->toPlainText().contains(d.words)) << "the record's window took the drop";

        MakeRoom();
        // Past the guard against a second record window made by the same
        // gesture: the drop before made one moments ago.
        ASSERT_TRUE(SettleUntil([] { return !child::gfNewChildRecent; }, 10000));
        {
            QMimeData mime;
            d.fill(mime);
            DropOn(W(f.rtbDropPad), QPoint(6, 6), &mime, Qt::CopyAction);
        }
        ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && Count("SELECT COUNT(*) FROM Imports") == records + 1; },
                                20000));
        EXPECT_NE(StoredText(static_cast<int>(Count("SELECT MAX(DocNum) FROM Imports"))).find(d.words),
                  std::string::npos);
        EXPECT_EQ(StoredText(doc), before[doc - 1]);
        ASSERT_NO_FATAL_FAILURE(OpenLive(server.Url("/ford.html")));
        ASSERT_TRUE(SettleUntil([&] { return f.rtbDropPad.Visible(); }, 5000));
    }
    EXPECT_EQ(Integrity(), "ok");
    Exit(true);
}

TEST_F(FullDisk, ADropWhoseRecordTheDiskRefusesGoesIntoNoOtherRecord) { RunOnSmallDisk("FullDisk.NoRoomForADrop"); }

}  // namespace
}  // namespace programtest
