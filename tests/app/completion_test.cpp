// The start routine through its last phases, on a small main window that
// has the controls those phases touch, with the routines of the other
// subsystems recording what they were asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "fixture.h"
#include "platform/os/app.h"
#include "platform/os/shell.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "platform/ui/tree_view.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"

namespace fs = std::filesystem;

namespace {

class MainWindowForm : public standin::MainFrame {
public:
    MainWindowForm()
        : picHeader(this, "picHeader"),
          Image1(this, "Image1"),
          picNav(this, "picNav"),
          picSplitter(this, "picSplitter"),
          picSearchBar(this, "picSearchBar"),
          Picture1(this, "Picture1"),
          cmdFavorites(this, "cmdFavorites"),
          cmdAllRecs(this, "cmdAllRecs"),
          TreeView1(this, "TreeView1"),
          TV(this, "TV"),
          lstAllRecs(this, "lstAllRecs"),
          lstSearchResults(this, "lstSearchResults"),
          txtRecCount(this, "txtRecCount"),
          txtRecNum(this, "txtRecNum"),
          txtURL(this, "txtURL"),
          txtAddress(this, "txtAddress"),
          cmdBackWB(this, "cmdBackWB"),
          cmdForwardWB(this, "cmdForwardWB"),
          Toolbar1(this, "Toolbar1"),
          StatusBar1(this, "StatusBar1"),
          mnuFile(this, "mnuFile", nullptr, "&File"),
          mnuHelp(this, "mnuHelp", nullptr, "&Help") {
        picHeader.Height(1200);
        picNav.Width(2500);
        picSplitter.Width(60);
        for (int i = 1; i <= 17; ++i) Toolbar1.Add();
    }
    ui::PictureBox picHeader;
    ui::Image Image1;
    ui::PictureBox picNav, picSplitter, picSearchBar, Picture1;
    ui::CheckBox cmdFavorites, cmdAllRecs;
    ui::TreeView TreeView1;
    ui::PictureBox TV;
    ui::ListBox lstAllRecs, lstSearchResults;
    ui::Label txtRecCount;
    ui::TextBox txtRecNum, txtURL;
    ui::ComboBox txtAddress;
    ui::CommandButton cmdBackWB, cmdForwardWB;
    ui::Toolbar Toolbar1;
    ui::StatusBar StatusBar1;
    ui::Menu mnuFile, mnuHelp;
};

class TimerForm : public ui::Form {
public:
    TimerForm() : ui::Form("Form1a"), Timer32(this, "Timer32", 0, false), Timer39(this, "Timer39", 0, false) {}
    ui::Timer Timer32, Timer39;
};

fs::path Generated() { return fs::path(ENOTRA_BINARY_DIR) / "resources" / "generated" / "program"; }

class CompletionTest : public harness::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        os::App.SetLockFolder((S().Root() / "locks").string());
        os::App.SetPath(S().ProgramDir().string());
        gsAppDir = "eNotra";  // the settings written before the start are the program folder's
        S().InstallProgramFile(Generated() / "skin07.jpg");
        for (const char* name : app::kTutorialFiles)
            S().WriteFile(S().DataHomeDir() / "eNotra" / "eNotraTmp" / name, "x");
        prefs = {{"Pref15", vb::Variant(true)}, {"Pref19", vb::Variant(false)}, {"Pref35", vb::Variant(true)},
                 {"Pref38", vb::Variant(true)}};
        auto& r = app::Startup();
        r.LoadMainWindow = [this] {
            calls.push_back("LoadMainWindow");
            main.Get();
        };
        r.LoadTimerForm = [this] {
            calls.push_back("LoadTimerForm");
            timers.Get();
        };
        r.Pref = [this](const std::string& n) { return prefs.count(n) ? prefs[n] : vb::Variant(); };
        r.SetPref = [this](const std::string& n, const vb::Variant& v) { prefs[n] = v; };
        r.ShowFavorites = [this] { calls.push_back("ShowFavorites"); };
        r.ShowAllRecs = [this] {
            calls.push_back("ShowAllRecs");
            main->TreeView1.Visible(false);
            main->lstAllRecs.Visible(true);
        };
        r.FavoritesNodeCount = [this] { return static_cast<long>(main->TreeView1.Nodes().Count()); };
        r.FavsIntegrityCheck = [this](const std::string& kind) {
            calls.push_back("FavsIntegrityCheck " + kind);
            return 0;
        };
        r.ShowFirstChild = [this] { calls.push_back("ShowFirstChild"); };
        r.CurrentChildKind = [] { return std::string("rtb"); };
        r.FinalIconCheck = [this](bool b) { calls.push_back(std::string("FinalIconCheck ") + (b ? "True" : "False")); };
        r.ShowTip = [this] { calls.push_back("ShowTip"); };
        r.ShowDropTarget = [this] { calls.push_back("ShowDropTarget"); };
        r.ShowMessage = [this](const std::string& text, bool) { messages.push_back(text); };
    }
    void TearDown() override {
        app::Startup() = {};
        ProgramTest::TearDown();
    }
    bool Called(const std::string& what) { return std::find(calls.begin(), calls.end(), what) != calls.end(); }

    ui::FormRef<MainWindowForm> main;
    ui::FormRef<TimerForm> timers;
    std::map<std::string, vb::Variant> prefs;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(CompletionTest, AnEmptyFavouritesTreeIsShownInPlaceOfTheRecordsList) {
    prefs["Pref36"] = vb::Variant(true);
    prefs["Pref15"] = vb::Variant(false);
    ASSERT_TRUE(Main());
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(main->WindowState(), ui::vbMaximized);
    // The header picture: the skin of the program folder, shown.
    ASSERT_TRUE(main->Image1.Picture());
    EXPECT_TRUE(main->Image1.Visible());
    EXPECT_EQ(main->Image1.Height(), 1200);
    // The records list was asked for; the empty tree is shown in its place
    // at 3000 twips, its count of nodes under "Total". The integrity
    // dialogue runs.
    EXPECT_TRUE(Called("ShowAllRecs"));
    EXPECT_EQ(main->cmdAllRecs.Value(), 1);
    EXPECT_TRUE(Called("FavsIntegrityCheck startup"));
    EXPECT_EQ(main->picNav.Width(), 3000);
    EXPECT_EQ(main->picSplitter.Left(), 3000);
    EXPECT_EQ(main->picSearchBar.Width(), 3060);
    EXPECT_TRUE(main->TreeView1.Visible());
    EXPECT_FALSE(main->lstAllRecs.Visible());
    EXPECT_FALSE(main->lstSearchResults.Visible());
    EXPECT_FALSE(main->TV.Visible());
    EXPECT_EQ(main->txtRecCount.Caption(), "0");
    // An empty tree is a new user's, not an error: nothing is logged.
    EXPECT_EQ(apptest::ReadBytes(gsDataPath + "/eNotra.log").find("Procedure    : frmMain_Load"), std::string::npos);
    // The first child, the tip, the final states and the two timers.
    EXPECT_TRUE(Called("ShowFirstChild"));
    EXPECT_TRUE(Called("ShowTip"));
    EXPECT_TRUE(Called("FinalIconCheck False"));
    EXPECT_FALSE(Called("ShowDropTarget"));
    EXPECT_FALSE(main->Toolbar1.Buttons(vb::Variant(7)).Enabled());
    EXPECT_FALSE(main->Toolbar1.Buttons(vb::Variant(8)).Enabled());
    EXPECT_FALSE(main->Toolbar1.Buttons(vb::Variant(17)).Enabled());
    EXPECT_FALSE(main->cmdBackWB.Enabled());
    EXPECT_TRUE(timers->Timer32.Enabled());
    EXPECT_EQ(timers->Timer39.Interval(), 500u);
    EXPECT_TRUE(gfFocusPending);
    EXPECT_TRUE(messages.empty());  // no update check (Pref35 True)
}

