#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/startup.h"
#include "fixture.h"
#include "support/harness/harness.h"
#include "platform/os/app.h"
#include "platform/os/files.h"
#include "platform/os/settings.h"

namespace fs = std::filesystem;

namespace {

// A headless start of the program folder `name` (a sibling of the
// harness's own program folder).
class StartTest : public harness::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        os::App.SetLockFolder((S().Root() / "locks").string());
        UseProgramFolder(S().ProgramDir());
    }
    void TearDown() override {
        app::Startup() = {};
        ProgramTest::TearDown();
    }
    void UseProgramFolder(const fs::path& dir) {
        fs::create_directories(dir);
        os::App.SetPath(dir.string());
    }
    fs::path Documents() { return S().DocumentsDir(); }
    // The installer's folder, in the user's own stand-in of the system root.
    fs::path InstallerFolder() { return S().DataHomeDir() / "eNotra" / "eNotraTmp"; }
    // What an installer leaves: the tutorial files in its temporary folder.
    void LayDownInstallerFolder() {
        for (const char* name : app::kTutorialFiles)
            S().WriteFile(InstallerFolder() / name, std::string("tutorial file ") + name);
    }
    std::string StoredDataPath() { return os::GetSetting(gsAppDir, "DataPath", "Value", "<absent>"); }
    bool BoxTitled(const std::string& title) {
        for (const auto& b : Boxes())
            if (b.title == title) return true;
        return false;
    }
};

const char* kWrongName = "          Wrong eNotra Folder Name";

}  // namespace

TEST_F(StartTest, FolderNameRule) {
    struct Case {
        std::string folder;
        bool starts;
    } cases[] = {{"eNotra", true},      {"notes - ENOTRA", true}, {"Email - eNotra", true},
                 {"eNotra2", false},    {"eNotra Old", false},    {"enotra.d", false}};
    for (const auto& c : cases) {
        fs::path dir = S().Root() / "apps" / c.folder;
        UseProgramFolder(dir);
        LayDownInstallerFolder();
        size_t before = Boxes().size();
        if (!c.starts) AnswerMsgBox(1, "MUST  be located");
        Main();
        bool refused = Boxes().size() > before && Boxes().back().title == kWrongName;
        EXPECT_EQ(!refused, c.starts) << c.folder;
        EXPECT_EQ(gsAppDir, c.folder);
        if (refused) {
            // Refused before any setting was read or written.
            EXPECT_FALSE(fs::exists(os::SettingsFile(c.folder))) << c.folder;
            EXPECT_EQ(Boxes().back().prompt.rfind("eNotra  MUST  be located  in a  folder\r", 0), 0u);
            EXPECT_EQ(Boxes().back().flags, 64 + 4096);
        } else {
            EXPECT_EQ(StoredDataPath(), (Documents() / "eNotra Scrivlet" / c.folder).string()) << c.folder;
        }
    }
}

TEST_F(StartTest, ADriveRootIsRefused) {
    os::App.SetPath("/");
    AnswerMsgBox(1, "MUST  be located");
    EXPECT_FALSE(Main());
    EXPECT_TRUE(BoxTitled(kWrongName));
}

// A running program that does not answer the later start (hung, or too old
// to listen) leaves the saying to the later start itself.
TEST_F(StartTest, SecondStartOfTheSameFolderIsRefused) {
    os::AppObject first;
    first.SetLockFolder((S().Root() / "locks").string());
    first.SetPath(S().ProgramDir().string());
    ASSERT_FALSE(first.PrevInstance());
    LayDownInstallerFolder();
    AnswerMsgBox(1, "already running");
    EXPECT_FALSE(Main());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, "eNotra is already running.");
    EXPECT_EQ(Boxes()[0].title, "eNotra");
    // OK and the information icon; the box is asked in front of the running
    // program's window.
    EXPECT_EQ(Boxes()[0].flags, 64 | ui::vbMsgBoxSetForeground);
    // Neither the data folder nor the settings were touched.
    EXPECT_FALSE(fs::exists(Documents() / "eNotra Scrivlet"));
    EXPECT_FALSE(fs::exists(os::SettingsFile("eNotra")));
    EXPECT_TRUE(fs::exists(InstallerFolder() / "v32.txt"));
}

