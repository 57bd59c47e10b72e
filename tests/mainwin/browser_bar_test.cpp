// The browser bar's rules and the address box on the headless main window:
// the history kept in the settings, what the box shows, its completion and
// keys, the path decision on real folders, the Back/Forward letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "fixture.h"
#include "mainwin/address_history.h"
#include "mainwin/browser_bar.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/form.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"

namespace {

namespace fs = std::filesystem;
using mainwin::AddressEntry;
using mainwin::Form1;
using mainwin_test::DbShape;
using mainwin_test::MainWindowTest;

class BrowserBarTest : public MainWindowTest {
protected:
    void Start(const char* prefs = nullptr) {
        const std::string db = DataFile("eNotra.mdb");
        MakeDatabase(db, DbShape{3});
        Exec(db, "UPDATE UserSelections SET Pref16 = False, Pref01 = True, PrefLong02 = 3");
        Exec(db, "UPDATE UserSelections2 SET Pref37 = True");
        if (prefs) Exec(db, std::string("UPDATE UserSelections SET ") + prefs);
        Form1.Get();
        ASSERT_TRUE(Form1.IsLoaded());
    }
    ui::ComboBox& Box() { return Form1->txtAddress; }
    std::vector<std::string> List() {
        std::vector<std::string> out;
        for (int i = 0; i < Box().ListCount(); ++i) out.push_back(Box().List(i));
        return out;
    }
};

TEST(BrowserBarRules, BackAndForwardLeaveOneLetterOfTheOtherDirectionAtTheEnd) {
    EXPECT_EQ(mainwin::BFAfterPress("b", true), "bf");
    EXPECT_EQ(mainwin::BFAfterPress("bf", false), "fb");
    EXPECT_EQ(mainwin::BFAfterPress("fb", true), "bf");
    EXPECT_EQ(mainwin::BFAfterPress("FfbF", true), "bf");
    EXPECT_EQ(mainwin::BFAfterPress("", false), "b");
}

TEST(BrowserBarRules, DisplayRulesAndGoToolTips) {
    const std::pair<const char*, const char*> shown[] = {
        {"file:///home/u/My%20Docs/a%2520b.htm", "/home/u/My Docs/a b.htm"},
        {"file:///C:/My%20Docs/a.htm", "C:\\My Docs\\a.htm"},
        {"http:\\\\h\\p", "http://h/p"},
        {"C:\\PROGRAM FILES\\ENOTRA\\x", "C:\\Program Files\\eNotra\\x"},
        {"c:\\program files", "c:\\program files"},
        {"http://h/USERS", "http://h/Users"},
    };
    for (const auto& [in, out] : shown) EXPECT_EQ(mainwin::AddressDisplayText(in), out) << in;
    const std::pair<const char*, const char*> tips[] = {
        {"\\\\srv\\share", "Go to This Network Location"}, {"C:\\x", "Go to This Local Folder"},
        {"/home/u", "Go to This Local Folder"},          {"", "Enter a URL or a Local or Network Location"},
        {"file:///x", "Go to This Web Page"},            {"http://x", "Go to This Web Page"},
    };
    for (const auto& [in, out] : tips) EXPECT_EQ(mainwin::GoToolTip(in), out) << in;
}

TEST(BrowserBarRules, HistoryKeepsNoCredentials) {
    EXPECT_EQ(mainwin::WithoutCredentials("http://bob:secret@example.org/a?x=1"), "http://example.org/a?x=1");
    EXPECT_EQ(mainwin::WithoutCredentials("ftp://bob@h/"), "ftp://h/");
    EXPECT_EQ(mainwin::WithoutCredentials("http://h/a@b"), "http://h/a@b");
    EXPECT_EQ(mainwin::WithoutCredentials("/home/u@x/"), "/home/u@x/");
}

TEST(BrowserBarRules, DropWidthFollowsTheLongestEntry) {
    const std::pair<std::size_t, int> rows[] = {{0, 300}, {50, 300}, {51, 350}, {60, 350}, {61, 400}, {90, 500}, {91, 550}};
    for (const auto& [len, px] : rows) EXPECT_EQ(mainwin::DropWidthFor(len), px) << len;
}

TEST_F(BrowserBarTest, PathDecisionOnRealFolders) {
    const fs::path root = fs::path(gsDataPath) / "Notes";
    fs::create_directories(root);
    std::ofstream(root / "page.htm") << "x";
    const std::string dir = root.string();
    auto d = mainwin::DecideAddress(dir, AddressEntry::Go, true);
    EXPECT_TRUE(d.local && d.found);
    EXPECT_EQ(d.folder, dir + "/");
    EXPECT_TRUE(d.intoHistory);
    EXPECT_FALSE(mainwin::DecideAddress(dir, AddressEntry::Enter, false).intoHistory);
    // A file whose folder exists: the folder from Go and Enter, refused from the list.
    d = mainwin::DecideAddress(dir + "/page.htm", AddressEntry::Enter, true);
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.folder, dir + "/");
    EXPECT_FALSE(mainwin::DecideAddress(dir + "/page.htm", AddressEntry::ListChoice, true).found);
    // A file address opens its folder once it is a path.
    d = mainwin::DecideAddress("file://" + dir + "/", AddressEntry::Go, false);
    EXPECT_TRUE(d.local && d.found);
    EXPECT_EQ(d.folder, dir + "/");
    EXPECT_FALSE(mainwin::DecideAddress("file://" + dir + "/", AddressEntry::ListChoice, false).local);
    EXPECT_FALSE(mainwin::DecideAddress(dir + "/nothing/here", AddressEntry::Go, false).found);
    EXPECT_TRUE(mainwin::DecideAddress("\\\\srv\\share", AddressEntry::Go, false).local);
    EXPECT_FALSE(mainwin::DecideAddress("http://a\\b", AddressEntry::Go, false).local);
}

