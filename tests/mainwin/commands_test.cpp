// The toolbar's dispatch, the Options flips, Save As, the update check, the
// permanent uninstall and the developer diagnostics.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "fixture.h"
#include "http/test_server.h"
#include "mainwin/export.h"
#include "mainwin/flags.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/update.h"
#include "platform/inet/download.h"
#include "platform/os/files.h"
#include "platform/os/settings.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/services.h"
#include "platform/web/web_browser.h"

namespace fs = std::filesystem;

namespace {

using mainwin::Form1;
using mainwin_test::DbShape;
using mainwin_test::MainWindowTest;

using mainwin_test::ChildForm;

class CommandsTest : public MainWindowTest {
protected:
    void Start() {
        const std::string db = DataFile("eNotra.mdb");
        MakeDatabase(db, DbShape{12});
        Exec(db, "UPDATE UserSelections SET Pref16 = False, Pref01 = True");
        Exec(db, "UPDATE UserSelections2 SET Pref37 = True");
        Form1.Get();
        ASSERT_TRUE(Form1.IsLoaded());
        Form1->Show();
        mainwin::Form1a.Get();
    }
    // A child of kind `kind` in slot 1, active.
    ChildForm& OpenChild(const std::string& kind, bool browser) {
        child_ = std::make_unique<ChildForm>();
        child_->Tag(vb::Variant(1));
        child_->WebBrowser1.Visible(browser);
        child_->Show();
        kind_ = kind;
        mainwin::Children().Icon = [this](int) { return kind_; };
        return *child_;
    }
    void TearDown() override {
        if (child_ && child_->Loaded()) child_->Unload();
        mainwin::Links() = mainwin::Hooks{};
        mainwin::Children() = mainwin::ChildLink{};
        MainWindowTest::TearDown();
    }
    // The program fills the hooks before the main window is made; a test
    // that fills them later lets the window look again before a click.
    void ClickButton(int index) {
        Form1->EnableAvailableCommands();
        Form1->Toolbar1.UserClickButton(index);
    }