TEST_F(StartTest, FirstStartInAnEmptyHomeSetsUpTheDataFolder) {
    LayDownInstallerFolder();
    Main();
    fs::path data = Documents() / "eNotra Scrivlet" / "eNotra";
    EXPECT_EQ(gsAppDir, "eNotra");
    EXPECT_EQ(gsDataPath, data.string());
    EXPECT_EQ(StoredDataPath(), data.string());
    EXPECT_TRUE(gfDataApart);
    for (const char* name : app::kTutorialFiles)
        EXPECT_EQ(apptest::ReadBytes((data / "Web" / "1" / name).string()), std::string("tutorial file ") + name);
    EXPECT_FALSE(fs::exists(InstallerFolder()));
    EXPECT_TRUE(Boxes().empty());

    // The next start only reads the setting and touches no folder.
    Main();
    EXPECT_EQ(gsDataPath, data.string());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartTest, TwoProgramFoldersGetDataFoldersOfTheirOwn) {
    UseProgramFolder(S().Root() / "apps" / "Email - eNotra");
    LayDownInstallerFolder();
    Main();
    UseProgramFolder(S().Root() / "apps" / "Work eNotra");
    LayDownInstallerFolder();
    Main();
    EXPECT_TRUE(fs::exists(Documents() / "eNotra Scrivlet" / "Email - eNotra" / "Web" / "1" / "v32.txt"));
    EXPECT_TRUE(fs::exists(Documents() / "eNotra Scrivlet" / "Work eNotra" / "Web" / "1" / "v32.txt"));
}

// One program folder serves every user: the installer's folder is laid
// down for each user with no data folder yet from the program folder's
// tutorial, which stays for the next one.
TEST_F(StartTest, EachNewUserGetsTheInstallerFolderFromTheProgramFoldersTutorial) {
    for (const char* name : app::kTutorialFiles)
        S().WriteFile(S().ProgramDir() / "tutorial" / name, std::string("tutorial file ") + name);
    const fs::path otherHome = S().Root() / "other-home";
    for (int user = 0; user < 2; ++user) {
        if (user == 1) {
            // Another account: a home, settings and documents of its own.
            fs::create_directories(otherHome / "Documents");
            setenv("HOME", otherHome.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (otherHome / ".config").c_str(), 1);
            setenv("XDG_DATA_HOME", (otherHome / ".local" / "share").c_str(), 1);
        }
        Main();
        const fs::path docs = user == 0 ? Documents() : otherHome / "Documents";
        EXPECT_EQ(gsDataPath, (docs / "eNotra Scrivlet" / "eNotra").string()) << "user " << user;
        for (const char* name : app::kTutorialFiles)
            EXPECT_EQ(apptest::ReadBytes(gsDataPath + "/Web/1/" + name), std::string("tutorial file ") + name);
        EXPECT_TRUE(fs::exists(os::DataHome() + "/eNotra"));
        EXPECT_FALSE(fs::exists(os::DataHome() + "/eNotra/eNotraTmp"));
        EXPECT_TRUE(fs::exists(S().ProgramDir() / "tutorial" / "v32.txt"));
        EXPECT_TRUE(Boxes().empty()) << "user " << user << ": " << Boxes()[0].title;
    }
}

TEST_F(StartTest, MissingInstallerFolderIsAFailedInstallation) {
    AnswerMsgBox(1, "was not found");
    EXPECT_FALSE(Main());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "                    Failed Installation");
    std::string tmp = InstallerFolder().string() + "/";
    EXPECT_EQ(Boxes()[0].prompt.rfind("A temporary folder, \"" + tmp + ",\"   \rwas not found.", 0), 0u);
    EXPECT_NE(Boxes()[0].prompt.find("\rsupport@enotra.invalid\rand report that Error S16 occurred. "),
              std::string::npos);
    // The way to mend it here: the package installed again.
    EXPECT_NE(Boxes()[0].prompt.find("\r    sudo apt install --reinstall enotra\r"), std::string::npos);
    EXPECT_EQ(harness::WordsOfAnotherSystem(Boxes()[0].prompt), std::vector<std::string>{});
    // The next start sets up again.
    EXPECT_EQ(StoredDataPath(), "");
}