// A favourites tree that could not be counted is shown at 3000 twips, in
// place of the records list, and the failure is logged.
TEST_F(CompletionTest, AFavouritesTreeThatFailedIsShownInPlaceOfTheRecordsList) {
    prefs["Pref15"] = vb::Variant(false);
    app::Startup().FavoritesNodeCount = []() -> long { vb::Raise(5); };
    ASSERT_TRUE(Main());
    EXPECT_TRUE(Called("FavsIntegrityCheck startup"));
    EXPECT_EQ(main->picNav.Width(), 3000);
    EXPECT_EQ(main->picSplitter.Left(), 3000);
    EXPECT_EQ(main->picSearchBar.Width(), 3060);
    EXPECT_TRUE(main->TreeView1.Visible());
    EXPECT_FALSE(main->lstAllRecs.Visible());
    EXPECT_NE(apptest::ReadBytes(gsDataPath + "/eNotra.log").find("Procedure    : frmMain_Load"), std::string::npos);
}

TEST_F(CompletionTest, ArrangementFromThePreferences) {
    S().InstallProgramFile(Generated() / "skin10.jpg", "skin03.jpg");
    prefs["PrefText25"] = vb::Variant("skin03");
    prefs["Pref19"] = vb::Variant(true);
    prefs["Pref34"] = vb::Variant(true);
    prefs["Pref20"] = vb::Variant(true);
    SaveSetting("Options", "Show Tips at Startup", "0");
    // A folder node with a record node below it, the record selected.
    main.Get();
    ui::Node& folder = main->TreeView1.Nodes().Add(vb::Variant(), ui::tvwLast, "k1", "Research", vb::Variant(1));
    ui::Node& doc = main->TreeView1.Nodes().Add(vb::Variant("k1"), ui::tvwChild, "d7", "Article", vb::Variant(3));
    main->TreeView1.SelectedItem(&doc);
    auto& r = app::Startup();
    r.IsNodeSelected = [this] { return main->TreeView1.SelectedItem() != nullptr; };
    r.IsDocTV = [this] { return vb::CInt(main->TreeView1.SelectedItem()->Image()) >= 3; };
    r.SelectedNodeIndex = [this](bool parent) {
        ui::Node* n = main->TreeView1.SelectedItem();
        return vb::Variant((parent ? n->Parent() : n)->Index());
    };
    r.SelectedNodeKey = [this](bool parent) {
        ui::Node* n = main->TreeView1.SelectedItem();
        return (parent ? n->Parent() : n)->Key();
    };
    r.RestoreTVSelection = [this](int n) { calls.push_back("RestoreTVSelection " + std::to_string(n)); };
    gfFirstStartup = false;
    ASSERT_TRUE(Main());
    EXPECT_FALSE(main->Image1.Visible());  // loaded but hidden
    ASSERT_TRUE(main->Image1.Picture());
    EXPECT_TRUE(Called("ShowFavorites"));
    EXPECT_EQ(main->cmdFavorites.Value(), 1);
    EXPECT_FALSE(Called("FavsIntegrityCheck startup"));
    EXPECT_EQ(glTVNodeCount, 2);
    EXPECT_EQ(giIndex, folder.Index());
    EXPECT_EQ(gsKey, "k1");
    EXPECT_TRUE(Called("RestoreTVSelection 8"));
    EXPECT_FALSE(Called("ShowTip"));
    EXPECT_TRUE(Called("ShowDropTarget"));
    EXPECT_EQ(main->WindowState(), ui::vbMinimized);
}