    std::unique_ptr<ChildForm> child_;
    std::string kind_;
};

TEST_F(CommandsTest, RecordButtonsGoThroughTheOpenRecordOrANewChild) {
    Start();
    std::vector<std::string> calls;
    bool recordShown = true;
    mainwin::Links().IsActiveDBform = [&] { return recordShown; };
    mainwin::Links().cmdFirstRec = [&] { calls.push_back("cmdFirstRec"); };
    mainwin::Links().cmdNextRec = [&] { calls.push_back("cmdNextRec"); };
    mainwin::Links().cmdLastRec = [&] { calls.push_back("cmdLastRec"); };
    mainwin::Links().cmdPrevRec = nullptr;
    app::Startup().ShowNewChild = [&](const std::string& w) { calls.push_back("ShowNewChild " + w); };
    ClickButton(1);
    EXPECT_TRUE(gfDBNav);
    recordShown = false;
    ClickButton(3);
    // Previous has no routine here: it is disabled. A new record is the
    // main window's own and goes through a new child.
    ClickButton(2);
    ClickButton(5);
    EXPECT_FALSE(Form1->Toolbar1.Buttons(vb::Variant(2)).Enabled());
    EXPECT_TRUE(Form1->Toolbar1.Buttons(vb::Variant(5)).Enabled());
    EXPECT_EQ(calls, (std::vector<std::string>{"cmdFirstRec", "ShowNewChild next", "ShowNewChild blank"}));
    RunFor(1999);
    EXPECT_TRUE(gfDBNav);
    RunFor(2);
    EXPECT_FALSE(gfDBNav) << "Timer5 clears the guard 2000 ms after the last click";
    app::Startup().ShowNewChild = nullptr;
}

TEST_F(CommandsTest, PendingEditsAreSavedFirstAndACaptureBlocksEverything) {
    Start();
    int saves = 0;
    mainwin::Links().SaveChanges = [&] { ++saves; };
    int printed = 0;
    mainwin::Links().PrintDocument = [&] { ++printed; };
    mainwin::Links().FontSizeMenu = [](const std::string&) {};
    gfRecChanged = true;
    ClickButton(22);
    EXPECT_EQ(saves, 1) << "even the font-size face saves first";
    gfDropPadDrop = true;
    gfDontRunActivate = true;
    ClickButton(10);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(gfDontRunActivate);
    gfDropPadDrop = false;
    gfRecChanged = false;
    Form1->Toolbar1.Buttons(vb::Variant(17)).Enabled(true);
    ClickButton(17);
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(Form1->Toolbar1.Buttons(vb::Variant(17)).Enabled());
}

// Every kind of capture holds the menu commands back while it runs, the
// page save of the program's own browser as much as the others; once it is
// over the same commands work.
TEST_F(CommandsTest, EveryCaptureFlagHoldsTheMenuCommandsBack) {
    Start();
    int printed = 0, viewer = 0, mail = 0, about = 0;
    mainwin::Links().PrintDocument = [&] { ++printed; };
    mainwin::Links().ShowImageViewer = [&] { ++viewer; };
    mainwin::Links().ShowEmail = [&] { ++mail; };
    mainwin::Links().ShowAbout = [&] { ++about; };
    auto run = [&] {
        Form1->mnuFilePrint.Click();
        Form1->mnuToolsAddImage.Click();
        Form1->mnuToolsEmail.Click();
        Form1->mnuHelpAbout.Click();
    };
    const std::pair<const char*, bool*> flags[] = {
        {"gfSaveWebPage", &gfSaveWebPage}, {"gfExternalSave", &gfExternalSave}, {"gfWebImport", &gfWebImport},
        {"gfSaveAllText", &gfSaveAllText}, {"gfDropPadDrop", &gfDropPadDrop},   {"gfRtbDropPadDrop", &gfRtbDropPadDrop},
        {"gfAddSelection", &gfAddSelection}};
    for (const auto& [name, flag] : flags) {
        *flag = true;
        run();
        *flag = false;
        ASSERT_EQ(printed + viewer + mail + about, 0) << "a command ran while " << name << " was set";
    }
    run();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(viewer, 1);
    EXPECT_EQ(mail, 1);
    EXPECT_EQ(about, 1);
}

TEST_F(CommandsTest, ClipboardButtonsWorkOnTheFocusedTextBox) {
    Start();
    ui::TextBox& title = Form1->txtTitle;
    title.Text("alpha beta");
    title.SetFocus();
    ui::Button& paste = Form1->Toolbar1.Buttons(vb::Variant(9));
    paste.Enabled(false);
    // The selection handlers of the header fields enable Cut and Copy.
    Form1->Toolbar1.Buttons(vb::Variant(7)).Enabled(true);
    Form1->Toolbar1.Buttons(vb::Variant(8)).Enabled(true);
    title.SelStart(0);
    title.SelLength(0);
    ClickButton(7);
    EXPECT_FALSE(paste.Enabled()) << "an empty selection changes nothing";
    title.SelStart(6);
    title.SelLength(4);
    ClickButton(7);
    EXPECT_EQ(title.Text(), "alpha ");
    paste.Enabled(true);
    EXPECT_EQ(ui::Clipboard().GetText(), "beta");
    EXPECT_TRUE(paste.Enabled());
    EXPECT_FALSE(Form1->Toolbar1.Buttons(vb::Variant(7)).Enabled());
    ui::Clipboard().SetText("a\r\nb\r\nc\t");
    title.SelStart(6);
    ClickButton(9);
    EXPECT_EQ(title.Text(), "alpha a b c");
    EXPECT_TRUE(records::mfLegitChange);
}

TEST_F(CommandsTest, EmailGateRefusesTheLiveBrowser) {
    Start();
    int dialogs = 0;
    mainwin::Links().ShowEmail = [&] { ++dialogs; };
    OpenChild("online", true);
    AnswerMsgBox(ui::vbOK, "online  browser.  You can ");
    ClickButton(16);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    kind_ = "tmp";
    ClickButton(16);
    EXPECT_EQ(Boxes().size(), 1u) << "a temporary page gets nothing at debug level 0";
    kind_ = "RTB";
    ClickButton(16);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(CommandsTest, BoldTogglesTheActiveWordProcessorSelection) {
    Start();
    ChildForm& c = OpenChild("rtb", false);
    c.Text1.Text("word");
    c.Text1.SelStart(0);
    c.Text1.SelLength(4);
    ClickButton(19);
    EXPECT_TRUE(vb::CBool(c.Text1.SelBold()));
    ClickButton(19);
    EXPECT_FALSE(vb::CBool(c.Text1.SelBold()));
}

TEST_F(CommandsTest, TooltipsFollowThePreferenceAtTheNextMouseMove) {
    Start();
    Form1->Toolbar1.UserMouseMove(0, 0, 100, 100);
    EXPECT_EQ(Form1->Toolbar1.Buttons(vb::Variant(9)).ToolTipText(), "Paste  -  Ctrl+V");
    EXPECT_EQ(Form1->Toolbar1.Buttons(vb::Variant(22)).ToolTipText(), "Change Font Size (document text)  - Click Arrow");
    g.rstPrefs->Edit();
    g.rstPrefs->Fields("Pref11") = vb::Variant::Null();
    g.rstPrefs->Update();
    Form1->Toolbar1.UserMouseMove(0, 0, 100, 100);
    for (int i = 1; i <= 22; ++i) EXPECT_EQ(Form1->Toolbar1.Buttons(vb::Variant(i)).ToolTipText(), "");
    EXPECT_EQ(Form1->Toolbar1.Buttons(vb::Variant(22)).ButtonMenuCount(), 17);
}

TEST_F(CommandsTest, OptionsFlipsTreatNullAsOff) {
    Start();
    auto stored = [this] { return g.rstPrefs->Fields("Pref24").Value(); };
    EXPECT_TRUE(stored().IsNull());
    Form1->mnuOptionsFavorites_Click();
    EXPECT_TRUE(Form1->mnuOptionsFavorites.Checked());
    EXPECT_TRUE(vb::CBool(stored()));
    Form1->mnuOptionsFavorites_Click();
    EXPECT_FALSE(Form1->mnuOptionsFavorites.Checked());
    EXPECT_FALSE(vb::CBool(stored()));
    // The menu opening shows the stored values; not during a capture.
    Form1->mnuOptionsWizard.Checked(false);
    gfWebImport = true;
    Form1->mnuOptions_Click();
    EXPECT_FALSE(Form1->mnuOptionsWizard.Checked());
    gfWebImport = false;
    Form1->mnuOptions_Click();
    EXPECT_TRUE(Form1->mnuOptionsWizard.Checked());  // Pref31 True
}

TEST(ExportNameTest, RepairTouchesTheFileNameOnly) {
    struct Row {
        const char* chosen;
        bool rich;
        const char* written;
    };
    const Row rows[] = {
        {"/home/u/notes.rtf", false, "/home/u/notes.txt"},
        {"/home/u/notes", false, "/home/u/notes.txt"},
        {"/home/u/notes.txt.txt", false, "/home/u/notes.txt"},
        {"/home/u/notes..txt", false, "/home/u/notes.txt"},
        {"/home/u/a.txt.files/notes", true, "/home/u/a.txt.files/notes.rtf"},
        {"/home/u/my..docs/x.TXT", true, "/home/u/my..docs/x.rtf"},
        {"/home/u/x;y.txt", false, "/home/u/x;y.txt"},
        {"/home/u/my.original.txt", false, "/home/u/my.original.txt"},
    };
    for (const Row& r : rows) EXPECT_EQ(mainwin::RepairExportName(r.chosen, r.rich), r.written) << r.chosen;
}

TEST_F(CommandsTest, SaveAsWritesTheChosenFileAndRemembersItsFolder) {
    Start();
    ChildForm& c = OpenChild("rtb", false);
    c.Text1.Text("\"quoted text\"");
    fs::path folder = S().Home() / "exports";
    fs::create_directories(folder);
    AnswerMsgBox(ui::vbYes, "as plain");
    AnswerFileDialog((folder / "rec12.rtf").string());
    Form1->mnuFileSaveAs_Click();
    EXPECT_EQ(ReadFile((folder / "rec12.txt").string()), "quoted text\r\n");
    EXPECT_FALSE(fs::exists(folder / "rec12.rtf"));
    EXPECT_EQ(vb::CStr(g.rstPrefs2->Fields("PrefText21").Value()), folder.string());
    EXPECT_EQ(Form1->CommonDialog1.DialogTitle, "Save Record #1 as a Text File (.txt)");
    EXPECT_EQ(Form1->CommonDialog1.FileName, "");

    // The same file again: the file writer's question, and only an OK
    // replaces it. A capture's cancel holds back only the capture's own
    // files, never the user's export.
    c.Text1.Text("second text");
    gbCancelImport = true;
    for (int answer : {ui::vbCancel, ui::vbOK}) {
        AnswerMsgBox(ui::vbYes, "as plain");
        AnswerFileDialog((folder / "rec12.txt").string());
        AnswerMsgBox(answer, "already exists");
        Form1->mnuFileSaveAs_Click();
        EXPECT_EQ(Boxes().back().title, "              File Already Exists ");
        EXPECT_EQ(ReadFile((folder / "rec12.txt").string()),
                  answer == ui::vbOK ? "second text\r\n" : "quoted text\r\n");
    }
    gbCancelImport = false;
    const std::size_t before = Boxes().size();

    // An empty record gives the notice and no dialog.
    c.Text1.Text("");
    AnswerMsgBox(ui::vbOK, "No text was found ");
    Form1->mnuFileSaveAs_Click();
    EXPECT_EQ(Boxes().size(), before + 1);
}

TEST(UpdatePageTest, ReadsBuildVersionAndItemsInOrder) {
    auto p = mainwin::ReadUpdatePage(
        "<p>Version 3.3 Build 1075<br>What's New<br>1. Faster<br>2. Safer<br>3. Smaller<br></p>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->build, 1075);
    EXPECT_EQ(p->version, "3.3");
    EXPECT_EQ(p->items, (std::vector<std::string>{"1. Faster", "2. Safer", "3. Smaller"}));
    auto none = mainwin::ReadUpdatePage("Version 4 Build 1080<br>2. only two<br>");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->items.empty()) << "no news without a first item";
    EXPECT_FALSE(mainwin::ReadUpdatePage("Version 9 Build 2001<br>1. x<br>"));
}

class UpdateCheckTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        cert_ = testhttp::Certificate::SelfSigned();
        server_ = std::make_unique<testhttp::Server>(testhttp::Server::DefaultRoot(), cert_);
        fs::path ca = S().Root() / "ca.pem";
        std::ofstream(ca) << cert_.certPem;
        inet::DefaultOptions().caFile = ca.string();
        SaveSetting("Options", "Update Check Address", server_->Url("/update.htm"));
    }
    testhttp::Certificate cert_;
    std::unique_ptr<testhttp::Server> server_;
};

