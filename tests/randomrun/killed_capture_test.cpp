// A capture killed midway, as when the power goes or the process is killed:
// a program of its own saves a page of many pictures and is killed with
// SIGKILL at several moments of the save. The next start finds the capture
// that never finished, removes its half-made record and folder and says so;
// the database stays sound, and the exit that follows is clean (no warning
// of logged errors when none was logged).
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "child/nav_state.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/os/app.h"
#include "platform/ui/services.h"
#include "random_user.h"
#include "support/http/bench_site.h"
#include "support/http/test_server.h"
#include "support/own_process.h"


namespace randomrun {
namespace {

namespace fs = std::filesystem;

// The bench page's pictures: a few hundred in every build's run, as many as
// ENOTRA_KILL_PICTURES says for a measurement (the bench page has 2 000).
int Pictures() {
    const char* v = std::getenv("ENOTRA_KILL_PICTURES");
    const int n = v && *v ? std::atoi(v) : 0;
    return n > 0 ? n : 300;
}

// Every box answered with its first button, as a user clicking on through.
class OnThrough : public ui::HeadlessServices {
public:
    int MsgBox(const ui::MessageBoxRequest& box) override {
        const auto a = box.Answers();
        return a.empty() ? ui::vbOK : a.front();
    }
};

std::size_t FilesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

class KilledCapture : public programtest::MainWindowStart {
protected:
    // Kills a save of the bench page at the moments named (places in the
    // list of moments below), each followed by a start of the program that
    // must clear what the save left.
    void KillAt(const std::vector<int>& which);
};

// The saving program: started by the case below in the same home, it saves
// the page it is given and waits to be killed.
TEST_F(KilledCapture, SavingProgram) {
    const char* home = std::getenv("ENOTRA_KILL_HOME");
    if (!home || !*home) GTEST_SKIP() << "started by AStartAfterACaptureKilledMidway...";
    const fs::path h(home);
    testproc::TakeTheTestsHome(h, std::getenv("ENOTRA_KILL_PROGRAM"), std::getenv("ENOTRA_KILL_LOCKS"));
    static OnThrough services;
    ui::SetServices(&services);
    NewRun();
    ASSERT_TRUE(::Main());
    SettleUntil([] { return mainwin::Form1.IsLoaded(); }, 10000);
    mainwin::Form1Form& f = Form();
    nav::gbDropHintShown = true;
    const std::string address = std::getenv("ENOTRA_KILL_URL");
    gsTxtAddress = address;
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* browser = child::MDI(child::giMDI);
    ASSERT_NE(browser, nullptr);
    SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 3000);
    if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
    ASSERT_TRUE(SettleUntil(
        [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; }, 60000));
    std::ofstream(h / "loaded");
    // Save Web Page from the drop pad's menu.
    f.SaveWebPageWB.Click();
    std::ofstream(h / "saved");
    SettleUntil([] { return false; }, 600000);
}

// The moments of the save at which the saving program is killed: the
// files its record folder holds by then (the page's pictures and sheets,
// then its main file).
struct Moment {
    const char* what;
    std::size_t files;  // at least this many files in the record folder
};

void KilledCapture::KillAt(const std::vector<int>& which) {
    const fs::path site = S().Root() / "bench";
    const std::size_t kPictures = static_cast<std::size_t>(Pictures());
    testhttp::MakeBenchSite(site, kPictures);
    testhttp::Server server(site);
    StartProgram(true);
    Exit(true);
    const fs::path web = DataFolder() / "Web";
    const Moment all[] = {
        {"as the record folder is made", 0},
        {"at 5 % of the pictures", kPictures / 20},
        {"at half the pictures", kPictures / 2},
        {"at 95 % of the pictures", kPictures * 95 / 100},
        {"with every picture in", kPictures},
    };
    std::vector<Moment> moments;
    for (int i : which) moments.push_back(all[i]);
    const long records = Rows("SELECT COUNT(*) FROM Imports");
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        const std::int32_t doc = static_cast<std::int32_t>(Rows("SELECT MAX(DocNum) FROM Imports")) + 1;
        const fs::path folder = web / std::to_string(doc);
        const fs::path mark = DataFolder() / records::kCaptureMark;
        std::error_code ec;
        fs::remove(S().Home() / "saved", ec);
        // The saving program, a process of its own.
        pid_t pid = testproc::SpawnCase("KilledCapture.SavingProgram",
                                        {"ENOTRA_KILL_HOME=" + S().Home().string(),
                                         "ENOTRA_KILL_PROGRAM=" + S().ProgramDir().string(),
                                         "ENOTRA_KILL_LOCKS=" + (S().Root() / "saver-locks").string(),
                                         "ENOTRA_KILL_URL=" + server.Url("/index.html")});
        ASSERT_NE(pid, 0);
        // Killed at its moment: the mark written and the folder that full.
        // The saving program is held still while it is looked at, so what
        // was seen is what the kill finds, however long the look takes on a
        // loaded machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        bool reached = false;
        std::string ended;
        auto gone = [&](int status) {
            if (WIFEXITED(status)) ended = "it ended with status " + std::to_string(WEXITSTATUS(status));
            else if (WIFSIGNALED(status)) ended = "it ended by signal " + std::to_string(WTERMSIG(status));
            else return false;
            pid = 0;
            return true;
        };
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid && gone(status)) break;
            ::kill(pid, SIGSTOP);
            if (::waitpid(pid, &status, WUNTRACED) == pid && gone(status)) break;
            if (fs::exists(mark) && fs::exists(folder) && FilesIn(folder) >= m.files) {
                reached = true;
                break;
            }
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(m.files == 0 ? 2 : 20));
        }
        const std::size_t left = FilesIn(folder);
        if (pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(reached) << "the save never got there" << (ended.empty() ? "" : ": " + ended);
        ASSERT_FALSE(fs::exists(S().Home() / "saved")) << "the save ended before it was killed";
        std::printf("killed %s with %zu files in the record folder\n", m.what, left);
        std::fflush(stdout);

        // The next start removes the half-made record and its folder, and
        // says so; the exit after it finds nothing to warn of.
        AnswerMsgBox(ui::vbOK, "Record #" + std::to_string(doc) + " and its");
        StartProgram(false);
        EXPECT_TRUE(Shown("were removed.")) << "the user was not told";
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_FALSE(fs::exists(mark));
        EXPECT_EQ(records::Rst()->RecordCount(), records);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = " + std::to_string(doc)), 0);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = " + std::to_string(doc)), 0);
        EXPECT_NE(Form().txtRecNum.Text(), std::to_string(doc));
        Exit(false);
        std::string error;
        const StoredState stored = ReadStored(DatabaseFile(), error);
        EXPECT_EQ(stored.integrity, "ok") << error;
        EXPECT_FALSE(fs::exists(DataFolder() / "eNotra.ldb"));
        // The log holds its header and no entry: nothing went wrong.
        std::stringstream log;
        log << std::ifstream(DataFolder() / "eNotra.log").rdbuf();
        EXPECT_EQ(log.str().find("Error Number"), std::string::npos) << "the log: " << log.str();
    }
}