TEST_F(CompletionTest, VistaNotesAnsweredNoAreNotShownAgain) {
    gOS = "Windows Vista";
    prefs["Pref38"] = vb::Variant(false);
    app::Startup().Pref = [this](const std::string& n) {
        // The name the routine decides by comes from the detection; keep the
        // Vista name in place for this start.
        gOS = "Windows Vista";
        return prefs.count(n) ? prefs[n] : vb::Variant();
    };
    AnswerMsgBox(7, "see this message again");
    ASSERT_TRUE(Main());
    EXPECT_TRUE(app::PrefIsTrue(prefs["Pref38"]));
    EXPECT_EQ(Boxes().back().title, "                     Windows Vista\xC2\xAE Notes");
}

TEST_F(CompletionTest, UpdateCheckWithoutAnAddressSaysItCannotCheck) {
    prefs["Pref35"] = vb::Variant(false);
    ASSERT_TRUE(Main());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Connecting to our server"), std::string::npos);
    EXPECT_NE(messages[1].find("cannot be checked"), std::string::npos);
}

// A new build wanted: the program must close before it is installed. The
// release page opens either way; a Yes to closing ends the start there.
class NewBuildOffer : public CompletionTest, public ::testing::WithParamInterface<int> {};

TEST_P(NewBuildOffer, OpensItsPageAndClosesTheProgramWhenAsked) {
    const int closeAnswer = GetParam();
    prefs["Pref35"] = vb::Variant(false);
    SaveSetting("Options", "Update Check Address", "https://updates.example.com/enotra.html");
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    app::Startup().ShowNewChild = [this](const std::string& word) {
        calls.push_back("ShowNewChild " + word);
        gsPageHtml = "What's New Version 9.0 Build 1999 1. Quicker<br>2. Lighter<br>";
    };
    AnswerMsgBox(ui::vbYes, "A new eNotra build was found");
    AnswerMsgBox(closeAnswer, "must be closed before");
    const std::size_t before = Boxes().size();
    EXPECT_EQ(Main(), closeAnswer == ui::vbNo);
    EXPECT_TRUE(Called("ShowNewChild checkforupdates"));
    ASSERT_GE(Boxes().size(), before + 2);
    EXPECT_EQ(Boxes()[before].prompt,
              "A new eNotra build was found: \rVersion 9.0  Build 1999\r\rWhat's New: \r1. Quicker\r2. Lighter\r\r"
              "Do you want to install this new build?");
    EXPECT_EQ(Boxes()[before + 1].prompt,
              "eNotra must be closed before\rinstalling this new version.\r\rDo you want to close eNotra now? \r"
              "All data will be saved first.");
    EXPECT_EQ(Boxes()[before + 1].flags, ui::vbYesNo | ui::vbQuestion);
    // The release page is shown; nothing is downloaded or run.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://updates.example.com/enotra.html"}));
    os::SetOpener(nullptr);
    if (closeAnswer == ui::vbNo) {
        EXPECT_TRUE(main->Visible());
        EXPECT_TRUE(Called("ShowFirstChild"));
    } else {
        EXPECT_EQ(ui::FindForm("Form1"), nullptr);
        EXPECT_FALSE(Called("ShowFirstChild"));
    }
}
INSTANTIATE_TEST_SUITE_P(CloseAnswers, NewBuildOffer, ::testing::Values(ui::vbNo, ui::vbYes));