TEST_F(UpdateCheckTest, NewerBuildIsOfferedAndItsPageOpenedNothingRun) {
    Start();
    ASSERT_LT(app::ProgramBuild(), 1998);
    std::string page = "Version 9.9 Build " + std::to_string(1998) + "<br>What's New<br>1. New thing<br>2. Fix<br>";
    server_->Page("/update.htm", page);
    AnswerMsgBox(ui::vbYes, "A new eNotra build was found");
    AnswerMsgBox(ui::vbNo, "eNotra must be closed before");
    Form1->mnuHelpUpdate_Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].prompt.find("Version 9.9  Build 1998"), std::string::npos);
    EXPECT_NE(Boxes()[0].prompt.find("1. New thing\r2. Fix"), std::string::npos);
    EXPECT_EQ(server_->Requests("/update.htm"), 1);
    EXPECT_TRUE(Form1.IsLoaded()) << "answered No: the program stays";
    EXPECT_FALSE(gfUpdate);
}

TEST_F(UpdateCheckTest, RefusedDuringACaptureAndOverPlainHttp) {
    Start();
    server_->Page("/update.htm", "Version 9.9 Build 1998<br>1. x<br>");
    gfSaveAllText = true;
    Form1->mnuHelpUpdate_Click();
    gfSaveAllText = false;
    EXPECT_EQ(server_->Requests("/update.htm"), 0);
    testhttp::Server plain;
    plain.Page("/update.htm", "Version 9.9 Build 1998<br>1. x<br>");
    SaveSetting("Options", "Update Check Address", plain.Url("/update.htm"));
    Form1->mnuHelpUpdate_Click();
    EXPECT_EQ(plain.Requests("/update.htm"), 0);
    EXPECT_TRUE(Boxes().empty());
}