// Every build's run kills at two moments, each from a start of its own (a
// start costs seconds); a measurement (ENOTRA_KILL_PICTURES) at all five.
TEST_F(KilledCapture, AStartAfterACaptureKilledAsItsFolderIsMadeRemovesTheHalfMadeRecordAndItsFolder) { KillAt({0}); }

TEST_F(KilledCapture, AStartAfterACaptureKilledMidwayRemovesTheHalfMadeRecordAndItsFolder) {
    if (std::getenv("ENOTRA_KILL_PICTURES"))
        KillAt({1, 2, 3, 4});
    else
        KillAt({2});
}

// Boxes a drop on the drop pad asks: the address is a page to save, with
// the pad kept beside the program; anything else answered with its first
// button.
class DropAnswers : public ui::HeadlessServices {
public:
    int MsgBox(const ui::MessageBoxRequest& box) override {
        if (box.prompt.find("Did you just drag a URL") != std::string::npos) return ui::vbYes;
        if (box.prompt.find("Using the Internal Drop Target") != std::string::npos ||
            box.prompt.find("Click  the  Drop  Target") != std::string::npos)
            return ui::vbNo;
        const auto a = box.Answers();
        return a.empty() ? ui::vbOK : a.front();
    }
};

// The dropping program: started by the case below in the same home, it
// drops the address it is given on the drop pad and waits to be killed
// while the page loads.
TEST_F(KilledCapture, DroppingProgram) {
    const char* home = std::getenv("ENOTRA_KILL_HOME");
    if (!home || !*home) GTEST_SKIP() << "started by AStartAfterACaptureKilledWhileItsPageLoads...";
    testproc::TakeTheTestsHome(fs::path(home), std::getenv("ENOTRA_KILL_PROGRAM"), std::getenv("ENOTRA_KILL_LOCKS"));
    static DropAnswers services;
    ui::SetServices(&services);
    NewRun();
    ASSERT_TRUE(::Main());
    SettleUntil([] { return mainwin::Form1.IsLoaded(); }, 10000);
    nav::gbDropHintShown = true;
    Form().Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 10000));
    QWidget* pad = gui::View::Instance().WidgetOf(capture::form4->DropPad);
    ASSERT_NE(pad, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl(QString::fromStdString(std::getenv("ENOTRA_KILL_URL")))});
    programtest::DropOn(pad, QPoint(10, 10), &mime, Qt::CopyAction);
    SettleUntil([] { return false; }, 600000);
}