TEST_F(StartTest, ADeletedMarkerMakesTheNextStartSetUpAgain) {
    LayDownInstallerFolder();
    Main();
    fs::path record1 = fs::path(gsDataPath) / "Web" / "1";
    fs::remove(record1 / "v32.txt");
    S().WriteFile(record1 / "eNotra.htm", "edited by the user");
    // With the installer's folder there again, the tutorial is copied anew,
    // replacing what is there.
    LayDownInstallerFolder();
    Main();
    EXPECT_EQ(apptest::ReadBytes((record1 / "eNotra.htm").string()), "tutorial file eNotra.htm");
    EXPECT_TRUE(fs::exists(record1 / "v32.txt"));
    // Without it, the start ends and the next one sets up again.
    fs::remove(record1 / "v32.txt");
    AnswerMsgBox(1, "was not found");
    EXPECT_FALSE(Main());
    EXPECT_EQ(StoredDataPath(), "");
}

TEST_F(StartTest, OldLayoutKeepsItsDataInTheProgramFolder) {
    fs::create_directories(S().ProgramDir() / "Web" / "1");
    LayDownInstallerFolder();
    Main();
    EXPECT_FALSE(gfDataApart);
    EXPECT_EQ(gsDataPath, S().ProgramDir().string());
    EXPECT_TRUE(fs::exists(S().ProgramDir() / "Web" / "1" / "v32.txt"));
    EXPECT_FALSE(fs::exists(Documents() / "eNotra Scrivlet"));
    EXPECT_FALSE(fs::exists(InstallerFolder()));
}

TEST_F(StartTest, AMissingDocumentsFolderIsMadeAsTheDesktopWould) {
    // A new account's first start before any desktop session made it.
    fs::remove_all(Documents());
    LayDownInstallerFolder();
    Main();
    EXPECT_EQ(gsDataPath, (Documents() / "eNotra Scrivlet" / "eNotra").string());
    EXPECT_TRUE(fs::exists(Documents() / "eNotra Scrivlet" / "eNotra" / "Web" / "1" / "v32.txt"));
}

TEST_F(StartTest, ADocumentsFolderThatCannotBeMadeIsAskedFor) {
    // The name is taken by a file: neither lookup finds a folder, none can
    // be made there, and the user types one in.
    fs::remove_all(Documents());
    std::ofstream(Documents()) << "not a folder";
    fs::path mine = S().Home() / "Papers";
    fs::create_directories(mine);
    LayDownInstallerFolder();
    OnModal("frmMyDocs", [&](ui::Form& f) {
        auto& box = dynamic_cast<frmMyDocsForm&>(f);
        box.txtMyDocs.Text(mine.string());
        box.cmdMyDocs.UserClick();
    });
    Main();
    EXPECT_EQ(gsDataPath, (mine / "eNotra Scrivlet" / "eNotra").string());
}