// Repair Installation says how the package manager mends the installation,
// which it does while the program runs: the program is not offered to close.
TEST_F(CommandsTest, RepairInstallationNamesThePackageManagersReinstall) {
    Start();
    AnswerMsgBox(ui::vbOK, "To repair a faulty eNotra installation,");
    Form1->mnuHelpRepair_Click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].flags, ui::vbOKOnly | ui::vbInformation);
    EXPECT_NE(Boxes()[0].prompt.find("sudo apt install --reinstall enotra"), std::string::npos);
    EXPECT_EQ(harness::WordsOfAnotherSystem(Boxes()[0].prompt), std::vector<std::string>{});
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_FALSE(mainwin::ProgramEnded());
}

class UninstallTest : public CommandsTest {};

TEST_F(UninstallTest, CancelLeavesEverythingInPlace) {
    Start();
    SaveSetting("DataPath", "Path", gsDataPath);
    AnswerMsgBox(ui::vbCancel, "This is NOT a diagnostic uninstall.");
    Form1->mnuHelpUninstall_Click();
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_TRUE(g.db);
    EXPECT_TRUE(fs::exists(DataFile("eNotra.mdb")));
    EXPECT_EQ(GetSetting("DataPath", "Path"), gsDataPath);
    EXPECT_FALSE(gfUnloading);
}