// An address dropped on the pad makes its record at once and then loads the
// page into it; the program is killed while the page still loads. The next
// start removes the empty record and says so, as after a kill during the
// import.
TEST_F(KilledCapture, AStartAfterACaptureKilledWhileItsPageLoadsRemovesItsEmptyRecord) {
    testhttp::Server server;
    // The page never comes while the program lives; the server lets the
    // request go when the test ends.
    server.Slow("/loading.htm", std::chrono::minutes(10),
                "<html><head><title>Late</title></head><body><p>Late words</p></body></html>");
    StartProgram(true);
    Exit(true);
    const long records = Rows("SELECT COUNT(*) FROM Imports");
    const std::int32_t doc = static_cast<std::int32_t>(Rows("SELECT MAX(DocNum) FROM Imports")) + 1;
    pid_t pid = testproc::SpawnCase("KilledCapture.DroppingProgram",
                                    {"ENOTRA_KILL_HOME=" + S().Home().string(),
                                     "ENOTRA_KILL_PROGRAM=" + S().ProgramDir().string(),
                                     "ENOTRA_KILL_LOCKS=" + (S().Root() / "dropper-locks").string(),
                                     "ENOTRA_KILL_URL=" + server.Url("/loading.htm")});
    ASSERT_NE(pid, 0);
    // Killed once the record is in the file and the page was asked for.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool reached = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < until && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (server.Requests("/loading.htm") > 0 && Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = " +
                                                         std::to_string(doc)) == 1) {
            reached = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(reached) << "the drop never made its record";

    AnswerMsgBox(ui::vbOK, "Record #" + std::to_string(doc) + " and its");
    StartProgram(false);
    EXPECT_TRUE(Shown("were removed.")) << "the user was not told";
    EXPECT_EQ(records::Rst()->RecordCount(), records);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = " + std::to_string(doc)), 0);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(doc)));
    EXPECT_FALSE(fs::exists(DataFolder() / records::kCaptureMark));
    Exit(false);
    std::string error;
    EXPECT_EQ(ReadStored(DatabaseFile(), error).integrity, "ok") << error;
}

}  // namespace
}  // namespace randomrun