TEST_F(BrowserBarTest, HistoryLoadsWhatIsStoredAndSavesNewestFirst) {
    SaveSetting("HistoryList", "ComboCount", "2");
    SaveSetting("HistoryList", "Combo0", "http://a/");
    SaveSetting("HistoryList", "Combo2", std::string("http://c/") + std::string(50, 'x'));
    Start();
    EXPECT_EQ(List(), (std::vector<std::string>{"http://a/", "", std::string("http://c/") + std::string(50, 'x')}));
    EXPECT_EQ(Box().DroppedWidth(), 350);  // 59 characters
    mainwin::cComboHistory& h = *mainwin::AddressHistory();
    EXPECT_EQ(h.MaxItems, 3);
    struct Add {
        const char* text;
        std::vector<std::string> after;
    } adds[] = {
        {"", {"http://a/", "", std::string("http://c/") + std::string(50, 'x')}},
        {"HTTP://A/", {"http://a/", "", std::string("http://c/") + std::string(50, 'x')}},
        {"Record # 5", {"http://a/", "", std::string("http://c/") + std::string(50, 'x')}},
        {"http://u:pw@d/", {"http://d/", "http://a/", ""}},
    };
    for (const Add& a : adds) {
        h.AddToList(a.text);
        EXPECT_EQ(List(), a.after) << a.text;
    }
    h.Save();
    EXPECT_EQ(GetSetting("HistoryList", "ComboCount"), "2");
    EXPECT_EQ(GetSetting("HistoryList", "Combo0"), "http://d/");
    EXPECT_EQ(GetSetting("HistoryList", "Combo1"), "http://a/");
}

TEST_F(BrowserBarTest, NoHistoryStoredLeavesTheListAndTheWidthAlone) {
    Start("Pref26 = True");
    EXPECT_EQ(Box().ListCount(), 0);
    EXPECT_EQ(mainwin::giComboDropWidth, 0);
    mainwin::AddressHistory()->AddToList("Record # 5");
    EXPECT_EQ(List(), (std::vector<std::string>{"Record # 5"}));
}