// Every file and folder under `root` with its owner, for a comparison
// before and after.
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        out.push_back(fs::relative(it->path(), root).string() + " " + std::to_string(st.st_uid));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The program folder is the installation's, shared by every account: here
// it belongs to another user, as a package's files belong to root, and the
// command runs with every right (as root may). It removes the collection,
// the settings and the caches of this account, and nothing of the program
// folder: pictures, sounds, help pages and the user's own picture stay.
TEST_F(UninstallTest, YesRemovesTheAccountsOwnAndNothingOfTheProgramFolder) {
    Start();
    SaveSetting("DataPath", "Path", gsDataPath);
    SaveSetting("HistoryList", "Combo0", "x");
    fs::create_directories(fs::path(gsDataPath) / "Web" / "12");
    std::ofstream(fs::path(gsDataPath) / "Web" / "12" / "index.htm") << "page";
    fs::create_directories(fs::path(gsDataPath) / "Backup");
    std::ofstream(DataFile("fav01.mdb")) << "fav";
    std::ofstream(DataFile("my notes.txt")) << "user's own";
    const fs::path program = S().ProgramDir();
    for (const char* f : {"greenled.gif", "click7.wav", "child1.ico", "tb01.png", "TIPOFDAY.TXT", "holiday.jpg"})
        std::ofstream(program / f) << f;
    fs::create_directories(program / "eNotra.chm");
    std::ofstream(program / "eNotra.chm" / "Contents.htm") << "help";
    const fs::path cache = fs::path(os::CacheHome()) / "eNotra";
    fs::create_directories(cache / "urlcache");
    std::ofstream(cache / "urlcache" / "0123") << "cached page";
    const fs::path own = fs::path(os::DataHome()) / "eNotra";
    fs::create_directories(own);
    std::ofstream(own / "left.txt") << "x";
    if (::geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(program)) ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(program.c_str(), 65534, 65534), 0);
    }
    const std::vector<std::string> before = Listing(program);
    AnswerMsgBox(ui::vbOK, "CAUTION: Permanent Uninstall");
    AnswerMsgBox(ui::vbOK, "One Last Step");
    Form1->mnuHelpUninstall_Click();
    EXPECT_TRUE(mainwin::ProgramEnded());
    EXPECT_EQ(Listing(program), before);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[1].prompt.find("sudo apt remove enotra"), std::string::npos);
    for (const auto& box : Boxes())
        EXPECT_EQ(harness::WordsOfAnotherSystem(box.title + box.prompt), std::vector<std::string>{}) << box.prompt;
    EXPECT_FALSE(fs::exists(DataFile("eNotra.mdb")));
    EXPECT_FALSE(fs::exists(DataFile("fav01.mdb")));
    EXPECT_FALSE(fs::exists(fs::path(gsDataPath) / "Web"));
    EXPECT_FALSE(fs::exists(fs::path(gsDataPath) / "Backup"));
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(os::SettingsFolder()));
    // The user's own file keeps the data folder and its parent.
    EXPECT_TRUE(fs::exists(DataFile("my notes.txt")));
    EXPECT_TRUE(fs::exists(S().DocumentsDir() / "eNotra Scrivlet"));
    EXPECT_EQ(GetSetting("DataPath", "Path"), "");
    EXPECT_EQ(GetSetting("HistoryList", "Combo0"), "");
}

