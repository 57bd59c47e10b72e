// The main window's file explorer in the running program: its dialog (title,
// band, start folders), the rules by which a chosen file is opened, and what
// it never does: run a program, or change a file outside the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "app/capture_state.h"
#include "app/globals.h"
#include "db/recstore.h"
#include "fixture.h"
#include "images/explorer.h"
#include "images/image_state.h"
#include "images/open_dialog.h"
#include "mainwin/common.h"
#include "platform/os/shell.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace imagestest {
namespace {

class ExplorerTest : public ImagesTest {
protected:
    void SetUp() override {
        ImagesTest::SetUp();
        opener_ = std::make_shared<os::RecordingOpener>();
        os::SetOpener(opener_);
    }
    void TearDown() override {
        os::SetOpener(nullptr);
        ImagesTest::TearDown();
    }
    // Every file under the home but the data folder, with its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        const fs::path data = fs::path(gsDataPath);
        for (auto it = fs::recursive_directory_iterator(const_cast<ExplorerTest*>(this)->S().Root());
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->path() == data) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            std::ifstream in(it->path(), std::ios::binary);
            out[it->path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    void ClickExplore(int shift = 0) {
        F().cmdExplore.UserClick(15, 15, shift);
        Settle();
    }
    std::shared_ptr<os::RecordingOpener> opener_;
};

TEST_F(ExplorerTest, OpensWhatItMayAndChangesNothingOutsideTheDataFolder) {
    Start();
    ASSERT_TRUE(F().cmdExplore.Enabled());
    const std::string text = File("notes.txt", "Plain words for the drop pad.\n");
    const std::string doc = File("letter.doc", "a document");
    const std::string page = File("page.htm", "<html><body>hello</body></html>");
    const std::string script = File("tool.sh", "#!/bin/sh\necho hi\n");
    ::chmod(script.c_str(), 0755);
    const std::string sneaky = File("readme.txt", "#!/bin/sh\nrm -rf /\n");  // a script by its first line
    const std::string empty = File("empty.txt", "");
    std::string mixed = "Readable words here. ";
    for (int i = 0; i < 40; ++i) mixed += std::string("\x01\x02\x03", 3) + "text ";
    const std::string binary = File("mixed.dat", mixed);
    const auto before = Snapshot();
    // A copy an earlier run left behind two days ago, and a file of someone
    // else's in temp.
    fs::create_directories(gsDataPath + "/temp/explorer");
    std::ofstream(gsDataPath + "/temp/explorer/old.log.tmp") << "an earlier run's copy";
    fs::last_write_time(gsDataPath + "/temp/explorer/old.log.tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    std::ofstream(gsDataPath + "/temp/keep.me") << "not the explorer's";

    struct Case {
        std::string name, path;
        std::vector<std::pair<int, std::string>> boxes;
        bool again;          // the explorer opens again (answered with Cancel)
        std::string opened;  // what the opener got ("" nothing)
        std::string holds = "";  // the text of the file opened, where it is a copy
    } cases[] = {
        {"text", text, {}, false, text},
        {"document", doc, {}, false, doc},
        {"page viewed as text", page, {{ui::vbYes, "HTML-type  file."}}, false, "temp/explorer/page.htm.txt",
         "<html><body>hello</body></html>"},
        {"page in the browser", page, {{ui::vbNo, "HTML-type  file."}}, false, page},
        {"executable script", script, {{ui::vbOK, "is a program or a script."}}, false, ""},
        {"script named as text", sneaky, {{ui::vbOK, "is a program or a script."}}, false, ""},
        {"empty file", empty, {{ui::vbOK, "doesn't  contain  any "}}, true, ""},
        {"file with control characters", binary, {{ui::vbYes, "printable characters"}}, false, "temp/explorer/mixed.dat.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener_->opened.clear();
        AnswerFileDialog(c.path);
        for (const auto& [answer, match] : c.boxes) AnswerMsgBox(answer, match);
        if (c.again) AnswerFileDialog(std::nullopt);
        ClickExplore();
        if (c.opened.empty()) {
            EXPECT_TRUE(opener_->opened.empty());
        } else {
            ASSERT_EQ(opener_->opened.size(), 1u);
            const std::string got = opener_->opened.front();
            EXPECT_NE(got.find(c.opened), std::string::npos) << got;
            if (!c.holds.empty()) {
                std::ifstream in(got, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.holds);
            }
        }
        for (const std::string& opened : opener_->opened) EXPECT_FALSE(os::IsRunnableFile(opened)) << opened;
        EXPECT_EQ(Services().UnusedAnswers().size(), 0u);
    }
    // The cleaned copy lies in the explorer's folder of the data folder's
    // temp, without the control characters, beside the page's copy made
    // before it (another program may still show that one); the copy that
    // went untouched for days is gone.
    std::ifstream copy(gsDataPath + "/temp/explorer/mixed.dat.tmp", std::ios::binary);
    const std::string cleaned(std::istreambuf_iterator<char>(copy), {});
    EXPECT_NE(cleaned.find("Readable words here"), std::string::npos);
    EXPECT_EQ(cleaned.find('\x01'), std::string::npos);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(gsDataPath + "/temp/explorer")) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"mixed.dat.tmp", "page.htm.txt"}));
    EXPECT_TRUE(fs::exists(gsDataPath + "/temp/keep.me"));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ExplorerTest, DialogModeBandAndStartFolders) {
    Start();
    const std::string a = File("a.txt", "words", (Home() / "first").string());
    const std::string b = File("b.txt", "words", (Home() / "second").string());
    std::int64_t tokenWhileOpen = 0;
    std::string lightWhileOpen, wordsWhileOpen;
    Services().AnswerFileDialogBrowsing(a, {(Home() / "elsewhere").string()}, [&] {
        tokenWhileOpen = glExplorerHwnd;
        if (ui::PicturePtr p = F().Picture1.Picture()) lightWhileOpen = p->Path();
        wordsWhileOpen = F().lblImportStatus.Caption();
    });
    ClickExplore();
    const auto dialogs = Dialogs();
    ASSERT_FALSE(dialogs.empty());
    const auto& d = dialogs.front();
    EXPECT_EQ(d.title, " eNotra Explorer ");
    EXPECT_EQ(d.filter, "All Files (*)|*");
    EXPECT_TRUE(d.modeless);  // the main window stays usable
    EXPECT_NE(d.band.find("To SAVE A FILE, drag the file to the  Drop Target"), std::string::npos);
    EXPECT_NE(tokenWhileOpen, 0);
    EXPECT_EQ(fs::path(lightWhileOpen).filename(), "blueled.gif");  // the status light says the explorer is open
    EXPECT_TRUE(fs::exists(lightWhileOpen));
    EXPECT_EQ(wordsWhileOpen, "    eNotra    Explorer");
    // The folder of the file opened is the next start folder. Closed, the
    // explorer leaves no mark of the file for a later drop.
    EXPECT_EQ(vb::CStr(mainwin::PrefValue("PrefText24", true)), (Home() / "first").string() + "/");
    EXPECT_TRUE(records::gsLocalFile.empty()) << records::gsLocalFile;
    EXPECT_EQ(glExplorerHwnd, 0);

    // The next dialog starts there; a one-shot start folder wins once.
    Services().Reset();
    AnswerFileDialog(std::nullopt);
    ClickExplore();
    EXPECT_EQ(Dialogs().back().prompt, (Home() / "first").string() + "/");
    EXPECT_EQ(glExplorerHwnd, 0);  // cancelled: no local file to expect
    gsOpenStartDir = (Home() / "second").string();
    AnswerFileDialog(std::nullopt);
    ClickExplore();
    EXPECT_EQ(Dialogs().back().prompt, (Home() / "second").string());
    EXPECT_TRUE(gsOpenStartDir.empty());

    // A drop being imported stops the band.
    gbInternalDrop = true;
    AnswerFileDialog(std::nullopt);
    ClickExplore();
    EXPECT_TRUE(Dialogs().back().band.empty());
    gbInternalDrop = false;
    (void)b;
}