TEST_F(CompletionTest, OnlyAnHttpsUpdateAddressIsUsed) {
    SaveSetting("Options", "Update Check Address", "http://updates.example.com/");
    gsAppDir = "eNotra";
    EXPECT_EQ(app::UpdateCheckAddress(), "");
    SaveSetting("Options", "Update Check Address", "https://updates.example.com/");
    EXPECT_EQ(app::UpdateCheckAddress(), "https://updates.example.com/");
}

TEST_F(CompletionTest, ComponentErrorWhileLoadingReloadsTheMainWindow) {
    int loads = 0;
    app::Startup().LoadMainWindow = [&] {
        if (++loads == 1) vb::Raise(429);
        main.Get();
    };
    ASSERT_TRUE(Main());
    EXPECT_EQ(loads, 2);
    // The rest of phase 4 was skipped: the timer form is not loaded.
    EXPECT_FALSE(Called("LoadTimerForm"));
    EXPECT_NE(apptest::ReadBytes(gsDataPath + "/eNotra.log").find("Procedure    : Sub Main 1"), std::string::npos);
}

TEST_F(CompletionTest, ElevenErrorsAbortTheStart) {
    app::Startup().LoadMainWindow = [&] { main.Get(); };
    // Every routine the phases call fails.
    auto fail = [] { vb::Raise(5); };
    auto& r = app::Startup();
    r.LoadTimerForm = fail;
    r.ShowAllRecs = fail;
    r.ShowFavorites = fail;
    r.ShowFirstChild = fail;
    r.EnableFields = fail;
    r.ShowTip = fail;
    r.FinalIconCheck = [](bool) { vb::Raise(5); };
    r.CurrentChildKind = []() -> std::string { vb::Raise(5); };
    r.Pref = [](const std::string& n) -> vb::Variant {
        if (n == "Pref33" || n == "Pref36" || n == "PrefText25" || n == "Pref38") vb::Raise(5);
        return vb::Variant(true);
    };
    AnswerMsgBox(1, "Aborting");
    EXPECT_FALSE(Main());
    EXPECT_EQ(Boxes().back().prompt.rfind("Aborting due to an  unknown  error. ", 0), 0u);
}

TEST_F(CompletionTest, ClosingTheMainWindowDuringTheStartEndsIt) {
    // The user closes the window while the first child opens.
    app::Startup().ShowFirstChild = [this] { main->Unload(); };
    EXPECT_FALSE(Main());
    EXPECT_FALSE(Called("FinalIconCheck False"));
    EXPECT_FALSE(timers->Timer32.Enabled());
    // Nothing was logged for the controls that went with the window.
    EXPECT_EQ(apptest::ReadBytes(gsDataPath + "/eNotra.log").find("Sub Main"), std::string::npos);
}