// A second copy of the program (its own program folder, settings and
// collection) keeps what the copies share: the caches, the settings
// folder, the collections' parent folder.
TEST_F(UninstallTest, EmptyDataFolderAndParentAreRemovedUnlessAnotherCopyIsLeft) {
    Start();
    const fs::path cache = fs::path(os::CacheHome()) / "eNotra";
    fs::create_directories(cache / "urlcache");
    os::SaveSetting("Second eNotra", "Options", "x", "1");
    AnswerMsgBox(ui::vbOK, "CAUTION: Permanent Uninstall");
    AnswerMsgBox(ui::vbOK, "One Last Step");
    Form1->mnuHelpUninstall_Click();
    EXPECT_FALSE(fs::exists(gsDataPath));
    EXPECT_FALSE(fs::exists(S().DocumentsDir() / "eNotra Scrivlet"));
    EXPECT_TRUE(fs::exists(cache / "urlcache"));
    EXPECT_EQ(os::GetSetting("Second eNotra", "Options", "x"), "1");
    EXPECT_FALSE(fs::exists(os::SettingsFile(gsAppDir)));
}

// Names compare as the file system compares them: a folder or file that
// differs from the program's own names only in letter case is the user's.
TEST_F(UninstallTest, NamesDifferingInCaseAreTheUsersOwn) {
    Start();
    fs::create_directories(fs::path(gsDataPath) / "TEMP");
    std::ofstream(DataFile("Forms.txt")) << "user's own";
    std::ofstream(DataFile("FAV02.MDB")) << "user's own";
    AnswerMsgBox(ui::vbOK, "CAUTION: Permanent Uninstall");
    AnswerMsgBox(ui::vbOK, "One Last Step");
    Form1->mnuHelpUninstall_Click();
    EXPECT_TRUE(fs::is_directory(fs::path(gsDataPath) / "TEMP"));
    EXPECT_TRUE(fs::exists(DataFile("Forms.txt")));
    EXPECT_TRUE(fs::exists(DataFile("FAV02.MDB")));
    EXPECT_FALSE(fs::exists(DataFile("eNotra.mdb")));
}