TEST_F(ExplorerTest, CtrlClickStartsInTheRecordsSavedPageAndTheTipSaysSo) {
    Start();
    const std::int32_t doc = CurrentRecord();
    mainwin::StorePref("Pref11", vb::Variant(true));
    F().cmdExplore.MouseMove(0, 0, 10, 10);
    // The first record is a saved page (the tutorial).
    EXPECT_EQ(F().cmdExplore.ToolTipText(),
              "eNotra Explorer - Press Ctrl+Click to see the page elements for Record #" + std::to_string(doc));
    AnswerFileDialog(std::nullopt);
    ClickExplore(ui::vbCtrlMask);
    EXPECT_EQ(Dialogs().back().prompt, gsDataPath + "/Web/" + std::to_string(doc));

    mainwin::StorePref("Pref11", vb::Variant(false));
    F().cmdExplore.MouseMove(0, 0, 10, 10);
    EXPECT_EQ(F().cmdExplore.ToolTipText(), "");
}

TEST(FileOrDriveExists, RootEntriesAndPatterns) {
    const fs::path dir = fs::temp_directory_path() / ("enotra_fode_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "x.txt") << "x";
    EXPECT_TRUE(images::FileOrDriveExists("/"));
    EXPECT_TRUE(images::FileOrDriveExists((dir / "x.txt").string()));
    EXPECT_TRUE(images::FileOrDriveExists(dir.string()));
    EXPECT_TRUE(images::FileOrDriveExists((dir / "*.txt").string()));
    EXPECT_FALSE(images::FileOrDriveExists((dir / "*.gif").string()));
    EXPECT_FALSE(images::FileOrDriveExists(dir.string() + "/"));
    EXPECT_FALSE(images::FileOrDriveExists(""));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace imagestest