TEST_F(BrowserBarTest, TypingCompletesFromTheNewestMatchingEntryAndBackspaceStopsIt) {
    SaveSetting("HistoryList", "ComboCount", "1");
    SaveSetting("HistoryList", "Combo0", "alphabet.com");
    SaveSetting("HistoryList", "Combo1", "alpine.org");
    Start();
    Form1->Show();
    gfStartup = false;  // the start keeps the focus off the box
    Box().UserFocus();
    Box().UserType("al");
    EXPECT_EQ(Box().Text(), "alphabet.com");
    EXPECT_EQ(Box().SelStart(), 2);
    EXPECT_EQ(Box().SelLength(), 10);
    EXPECT_TRUE(Box().DroppedDown());
    // No entry begins so: the list closes and the typed text stays.
    Box().UserType("q");
    EXPECT_EQ(Box().Text(), "alq");
    EXPECT_FALSE(Box().DroppedDown());
    EXPECT_EQ(Box().SelStart(), 3);
    // Backspace: no completion of what is left; the next letter completes.
    Box().UserKey(8, 0, 8);
    EXPECT_EQ(Box().Text(), "al");
    Box().UserType("p");
    EXPECT_EQ(Box().Text(), "alphabet.com");
    EXPECT_EQ(Box().SelLength(), 9);
}

TEST_F(BrowserBarTest, UpAndDownWalkTheListAndEatTheKey) {
    SaveSetting("HistoryList", "ComboCount", "1");
    SaveSetting("HistoryList", "Combo0", "http://a/");
    SaveSetting("HistoryList", "Combo1", "http://b/");
    Start();
    struct Step {
        int key, index;
    } steps[] = {{38, -1}, {40, 0}, {40, 1}, {40, 1}, {38, 0}, {38, -1}};
    for (const Step& s : steps) {
        int key = s.key;
        Form1->txtAddress_KeyDown(key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(Box().ListIndex(), s.index);
    }
    EXPECT_EQ(Box().Text(), "http://a/");
    // The list's Click from the keys does not navigate.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BrowserBarTest, KeyUpCopiesThroughEditCopyAndKeepsTheCaretForThePageKeys) {
    Start();
    Form1->Show();
    gfStartup = false;
    Box().UserFocus();
    Box().Text("http://example.org/page");
    Box().SelStart(7);
    Box().SelLength(11);
    ui::Clipboard().Clear();
    mainwin::giSelStart = -1;
    int key = 67;
    Form1->txtAddress_KeyUp(key, 2);
    EXPECT_EQ(ui::Clipboard().GetText(), "example.org");
    EXPECT_TRUE(Form1->Toolbar1.Buttons(vb::Variant(9)).Enabled());
    EXPECT_TRUE(Form1->Toolbar1.Buttons(vb::Variant(8)).Enabled());
    EXPECT_EQ(mainwin::giSelStart, 7);
    // Nothing selected: nothing copied, Cut and Copy off.
    Box().SelLength(0);
    Box().SelStart(3);
    key = 67;
    Form1->txtAddress_KeyUp(key, 2);
    EXPECT_EQ(ui::Clipboard().GetText(), "example.org");
    EXPECT_FALSE(Form1->Toolbar1.Buttons(vb::Variant(8)).Enabled());
    EXPECT_EQ(mainwin::giSelStart, 3);
}

TEST_F(BrowserBarTest, AClickIntoTheBoxSelectsItsTextUnlessThePageKeysLeftACaret) {
    Start();
    Form1->Show();
    gfStartup = false;
    for (const bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "caret left by the page keys" : "no caret left");
        Form1->Picture1.SetFocus();
        gbFocusReturnPending = false;  // the pointer has since passed over the header
        Box().Text("http://example.org/page");
        mainwin::giSelStart = armed ? 9 : -1;
        mainwin::gfRestoreCaret = armed;
        ui::Keyboard().SetButton(ui::vbLeftButton, true);
        Box().UserFocus();
        ui::Keyboard().SetButton(ui::vbLeftButton, false);
        EXPECT_EQ(Box().SelStart(), armed ? 9 : 0);
        EXPECT_EQ(Box().SelLength(), armed ? 0 : 23);
        EXPECT_EQ(mainwin::giSelStart, armed ? 9 : 0);
        EXPECT_FALSE(mainwin::gfRestoreCaret);
    }
}

TEST_F(BrowserBarTest, GoWithAnEmptyBoxAsksForAnAddressAndAMissingFolderIsNotFound) {
    Start();
    Form1->Show();
    AnswerMsgBox(ui::vbOK, "First enter a  URL or folder name");
    Form1->cmdGoWB_Click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "eNotra");
    Box().Text(gsDataPath + "/no such folder/x");
    AnswerMsgBox(ui::vbOK, "The local path you entered");
    Form1->cmdGoWB_Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].title, "            Path Not Found");
    EXPECT_EQ(Box().ListCount(), 0);
}

}  // namespace