TEST_F(CommandsTest, DiagnosticsNeedTheCodeAndCtrlAloneAndCycleTheDebugLevel) {
    Start();
    Form1->txtAddKey.Text("some VAULT81 words");
    Form1->lblSearchTotal_MouseDown(1, ui::vbCtrlMask | ui::vbShiftMask, 0, 0);
    Form1->lblSearchTotal_MouseDown(1, 0, 0, 0);
    EXPECT_EQ(giDebug, 0);
    for (const char* text : {"Debug Mode 1", "Debug Mode 2", "Debug Mode 0", "Debug Mode 1"}) {
        AnswerMsgBox(ui::vbOK, text);
        Form1->lblSearchTotal_MouseDown(1, ui::vbCtrlMask, 0, 0);
    }
    EXPECT_EQ(giDebug, 1);
    EXPECT_EQ(Boxes().size(), 4u);
    // Another code from the settings replaces the shipped one.
    SaveSetting("Options", "Diagnostics Code", "other");
    Form1->lblSearchTotal_MouseDown(1, ui::vbCtrlMask, 0, 0);
    EXPECT_EQ(giDebug, 1);
    // An empty code turns the diagnostics off, whatever the box holds.
    SaveSetting("Options", "Diagnostics Code", "");
    Form1->txtAddKey.Text("vault81");
    Form1->lblSearchTotal_MouseDown(1, ui::vbCtrlMask, 0, 0);
    EXPECT_EQ(giDebug, 1);
    giDebug = 0;
}

// A diagnostic whose reading fails mid-way never takes the program down: the
// press ends quietly, and the report comes up with the value it could not read
// left empty.
TEST_F(CommandsTest, DiagnosticsThatFailInsideEndQuietly) {
    Start();
    OpenChild("web", true);
    mainwin::Links().ReportChildForms = [] { vb::Raise(5, "Invalid procedure call or argument"); };
    mainwin::Links().ShowWebText = [](bool, const std::string&, const std::string*) { vb::Raise(91); };
    mainwin::Children().Icon = [](int) -> std::string { vb::Raise(9, "Subscript out of range"); };
    mainwin::Children().DocIsSet = [](int) -> bool { vb::Raise(91); };
    mainwin::Links().SetDoc = [] { vb::Raise(91); };
    Form1->txtAddKey.Text("vault81");
    AnswerMsgBox(ui::vbOK, "Active Child Properties");
    EXPECT_NO_THROW(Form1->cmdSearchWB_MouseDown(1, ui::vbCtrlMask, 0, 0));
    EXPECT_NO_THROW(Form1->cmdRefreshWB_MouseDown(1, ui::vbCtrlMask, 0, 0));
    EXPECT_NO_THROW(Form1->cmdStopWB_MouseDown(1, ui::vbCtrlMask, 0, 0));
    EXPECT_NO_THROW(Form1->Label5_MouseDown(1, ui::vbCtrlMask, 0, 0));
    EXPECT_NO_THROW(Form1->Label6_MouseDown(1, ui::vbCtrlMask, 0, 0));
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_FALSE(mainwin::ProgramEnded());
    bool reported = false;
    for (const auto& b : Boxes())
        if (b.title == "    Active Child Properties") {
            reported = true;
            EXPECT_NE(b.prompt.find("        fState Icon:  \r"), std::string::npos) << b.prompt;
        }
    EXPECT_TRUE(reported);
}

TEST_F(CommandsTest, RecordDiagnosticStartsNothingWithoutAConfiguredTool) {
    Start();
    Form1->txtAddKey.Text("vault81");
    Form1->txtRecNum.Text("1");
    fs::create_directories(fs::path(gsDataPath) / "Web" / "1");
    const fs::path here = fs::current_path();
    Form1->Label4_MouseDown(1, ui::vbCtrlMask, 0, 0);
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