TEST(MyDocsDialog, Validation) {
    harness::Session s;
    fs::path there = s.Home();
    struct Case {
        std::string entry;
        const char* title;  // the box it shows, "" for none
        int answer;
        bool closes;
    } cases[] = {
        {there.string(), "", 0, true},
        {(there / "nowhere").string(), "        Path Not Found", 1, false},
        {"Documents", "              Not a Full Path", 1, false},
        {"", "      Can't Continue without this Path", 7, false},
        {"", "      Can't Continue without this Path", 6, true},
    };
    for (const auto& c : cases) {
        gsMyDocsPath.clear();
        auto& f = *frmMyDocs;
        f.Show();
        f.txtMyDocs.Text(c.entry);
        if (c.answer) s.Services().AnswerMsgBox(c.answer);
        size_t before = s.Services().Records().size();
        f.cmdMyDocs.UserClick();
        EXPECT_EQ(!f.Loaded(), c.closes) << c.entry;
        if (*c.title) {
            ASSERT_EQ(s.Services().Records().size(), before + 1) << c.entry;
            EXPECT_EQ(s.Services().Records().back().title, c.title);
        } else {
            EXPECT_EQ(s.Services().Records().size(), before);
            EXPECT_EQ(gsMyDocsPath, c.entry);
        }
        if (f.Loaded()) {
            f.txtMyDocs.Text(there.string());
            f.Unload();
        }
    }
    // The close button always asks.
    frmMyDocs->Show();
    frmMyDocs->txtMyDocs.Text(there.string());
    s.Services().AnswerMsgBox(6, "Can't Continue");
    EXPECT_TRUE(frmMyDocs->UserClose());
}

TEST(UpdatePage, Announcement) {
    auto news = app::ParseUpdatePage(
        "<html>What's New<p>Version 3.3 Build 1234<p>1. Faster start<br>2. New skins <br>3.Fixes<br></html>");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->build, 1234);
    EXPECT_EQ(news->version, "3.3");
    EXPECT_EQ(news->items, (std::vector<std::string>{"1. Faster start", "2. New skins", "3.Fixes"}));
    EXPECT_FALSE(app::ParseUpdatePage("<html>Server busy</html>"));
}

TEST(FirstChildAddressTest, Table) {
    gsDataPath = "/home/me/Documents/eNotra Scrivlet/eNotra";
    EXPECT_EQ(app::FirstChildAddress("file:///home/me/Data/Web/12/index.html", "12", vb::Variant("index.html")),
              "/home/me/Data/Web/12/index.html");
    // Every escape is decoded once: "%2520" names a file called "a%20b.htm".
    EXPECT_EQ(app::FirstChildAddress("file:///home/me/My%20Data/Web/12/a%2520b.htm", "12", vb::Variant("a b.htm")),
              "/home/me/My Data/Web/12/a%20b.htm");
    EXPECT_EQ(app::FirstChildAddress("file:///home/me/%D0%94%D0%BE%D0%BA%2350%25/Web/12/a%20b.htm", "12",
                                     vb::Variant("a b.htm")),
              "/home/me/Док#50%/Web/12/a b.htm");
    EXPECT_EQ(app::FirstChildAddress("http://example.com/", "12", vb::Variant("index.html")),
              gsDataPath + "/Web/12/index.html");
    EXPECT_EQ(app::FirstChildAddress("https://example.com/", "3", vb::Variant::Null()), gsDataPath + "/Web/3/");
    gsDataPath.clear();
}

TEST(ProgramFolderFiles, EveryTutorialFileIsMadeByTheBuild) {
    // The build makes the pictures; the page and the marker are kept as they are.
    fs::path made = fs::path(ENOTRA_BINARY_DIR) / "resources" / "generated" / "tutorial";
    fs::path kept = fs::path(ENOTRA_SOURCE_DIR) / "resources" / "tutorial";
    for (const char* name : app::kTutorialFiles) {
        bool there = fs::exists(made / name) || fs::exists(kept / name);
        EXPECT_TRUE(there) << name;
    }
    EXPECT_GT(fs::file_size(kept / "v32.txt"), 0u);  // an empty marker would count as missing
    // Every picture the page shows is in the list, so the copy brings it.
    std::string page = apptest::ReadBytes((kept / "eNotra.htm").string());
    for (size_t p = 0; (p = page.find("src=\"", p)) != std::string::npos; ++p) {
        std::string src = page.substr(p + 5, page.find('"', p + 5) - p - 5);
        EXPECT_NE(std::find(app::kTutorialFiles.begin(), app::kTutorialFiles.end(), src), app::kTutorialFiles.end())
            << src;
    }
}
